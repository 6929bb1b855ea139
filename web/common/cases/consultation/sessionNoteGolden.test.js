// The stored visit notes that the back end reads too (tests/fixtures/visit-notes.json,
// also read by the dashboards' GoogleTest): the page writes them byte for byte,
// the themes the back end cuts out read as the page reads them from the whole
// note, and the elevated-risk rule agrees with the risk level the page reads.
import fs from 'node:fs';
import { describe, expect, it } from 'vitest';
import { parseSessionNote, serializeSessionNote } from './sessionNote.js';
import { sessionTagsHasAny } from '../taxonomy/sessionTags.js';

const golden = JSON.parse(fs.readFileSync(new URL('../../../../tests/fixtures/visit-notes.json', import.meta.url), 'utf8'));
const ELEVATED = ['moderate', 'high', 'crisis'];

describe('visit notes shared with the back end', () => {
  it.each(golden.map((g) => [g.name, g]))('%s', (_name, g) => {
    if (g.written) expect(serializeSessionNote(g.written)).toBe(g.note);
    const whole = parseSessionNote(g.note);
    if (g.themePart === null) {
      expect(sessionTagsHasAny(whole.sessionTags)).toBe(false);
    } else {
      expect(parseSessionNote(g.themePart).sessionTags).toEqual(whole.sessionTags);
    }
    expect(ELEVATED.includes(whole.progress.riskLevel)).toBe(g.elevated);
  });
});
