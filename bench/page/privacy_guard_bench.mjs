// The person-name matcher of web/common/privacy/names.js over a 1 MB body
// with 10,000 known people, against two floors over the same text: a plain
// split on whitespace and the matcher's own word scan without lookups.
// Run by hand:  node bench/page/privacy_guard_bench.mjs [people] [body KB]
import { performance } from 'node:perf_hooks';
import { buildPersonMatcher, redactNames } from '../../web/common/privacy/names.js';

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
function timeIt(runs, fn) {
  fn();
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const t0 = performance.now();
    fn();
    times.push(performance.now() - t0);
  }
  return {
    median: median(times),
    min: Math.min(...times),
    max: Math.max(...times),
  };
}
const fmt = ({ median: m, min, max }) => `${m.toFixed(1)} ms (min ${min.toFixed(1)}, max ${max.toFixed(1)})`;

const t0 = performance.now();
buildPersonMatcher([]);
const dictionaryMs = performance.now() - t0;
const t1 = performance.now();
const matcher = buildPersonMatcher(people);
const buildMs = performance.now() - t1;
const first = redactNames(matcher, body);

let sink = 0;
const split = timeIt(15, () => {
  sink += body.split(/\s+/).length;
});
const scan = timeIt(15, () => {
  const re = /[A-Za-zА-Яа-яЁё]+(?:-[A-Za-zА-Яа-яЁё]+)*/g;
  for (let m = re.exec(body); m; m = re.exec(body)) sink += m.index & 1;
});
const redact = timeIt(15, () => {
  sink += redactNames(matcher, body).hits;
});

console.log(`body ${(bytes / 1024 / 1024).toFixed(2)} MB (${body.length} characters), ${peopleCount} known people`);
console.log(`first-name dictionary (built once per page): ${dictionaryMs.toFixed(0)} ms`);
console.log(`build the matcher for the people (once): ${buildMs.toFixed(0)} ms, ${matcher.forms.size} forms`);
console.log(`floor, split on whitespace:      ${fmt(split)}`);
console.log(`floor, word scan without lookup: ${fmt(scan)}`);
console.log(`redactNames:                     ${fmt(redact)}  (${first.hits} replacements)`);
console.log(`ratio to the word scan: ${(redact.median / scan.median).toFixed(2)}x`);
if (sink === 0.5) console.log('');
