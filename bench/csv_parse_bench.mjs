#!/usr/bin/env node
// The registry CSV reader on large cells, against a floor that only walks
// the same text once (one indexOf pass over the quotes and a slice per
// line), median of 5 runs each, alternating:
//
//   node bench/csv_parse_bench.mjs [MODULE]
//
// MODULE: another build of web/registry/csv/registryCsv.js to time instead
// (for a before-and-after table), e.g. one written out by `git show`.
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const modulePath = path.resolve(process.argv[2] ?? path.join(here, '../web/registry/csv/registryCsv.js'));
const { parseRegistryCsv } = await import(pathToFileURL(modulePath).href);

const MB10 = 10_000_000;
const files = {
  'one unquoted cell of 10 MB': `ФИО,Заметки\nИванов,${'x'.repeat(MB10)}\n`,
  'one quoted cell of 10 MB': `ФИО,Заметки\nИванов,"${'x'.repeat(MB10)}"\n`,
  'one quoted cell of 10 MB on 1.4 M lines': `ФИО,Заметки\nИванов,"${'строка\n'.repeat(1_400_000)}"\n`,
  '5,000 rows of 7 cells': [
    'ФИО;Пол;Возраст;Класс;Телефон;Email;Заметки',
    ...Array.from({ length: 5000 }, (_, i) => `Человек ${i};ж;12;7А;+7 900 ${i};p${i}@example.invalid;Заметка ${i}`),
  ].join('\r\n'),
};

function floor(text) {
  let quotes = 0;
  for (let i = text.indexOf('"'); i >= 0; i = text.indexOf('"', i + 1)) quotes += 1;
  return text.split('\n').map((l) => l.slice(0)).length + quotes;
}

const time = (fn) => {
  const t0 = performance.now();
  fn();
  return performance.now() - t0;
};
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const rows = [];
for (const [name, text] of Object.entries(files)) {
  const parse = [];
  const bare = [];
  for (let k = 0; k < 5; k += 1) {
    parse.push(time(() => parseRegistryCsv(text)));
    bare.push(time(() => floor(text)));
  }
  rows.push({ file: name, parse_ms: Math.round(median(parse)), floor_ms: Math.round(median(bare)) });
}
console.log(JSON.stringify({ module: path.relative(process.cwd(), modulePath), rows }));
