// The outgoing guard's known home addresses and written dates: guardBody of
// web/common/privacy/guard.js over a request field (1 MB and 16 KB) with
// 10,000 known people, each with a home address and a birth date, the text
// naming their streets, houses, flats and dates in the forms people write,
// side by side with its floor: the same guard with the same people whose
// addresses it does not know (the known-address pass is the difference;
// the dates' rules run in both).
// Run by hand:  node bench/page/addresses_dates_bench.mjs [people] [body KB]
import { performance } from 'node:perf_hooks';
import { nameDictionaryForNode } from '../../tools/name_table.mjs';
import { guardBody, resetKnownPeople, setKnownPeople } from '../../web/common/privacy/guard.js';
import { loadNameDictionary } from '../../web/common/privacy/nameDictionary.js';
import { loadPersonMatcher } from '../../web/common/privacy/personMatcher.js';
import { limited } from './pageBench.mjs';

const peopleCount = Number(process.argv[2] ?? 10000);
const bodyKb = process.argv[3] === undefined ? [1024, 16] : [Number(process.argv[3])];

let seed = 20261217;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const pick = (list) => list[Math.floor(random() * list.length)];

const streets = 'Кленов Садов Липов Берёзов Полев Лесн Школьн Солнечн Заречн Рябинов Сиренев Цветочн Молодёжн Нагорн Озёрн'.split(' ');
const kinds = ['ая', 'ый'];
const surnames = 'Журавл Горбун Петр Иван Сидор Кузнец Смирн Волк Соколь Попов'.split(' ');
const months = ['января', 'авг.', 'марта', 'сент.', 'мая'];

const people = [];
for (let i = 0; i < peopleCount; i += 1) {
  const street = `${streets[i % streets.length]}${kinds[(i >> 4) % 2]}`;
  const house = 1 + (i % 97);
  const flat = 1 + ((i * 7) % 180);
  people.push({
    names: [`${surnames[i % surnames.length]}${String.fromCharCode(1072 + (i % 30))}ова ${pick(['Ульяна', 'Злата', 'Мирон', 'Тася'])}`],
    marker: `[Ученик №${1 + (i % 30)}]`,
    birthDates: [`${10 + (i % 18)}.0${1 + (i % 9)}.20${10 + (i % 10)}`],
    addresses: [`ул. ${street}, д. ${house}, кв. ${flat}`],
    street,
    house,
    flat,
  });
}

const filler = [
  'На консультации обсуждали, как ребёнок чувствует себя в классе и что помогает ему сосредоточиться.',
  'Классный руководитель отметил, что за последние две недели стало заметно спокойнее, счёт 5:2.',
  'Договорились встретиться через месяц, 12 03 2027, а пока вести дневник наблюдений в 5/2 классе.',
  'Школа стоит на улице Гагарина, у площади Победы, кабинет 204.',
];
const named = [
  (p) => `Живёт: ${p.street.slice(0, -2)}ая ${p.house}-${p.flat}.`,
  (p) => `Адрес: улице ${p.street.slice(0, -2)}ой, дом ${p.house}, квартира ${p.flat}.`,
  (p) => `Живёт в доме ${p.house} по ${p.street.slice(0, -2)}ой.`,
  (p) => `Дата рождения мамы: ${p.house % 28 || 1} ${pick(months)} 1987 г.`,
  (p) => `Родилась ${p.birthDates[0].replaceAll('.', ' ')}, ДР отмечали в классе.`,
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs, d = 1) => `${median(xs).toFixed(d)} ms (${Math.min(...xs).toFixed(d)}–${Math.max(...xs).toFixed(d)})`;

await limited('the dictionary', () => loadNameDictionary(nameDictionaryForNode));
await limited('the matcher', () => loadPersonMatcher());

const withAddresses = people.map(({ names, marker, birthDates, addresses }) => ({ names, marker, birthDates, addresses }));
const without = withAddresses.map(({ addresses: _, ...p }) => p);

for (const kb of bodyKb) {
  const pieces = [];
  let bytes = 0;
  while (bytes < kb * 1024) {
    const piece = (random() < 0.15 ? pick(named)(pick(people)) : pick(filler)) + ' ';
    pieces.push(piece);
    bytes += Buffer.byteLength(piece, 'utf8');
  }
  const body = pieces.join('');
  const run = async (list) => {
    resetKnownPeople();
    setKnownPeople(list);
    await guardBody({ message: body }, ['message']); // enters the people the body names
    const t = performance.now();
    const out = (await limited('a guarded run', () => guardBody({ message: body }, ['message']))).message;
    return [performance.now() - t, out];
  };
  const target = [];
  const floor = [];
  let out = '';
  const PAIRS = kb > 100 ? 9 : 25;
  for (let i = 0; i < PAIRS; i += 1) {
    const order = i % 2 === 0 ? [true, false] : [false, true];
    for (const known of order) {
      const [ms, text] = await run(known ? withAddresses : without);
      (known ? target : floor).push(ms);
      if (known) out = text;
    }
  }
  const ratios = target.map((t, i) => t / floor[i]);
  const leftFlats = people.filter((p) => out.includes(`${p.house}-${p.flat}`) || out.includes(`квартира ${p.flat}.`)).length;
  console.log(`body ${(bytes / 1024).toFixed(0)} KB (${body.length} characters), ${peopleCount} people with addresses, ${PAIRS} pairs`);
  console.log(`floor, the guard not knowing the addresses: ${fmt(floor, 2)}`);
  console.log(
    `the guard knowing them: ${fmt(target, 2)}; per pair ${median(ratios).toFixed(2)}x (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`,
  );
  console.log(`known flats left in the output: ${leftFlats}`);
}
