import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { isoDates } from './dates.js';
import { contactsIn, peopleOfLines } from './people.js';

// The cases the back end's reader of stored lines is checked against too.
const fixture = JSON.parse(readFileSync(new URL('../../../tests/fixtures/person-lines.json', import.meta.url), 'utf8'));

describe('people written in free lines', () => {
  it('reads names, phones and addresses as the back end reads stored lines', () => {
    for (const { line, names, phones, emails } of fixture.lines) expect(contactsIn(line), line).toEqual({ names, phones, emails });
  });

  it('reads stored birth dates as the back end does', () => {
    for (const { value, dates } of fixture.dates) expect(isoDates(value).sort(), value).toEqual([...dates].sort());
  });

  it("makes one person of each of a form's lines that names someone", () => {
    expect(peopleOfLines(['Петрова Анна, мать, 8 916 123-45-67', 'отец', '', undefined, 'anna@example.org'])).toEqual([
      { names: ['Петрова Анна'], phones: ['89161234567'], emails: [] },
      { names: [], phones: [], emails: ['anna@example.org'] },
    ]);
  });
});
