// Declines a table of 48 real Russian names (first names, surnames and
// patronymics, male and female, in the five oblique cases) with the two
// declension libraries that were candidates for the name matcher, counts the
// forms each gets right (ё and е count as one letter) and times them.
// lvovich is the project's dependency; petrovich is no longer installed, so
// bring it in beside the checkout to compare again:
//   npm install --no-save --prefix /tmp/petrovich petrovich@0.2.1
//   PETROVICH=/tmp/petrovich/node_modules/petrovich node bench/page/declension_compare.mjs
import { createRequire } from 'node:module';
import { limitedSync } from './pageBench.mjs';
const require = createRequire(import.meta.url);
const lvovich = require('lvovich');
const petrovich = process.env.PETROVICH ? require(process.env.PETROVICH) : null;
const CASES = ['nominative', 'genitive', 'dative', 'accusative', 'instrumental', 'prepositional'];
const f = (s) => s.split(' ');
const TABLE = [
  // [kind, gender, forms nom gen dat acc ins pre]
  ['first', 'male', f('Иван Ивана Ивану Ивана Иваном Иване')],
  ['first', 'male', f('Пётр Петра Петру Петра Петром Петре')],
  ['first', 'male', f('Павел Павла Павлу Павла Павлом Павле')],
  ['first', 'male', f('Лев Льва Льву Льва Львом Льве')],
  ['first', 'male', f('Никита Никиты Никите Никиту Никитой Никите')],
  ['first', 'male', f('Илья Ильи Илье Илью Ильёй Илье')],
  ['first', 'male', f('Тимофей Тимофея Тимофею Тимофея Тимофеем Тимофее')],
  ['first', 'male', f('Дмитрий Дмитрия Дмитрию Дмитрия Дмитрием Дмитрии')],
  ['first', 'male', f('Игорь Игоря Игорю Игоря Игорем Игоре')],
  ['first', 'male', f('Савва Саввы Савве Савву Саввой Савве')],
  ['first', 'male', f('Кузьма Кузьмы Кузьме Кузьму Кузьмой Кузьме')],
  ['first', 'male', f('Артём Артёма Артёму Артёма Артёмом Артёме')],
  ['first', 'male', f('Михаил Михаила Михаилу Михаила Михаилом Михаиле')],
  ['first', 'male', f('Роман Романа Роману Романа Романом Романе')],
  ['first', 'female', f('Василиса Василисы Василисе Василису Василисой Василисе')],
  ['first', 'female', f('Мария Марии Марии Марию Марией Марии')],
  ['first', 'female', f('Любовь Любови Любови Любовь Любовью Любови')],
  ['first', 'female', f('Ольга Ольги Ольге Ольгу Ольгой Ольге')],
  ['first', 'female', f('Наталья Натальи Наталье Наталью Натальей Наталье')],
  ['first', 'female', f('Вера Веры Вере Веру Верой Вере')],
  ['first', 'female', f('Надежда Надежды Надежде Надежду Надеждой Надежде')],
  ['first', 'female', f('Юлия Юлии Юлии Юлию Юлией Юлии')],
  ['first', 'female', f('Ирина Ирины Ирине Ирину Ириной Ирине')],
  ['first', 'female', f('Нинель Нинели Нинели Нинель Нинелью Нинели')],
  ['last', 'male', f('Горбунов Горбунова Горбунову Горбунова Горбуновым Горбунове')],
  ['last', 'male', f('Толстой Толстого Толстому Толстого Толстым Толстом')],
  ['last', 'male', f('Достоевский Достоевского Достоевскому Достоевского Достоевским Достоевском')],
  ['last', 'male', f('Шевченко Шевченко Шевченко Шевченко Шевченко Шевченко')],
  ['last', 'male', f('Пушкин Пушкина Пушкину Пушкина Пушкиным Пушкине')],
  ['last', 'male', f('Римский-Корсаков Римского-Корсакова Римскому-Корсакову Римского-Корсакова Римским-Корсаковым Римском-Корсакове')],
  ['last', 'male', f('Белых Белых Белых Белых Белых Белых')],
  ['last', 'male', f('Гоголь Гоголя Гоголю Гоголя Гоголем Гоголе')],
  ['last', 'male', f('Чайка Чайки Чайке Чайку Чайкой Чайке')],
  ['last', 'male', f('Кузнец Кузнеца Кузнецу Кузнеца Кузнецом Кузнеце')],
  ['last', 'female', f('Журавлёва Журавлёвой Журавлёвой Журавлёву Журавлёвой Журавлёвой')],
  ['last', 'female', f('Толстая Толстой Толстой Толстую Толстой Толстой')],
  ['last', 'female', f('Достоевская Достоевской Достоевской Достоевскую Достоевской Достоевской')],
  ['last', 'female', f('Римская-Корсакова Римской-Корсаковой Римской-Корсаковой Римскую-Корсакову Римской-Корсаковой Римской-Корсаковой')],
  ['last', 'female', f('Пушкина Пушкиной Пушкиной Пушкину Пушкиной Пушкиной')],
  ['last', 'female', f('Шевченко Шевченко Шевченко Шевченко Шевченко Шевченко')],
  ['last', 'female', f('Гоголь Гоголь Гоголь Гоголь Гоголь Гоголь')],
  ['last', 'female', f('Чайка Чайки Чайке Чайку Чайкой Чайке')],
  ['middle', 'male', f('Сергеевич Сергеевича Сергеевичу Сергеевича Сергеевичем Сергеевиче')],
  ['middle', 'male', f('Ильич Ильича Ильичу Ильича Ильичом Ильиче')],
  ['middle', 'male', f('Кузьмич Кузьмича Кузьмичу Кузьмича Кузьмичом Кузьмиче')],
  ['middle', 'female', f('Сергеевна Сергеевны Сергеевне Сергеевну Сергеевной Сергеевне')],
  ['middle', 'female', f('Ильинична Ильиничны Ильиничне Ильиничну Ильиничной Ильиничне')],
  ['middle', 'female', f('Петровна Петровны Петровне Петровну Петровной Петровне')],
];

