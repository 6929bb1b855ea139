// What the outgoing road (the guard, then the screens' pseudonymiser) does to
// ordinary text and to names of people the profile does not know: the
// over-masking and the recall of the dictionary of names, on corpora of
// this project's own (fixtures/).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { guardText, resetKnownPeople, setKnownPeople } from './guard.js';
import { loadNameDictionary } from './nameDictionary.js';
import { pseudonymise } from './sanitize.js';
import { NAMED_SENTENCES } from './fixtures/namedSentences.js';
import { KNOWN_NAMED, KNOWN_PEOPLE, UNKNOWN_NAMED } from './fixtures/newNamedSentences.js';
import { ORDINARY_SENTENCES } from './fixtures/ordinarySentences.js';
import { SCHOOL_SENTENCES } from './fixtures/schoolSentences.js';

const outgoing = async (text) => pseudonymise(await guardText(text));

beforeAll(async () => {
  await loadNameDictionary();
  // A profile whose people share no word with the corpora.
  setKnownPeople([{ names: ['Кырдыкова Аглая'], marker: '[Ученик №1]', birthDates: ['2012-04-05'] }]);
});
afterAll(() => resetKnownPeople());

describe('the corpora', () => {
  it('lets ordinary sentences through: at most one of them changed', async () => {
    expect(ORDINARY_SENTENCES.length).toBeGreaterThanOrEqual(50);
    const changed = [];
    for (const s of ORDINARY_SENTENCES) {
      const out = await outgoing(s);
      if (out !== s) changed.push([s, out]);
    }
    expect(changed.length, JSON.stringify(changed, null, 1)).toBeLessThanOrEqual(1);
  });

  it('masks the names of people the profile does not know, and only them', async () => {
    const { recall, missed } = await recallOn(NAMED_SENTENCES);
    expect(recall, JSON.stringify(missed)).toBeGreaterThanOrEqual(0.9);
  });
});

// The sentences of a corpus that the outgoing road changes.
async function changedOf(sentences) {
  const changed = [];
  for (const s of sentences) {
    const out = await outgoing(s);
    if (out !== s) changed.push([s, out]);
  }
  return changed;
}

// The share of braced names a corpus's sentences send masked; every other
// word must stay.
async function recallOn(sentences) {
  let names = 0;
  let masked = 0;
  const missed = [];
  for (const marked of sentences) {
    const plain = marked.replace(/[{}]/g, '');
    const out = await outgoing(plain);
    const spans = [...marked.matchAll(/\{([^}]+)\}/g)].map((m) => m[1]);
    names += spans.length;
    for (const name of spans) {
      if (out.includes(name)) missed.push([name, out]);
      else masked += 1;
    }
    // What is no name stays: the words outside the braces.
    for (const rest of marked.split(/\{[^}]+\}/)) for (const word of rest.match(/[\p{L}\p{M}]{4,}/gu) ?? []) expect(out, plain).toContain(word);
  }
  return { recall: masked / names, missed };
}

describe('the corpora of school notes and questions', () => {
  const namesakes = [
    { names: ['Лев Сафонов'], marker: '[Ученик №1]' },
    { names: ['Надежда Крылова'], marker: '[Ученик №2]' },
  ];

  it('changes at most one ordinary sentence with a profile that holds none of their names, two with a Лев and a Надежда', async () => {
    expect(SCHOOL_SENTENCES.length).toBeGreaterThanOrEqual(60);
    const none = await changedOf(SCHOOL_SENTENCES);
    expect(none.length, JSON.stringify(none, null, 1)).toBeLessThanOrEqual(1);
    setKnownPeople(namesakes);
    const some = await changedOf(SCHOOL_SENTENCES);
    expect(some.length, JSON.stringify(some, null, 1)).toBeLessThanOrEqual(2);
  });

  it('masks the names of people the profile does not know at a sentence start, in everyday forms and of the republics', async () => {
    setKnownPeople(namesakes);
    const { recall, missed } = await recallOn(UNKNOWN_NAMED);
    expect(recall, JSON.stringify(missed)).toBeGreaterThanOrEqual(0.9);
  });

  it("masks the profile's people by everyday forms, surname parts, Latin spellings and contacts", async () => {
    setKnownPeople(KNOWN_PEOPLE);
    const { recall, missed } = await recallOn(KNOWN_NAMED);
    expect(recall, JSON.stringify(missed)).toBe(1);
  });
});
