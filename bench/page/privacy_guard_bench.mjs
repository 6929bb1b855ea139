// The person-name matcher of web/common/privacy/names.js with the dictionary
// of names loaded, as the page has it after unlock:
//   - the dictionary's load (the chunk's decoding) and the chunk's size, when
//     a built page is in dist/;
//   - learning one new person with 10,000 known, side by side with its floor
//     (learning a person whose every word is already known: the same calls
//     with no new forms), pairs interleaved;
//   - a 1 MB body with 10,000 known people, with the outgoing guard's
//     options, side by side with the matcher's own word scan without lookups
//     (and a plain split on whitespace), interleaved.
// Run by hand:  node bench/page/privacy_guard_bench.mjs [people] [body KB]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { performance } from 'node:perf_hooks';
import { nameDictionaryForNode } from '../../tools/name_table.mjs';
import { loadNameDictionary } from '../../web/common/privacy/nameDictionary.js';
import { addPerson, buildPersonMatcher, redactNames, removePerson } from '../../web/common/privacy/names.js';
import { limited, limitedSync } from './pageBench.mjs';

const peopleCount = Number(process.argv[2] ?? 10000);
const bodyBytes = Number(process.argv[3] ?? 1024) * 1024;

// A fixed pseudo-random sequence, so every run sees the same data.
let seed = 20261216;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const pick = (list) => list[Math.floor(random() * list.length)];

const roots =
  'Журавл Горбун Петр Иван Сидор Кузнец Смирн Волк Соколь Попов Лебед Козл Новик Морозк Павл Семён Голуб Виноград Богдан Воробь Фёдор Михайл Белк Тарас Беляк Комар Орл Андре Макар Никит Захар Зайц Солов Борис Яковл Григорь Роман Воронц Громык Ершк Филипп Крыл Журб Мельник'.split(
    ' ',
  );
const tails = ['ов', 'ев', 'ин', 'овский', 'ович', 'енко', 'ский', 'аев', 'ихин', 'унов'];
const males = 'Иван Пётр Тимофей Дмитрий Артём Максим Егор Никита Михаил Андрей Алексей Кирилл Матвей Роман Лев'.split(' ');
const females = 'Василиса Мария Анна София Алиса Дарья Полина Ева Виктория Екатерина Вера Ксения Арина Елизавета Ульяна'.split(' ');
const fathers = 'Сергеев Андреев Иванов Петров Николаев Алексеев Дмитриев Михайлов Владимиров Олегов'.split(' ');

// Surnames are two roots and a surname ending ("Орлволков"), a different one
// for each person; first names and patronymics repeat as they do in a school.
const people = [];
for (let i = 0; i < peopleCount; i += 1) {
  const female = random() < 0.5;
  const r = roots.length;
  const surname = `${roots[i % r]}${roots[Math.floor(i / r) % r].toLowerCase()}${tails[Math.floor(i / r / r) % tails.length]}`;
  const last = female && /(ов|ев|ин)$/.test(surname) ? `${surname}а` : surname;
  const first = female ? pick(females) : pick(males);
  const middle = `${pick(fathers)}${female ? 'на' : 'ич'}`;
  people.push({
    names: [`${last} ${first} ${middle}`],
    marker: `[Ученик №${i + 1}]`,
    birthDates: [`20${10 + (i % 10)}-0${1 + (i % 9)}-1${i % 10}`],
  });
}

const filler = [
  'На консультации обсуждали, как ребёнок чувствует себя в классе и что помогает ему сосредоточиться.',
  'Классный руководитель отметил, что за последние две недели стало заметно спокойнее.',
  'Договорились встретиться через месяц, а пока вести дневник наблюдений и отмечать хорошие дни.',
  'Родители рассказали о переезде, новой школе и о том, как трудно было найти друзей.',
  'Вера в себя растёт медленно, но результат уже виден: на уроках он отвечает чаще.',
  'Мир вокруг меняется быстро, и подростку важно знать, что взрослые рядом.',
];
const named = [
  (p) => `Сегодня ${p.names[0].split(' ')[1]} пришла с мамой.`,
  (p) => `Мама ${p.names[0].split(' ')[0].replace(/а$/, '')}ой позвонила утром.`,
  (p) => `Петя из 7Б толкнул Васю, а ${p.names[0].split(' ')[1]} заступилась.`,
  () => 'Маша Иванова и Коля рассказали о конфликте на перемене.',
  (p) => `Дата рождения ${p.birthDates[0].split('-').reverse().join('.')}.`,
];
const pieces = [];
let bytes = 0;
while (bytes < bodyBytes) {
  const piece = (random() < 0.15 ? pick(named)(pick(people)) : pick(filler)) + (random() < 0.1 ? '\n\n' : ' ');
  pieces.push(piece);
  bytes += Buffer.byteLength(piece, 'utf8');
}
const body = pieces.join('');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const stats = (xs) => ({ median: median(xs), min: Math.min(...xs), max: Math.max(...xs) });
const fmt = ({ median: m, min, max }) => `${m.toFixed(2)} ms (${min.toFixed(2)}–${max.toFixed(2)})`;
const timed = (fn) => {
  const t0 = performance.now();
  limitedSync('a timed run', fn);
  return performance.now() - t0;
};
// Target and floor alternate, `pairs` times after one warm-up pair; the
// ratios are per pair.
function sideBySide(pairs, target, floor) {
  target();
  floor();
  const a = [];
  const b = [];
  const ratios = [];
  for (let i = 0; i < pairs; i += 1) {
    const x = timed(target);
    const y = timed(floor);
    a.push(x);
    b.push(y);
    ratios.push(x / y);
  }
  return { target: stats(a), floor: stats(b), ratio: stats(ratios) };
}