const fold = (s) => s.toLowerCase().replaceAll('ё', 'е');
const libs = {
  lvovich: (kind, gender, name, gcase) => {
    const fn = { first: lvovich.inclineFirstname, last: lvovich.inclineLastname, middle: lvovich.inclineMiddlename }[kind];
    return fn(name, gcase, gender);
  },
  'lvovich (gender guessed)': (kind, _gender, name, gcase) => {
    const fn = { first: lvovich.inclineFirstname, last: lvovich.inclineLastname, middle: lvovich.inclineMiddlename }[kind];
    return fn(name, gcase);
  },
  ...(petrovich ? { petrovich: (kind, gender, name, gcase) => petrovich[gender][kind][gcase](name) } : {}),
};

for (const [label, decline] of Object.entries(libs))
  limitedSync(label, () => {
    let right = 0,
      total = 0;
    const wrong = [];
    for (const [kind, gender, forms] of TABLE) {
      CASES.forEach((gcase, i) => {
        if (i === 0) return;
        total++;
        let got;
        try {
          got = decline(kind, gender, forms[0], gcase);
        } catch (e) {
          got = `!${e.message}`;
        }
        if (fold(got) === fold(forms[i])) right++;
        else wrong.push(`${forms[0]}/${gcase}: ${got} (want ${forms[i]})`);
      });
    }
    const rounds = 200;
    const t0 = performance.now();
    for (let r = 0; r < rounds; r++) for (const [kind, gender, forms] of TABLE) for (const gcase of CASES.slice(1)) decline(kind, gender, forms[0], gcase);
    const us = ((performance.now() - t0) * 1000) / (rounds * TABLE.length * 5);
    console.log(`${label}: ${right}/${total} forms right, ${us.toFixed(2)} µs per form`);
    for (const w of wrong) console.log('   ', w);
  });
