import { it } from 'vitest';
import { guardText, setKnownPeople } from './guard.js';
import { loadNameDictionary } from './nameDictionary.js';
import { pseudonymise } from './sanitize.js';
import { KNOWN_NAMED, KNOWN_PEOPLE, UNKNOWN_NAMED } from './fixtures/newNamedSentences.js';
import { ORDINARY_SENTENCES } from './fixtures/ordinarySentences.js';
import { NAMED_SENTENCES } from './fixtures/namedSentences.js';
import { SCHOOL_SENTENCES } from './fixtures/schoolSentences.js';
const out = async (t) => pseudonymise(await guardText(t));
async function changed(list) {
  const c = [];
  for (const s of list) {
    const o = await out(s);
    if (o !== s) c.push(s + ' => ' + o);
  }
  return c;
}
async function recall(list) {
  let n = 0,
    m = 0;
  const miss = [];
  for (const mk of list) {
    const o = await out(mk.replace(/[{}]/g, ''));
    for (const x of mk.matchAll(/\{([^}]+)\}/g)) {
      n++;
      if (o.includes(x[1])) miss.push(x[1]);
      else m++;
    }
  }
  return `${m}/${n} missed ${miss.join(',')}`;
}
it('fig', async () => {
  await loadNameDictionary();
  setKnownPeople([{ names: ['Кырдыкова Аглая'], marker: '[Ученик №1]' }]);
  console.log('school none', SCHOOL_SENTENCES.length, await changed(SCHOOL_SENTENCES));
  console.log('old ordinary', ORDINARY_SENTENCES.length, await changed(ORDINARY_SENTENCES));
  console.log('old named', await recall(NAMED_SENTENCES));
  console.log('new unknown', await recall(UNKNOWN_NAMED));
  setKnownPeople([
    { names: ['Лев Сафонов'], marker: '[Ученик №1]' },
    { names: ['Надежда Крылова'], marker: '[Ученик №2]' },
  ]);
  console.log('school LevNad', await changed(SCHOOL_SENTENCES));
  console.log('old ordinary LevNad', await changed(ORDINARY_SENTENCES));
  setKnownPeople(KNOWN_PEOPLE);
  console.log('known', await recall(KNOWN_NAMED));
});