const load = os
  .loadavg()
  .map((x) => x.toFixed(1))
  .join(' ');
const t0 = performance.now();
const table = await limited('the dictionary', () => loadNameDictionary(nameDictionaryForNode));
const dictionaryMs = performance.now() - t0;
const assets = path.resolve('dist/assets');
const chunk = fs.existsSync(assets) ? fs.readdirSync(assets).find((f) => /^mod-names-.*\.js$/.test(f)) : null;
const chunkBytes = chunk ? fs.readFileSync(path.join(assets, chunk)) : null;

const t1 = performance.now();
const matcher = limitedSync('the matcher', () => buildPersonMatcher(people));
const buildMs = performance.now() - t1;
const first = redactNames(matcher, body, { birthDateWords: true, addresses: true });

// One new person at a time (a surname and first name no one had), and the
// floor: a person of names everyone already has.
let serial = 0;
const learn = sideBySide(
  25,
  () => {
    serial += 1;
    const key = `new-${serial}`;
    addPerson(matcher, key, {
      names: [`Новикова${serial}ская Арсения${serial}на Олеговна`.replace(/\d/g, (d) => 'абвгдежзик'[d])],
      marker: '[Ученик №1]',
      birthDates: ['2013-05-06'],
    });
    removePerson(matcher, key);
  },
  () => {
    const key = 'old';
    addPerson(matcher, key, { names: [people[7].names[0]], marker: '[Ученик №1]', birthDates: ['2013-05-06'] });
    removePerson(matcher, key);
  },
);

let sink = 0;
const split = sideBySide(
  9,
  () => {
    sink += redactNames(matcher, body, { birthDateWords: true, addresses: true }).hits;
  },
  () => {
    sink += body.split(/\s+/).length;
  },
);
const scan = sideBySide(
  9,
  () => {
    sink += redactNames(matcher, body, { birthDateWords: true, addresses: true }).hits;
  },
  () => {
    const re = /[\p{L}\p{M}]+(?:-[\p{L}\p{M}]+)*/gu;
    for (let m = re.exec(body); m; m = re.exec(body)) sink += m.index & 1;
  },
);

console.log(`load average ${load}; body ${(bytes / 1024 / 1024).toFixed(2)} MB (${body.length} characters), ${peopleCount} known people`);
console.log(
  `dictionary of names: decoded in ${dictionaryMs.toFixed(0)} ms (${table.size.stems} stems, ${table.size.paradigms} paradigms)` +
    (chunkBytes
      ? `; chunk ${chunk}: ${(chunkBytes.length / 1024).toFixed(0)} KB, ${(zlib.gzipSync(chunkBytes, { level: 9 }).length / 1024).toFixed(0)} KB gzip, ${(zlib.brotliCompressSync(chunkBytes).length / 1024).toFixed(0)} KB brotli`
      : ' (no dist/: build the page for the chunk size)'),
);
console.log(
  `matcher for ${peopleCount} people, one at a time: ${buildMs.toFixed(0)} ms, ${matcher.parts.size} parts, ${matcher.forms.size} forms, ${matcher.capitalForms.size} capital forms`,
);
console.log(
  `learn one new person:             ${fmt(learn.target)}; floor (a person of known words) ${fmt(learn.floor)}; per pair ${learn.ratio.median.toFixed(2)}x`,
);
console.log(`redactNames, 1 MB (${first.hits} replacements): ${fmt(scan.target)}`);
console.log(
  `  floor, word scan without lookup: ${fmt(scan.floor)}; per pair ${scan.ratio.median.toFixed(2)}x (${scan.ratio.min.toFixed(2)}–${scan.ratio.max.toFixed(2)})`,
);
console.log(`  floor, split on whitespace:      ${fmt(split.floor)}; per pair ${split.ratio.median.toFixed(2)}x`);
if (sink === 0.5) console.log('');
