// What the outgoing road (the guard, then the screens' pseudonymiser) does to
// ordinary text and to names of people the profile does not know: the
// over-masking and the recall of the dictionary of names, on corpora of
// this project's own (fixtures/).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { guardText, resetKnownPeople, setKnownPeople } from './guard.js';
import { loadNameDictionary } from './nameDictionary.js';
import { pseudonymise } from './sanitize.js';
import { NAMED_SENTENCES } from './fixtures/namedSentences.js';
import { ORDINARY_SENTENCES } from './fixtures/ordinarySentences.js';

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
    let names = 0;
    let masked = 0;
    const missed = [];
    for (const marked of NAMED_SENTENCES) {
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
    const recall = masked / names;
    expect(recall, JSON.stringify(missed)).toBeGreaterThanOrEqual(0.9);
  });
});
