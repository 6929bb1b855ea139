// The whole outgoing guard of web/common/privacy/guard.js (names by the
// matcher, known birth dates, known phones and e-mail addresses, then every
// phone, e-mail and document number) over a 1 MB request field with 10,000
// known people, side by side with its floor: the name matcher alone over the
// same text.
// Run by hand:  node bench/page/outgoing_guard_bench.mjs [people] [body KB]
import { performance } from 'node:perf_hooks';
import { nameDictionaryForNode } from '../../tools/name_table.mjs';
import { guardBody, setKnownPeople } from '../../web/common/privacy/guard.js';
import { loadNameDictionary } from '../../web/common/privacy/nameDictionary.js';
import { loadPersonMatcher } from '../../web/common/privacy/personMatcher.js';
import { buildPersonMatcher, redactNames } from '../../web/common/privacy/names.js';
import { limited, limitedSync } from './pageBench.mjs';

const peopleCount = Number(process.argv[2] ?? 10000);
const bodyBytes = Number(process.argv[3] ?? 1024) * 1024;

let seed = 20261216;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const pick = (list) => list[Math.floor(random() * list.length)];

const roots =
  'Журавл Горбун Петр Иван Сидор Кузнец Смирн Волк Соколь Попов Лебед Козл Новик Павл Голуб Богдан Воробь Фёдор Тарас Комар Орл Макар Захар Зайц Солов Яковл Воронц Крыл Журб Мельник'.split(
    ' ',
  );
const tails = ['ов', 'ев', 'ин', 'ович', 'енко', 'ский', 'аев', 'унов'];
const firsts = 'Иван Пётр Тимофей Дмитрий Артём Кирилл Василиса Мария Анна София Алиса Дарья Полина Ксения'.split(' ');

const people = [];
for (let i = 0; i < peopleCount; i += 1) {
  const r = roots.length;
  const surname = `${roots[i % r]}${roots[Math.floor(i / r) % r].toLowerCase()}${tails[Math.floor(i / r / r) % tails.length]}`;
  const phone = `+7 9${String(10 + (i % 90))} ${String(100 + (i % 900))}-${String(10 + (i % 90))}-${String(10 + ((i * 7) % 90))}`;
  people.push({
    names: [`${surname} ${pick(firsts)}`],
    marker: `[Ученик №${1 + (i % 30)}]`,
    birthDates: [`20${10 + (i % 10)}-0${1 + (i % 9)}-1${i % 10}`],
    phones: [phone],
    emails: [`person${i}@example.ru`],
  });
}

const filler = [
  'На консультации обсуждали, как ребёнок чувствует себя в классе и что помогает ему сосредоточиться.',
  'Классный руководитель отметил, что за последние две недели стало заметно спокойнее.',
  'Договорились встретиться через месяц, а пока вести дневник наблюдений.',
  'Вера в себя растёт медленно, но результат уже виден: на уроках он отвечает чаще.',
];
const named = [
  (p) => `Сегодня ${p.names[0].split(' ')[1]} пришла с мамой.`,
  (p) => `Звонили с ${p.phones[0]}, просили перезвонить.`,
  (p) => `Почта для связи: ${p.emails[0]}.`,
  (p) => `Дата рождения ${p.birthDates[0].split('-').reverse().join('.')}.`,
  () => 'Петя из 7Б толкнул Васю на перемене.',
];
const pieces = [];
let bytes = 0;
while (bytes < bodyBytes) {
  const piece = (random() < 0.15 ? pick(named)(pick(people)) : pick(filler)) + ' ';
  pieces.push(piece);
  bytes += Buffer.byteLength(piece, 'utf8');
}
const body = pieces.join('');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs, d = 1) => `${median(xs).toFixed(d)} ms (${Math.min(...xs).toFixed(d)}–${Math.max(...xs).toFixed(d)})`;

// The dictionary of names, as the page has it after unlock.
await limited('the dictionary', () => loadNameDictionary(nameDictionaryForNode));
await limited('the matcher', () => loadPersonMatcher());
const t0 = performance.now();
setKnownPeople(people);
const loadMs = performance.now() - t0;
const matcher = buildPersonMatcher(people);

// Target and floor alternate, a warm-up pair first (the guard enters the
// people the body names on its first run); per-pair ratios.
let sink = 0;
const floorRun = () => {
  const t = performance.now();
  sink += limitedSync('a floor run', () => redactNames(matcher, body, { birthDateWords: true, addresses: true })).hits;
  return performance.now() - t;
};
const guardRun = async () => {
  const t = performance.now();
  sink += (await limited('a guarded run', () => guardBody({ message: body, case_id: 'x' }, ['message']))).message.length;
  return performance.now() - t;
};
const firstGuardMs = await guardRun();
floorRun();
const floor = [];
const guard = [];
const PAIRS = 15;
for (let i = 0; i < PAIRS; i += 1) {
  if (i % 2 === 0) {
    floor.push(floorRun());
    guard.push(await guardRun());
  } else {
    guard.push(await guardRun());
    floor.push(floorRun());
  }
}
const ratios = guard.map((g, i) => g / floor[i]);
const out = (await guardBody({ message: body }, ['message'])).message;
const leftPhones = people.filter((p) => out.includes(p.phones[0])).length;

console.log(`body ${(bytes / 1024 / 1024).toFixed(2)} MB (${body.length} characters), ${peopleCount} known people, ${PAIRS} pairs`);
console.log(
  `filing the people in the guard (once per unlock): ${loadMs.toFixed(0)} ms; the first guarded run, which enters the people the body names: ${firstGuardMs.toFixed(1)} ms`,
);
console.log(`floor, the name matcher alone (everyone entered): ${fmt(floor)}`);
console.log(
  `the whole guard on one field: ${fmt(guard)}; per pair ${median(ratios).toFixed(2)}x (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`,
);
console.log(`known phones left in the output: ${leftPhones}`);
if (sink === 0.5) console.log('');
