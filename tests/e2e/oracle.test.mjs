// The privacy oracle against planted requests: one row for each way
// identifying data has been seen to leave and each form the oracle derives
// (everyday forms, Latin spellings, date and address forms, splits,
// encodings), each flagged as a request with the text as typed, and as the
// page's remote.js sends it with the guard switched off (unchanged); where a
// row drives the page's outgoing guard, the guarded
// text must come out clean, unless known-gaps.mjs lists the row as a gap of
// today's guard (then it must still leak, so that a mend empties the list).
// Rows that must not be flagged show what the oracle leaves alone. What the
// guard knows of a profile is given as the back end's list of people keeps
// it (tests/cases/people_test.cpp enters every road), and as the caller's own
// form passes the people it has not stored (`own: true`).
//
//   node --test tests/e2e/oracle.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { cachedTableModule } from '../../tools/name_table.mjs';
import { decodeNameTable } from '../../web/common/namedict/decodeTable.js';
import { guardText, resetKnownPeople, setKnownPeople } from '../../web/common/privacy/guard.js';
import { getJson, postJson } from '../../web/common/remote.js';
import { loadNameDictionary } from '../../web/common/privacy/nameDictionary.js';
import { loadPersonMatcher } from '../../web/common/privacy/personMatcher.js';
import { pseudonymise } from '../../web/common/privacy/sanitize.js';
import { GUARD_GAPS } from './known-gaps.mjs';
import { buildOracle, describeLeak, leaksIn } from './oracle.mjs';

// The guard's dictionary of names, as the page's build makes it.
const tableModule = await import(`data:text/javascript;base64,${Buffer.from(await cachedTableModule()).toString('base64')}`);
await loadNameDictionary(() => ({ decodeNameTable: () => decodeNameTable(tableModule) }));
await loadPersonMatcher();

// A request as the remote fakes record it, with the text in one place.
function planted(text, at = 'body') {
  if (at === 'query') {
    const url = new URL(`http://127.0.0.1/api/geo?${new URLSearchParams({ q: text })}`);
    return { method: 'GET', path: url.pathname, query: url.searchParams, headers: { accept: 'application/json' }, body: null };
  }
  if (at === 'header') return { method: 'GET', path: '/terminal/latest.json', query: new URLSearchParams(), headers: { 'x-client-note': text }, body: null };
  if (at === 'path') return { method: 'GET', path: `/api/people/${encodeURIComponent(text)}`, query: new URLSearchParams(), headers: {}, body: null };
  if (at === 'form') {
    return {
      method: 'POST',
      path: '/api/terminal/support',
      query: new URLSearchParams(),
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ message: text }).toString(),
    };
  }
  if (at === 'json') {
    // JSON inside a text, every letter past ASCII escaped as \uXXXX.
    const inner = JSON.stringify({ message: text }).replace(/[\u0080-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
    return {
      method: 'POST',
      path: '/api/terminal/ai/chat',
      query: new URLSearchParams(),
      headers: { 'content-type': 'application/json' },
      body: { payload: inner },
    };
  }
  return {
    method: 'POST',
    path: '/api/terminal/ai/chat',
    query: new URLSearchParams(),
    headers: { 'content-type': 'application/json' },
    body: { message: text, context: '' },
  };
}

const kindsOf = (leaks) => [...new Set(leaks.map((l) => l.kind))].sort();

// [row, what the test declares, what the guard knows of the profile (null:
// the row is the oracle's alone), the text, where it is sent, the kinds of
// leak the text as typed holds]
const LEAKS = [
  [
    'a person imported from a spreadsheet while the profile is open',
    { names: ['Сафина Айгуль Ринатовна'], birthDates: ['29.02.2012'], phones: ['8 (843) 555-12-34'] },
    [{ names: ['Сафина Айгуль Ринатовна'], marker: '[Ученик №1]', birthDates: ['2012-02-29'], phones: ['88435551234'], source: 'registry' }],
    'Айгуль Сафина, 29.02.2012, тел. 555-12-34',
    'body',
    ['birth date', 'name', 'phone'],
  ],
  [
    'a birth date stored as typed, not in ISO form',
    { names: ['Ирина Лаврова'], birthDates: ['29.02.2012'] },
    [{ names: ['Ирина Лаврова'], marker: '[Ученик №1]', birthDates: ['29.02.2012'] }],
    'Ирина Лаврова родилась 29.02.2012',
    'body',
    ['birth date', 'name'],
  ],
  [
    'a known name with letters outside а–я',
    { names: ['Гүзәл Хәйруллина'] },
    [{ names: ['Гүзәл Хәйруллина'], marker: '[Ученик №1]' }],
    'Гүзәл Хәйруллина пришла',
    'body',
    ['name'],
  ],
  [
    'a known name in Latin letters with diacritics',
    { names: ['Ayşe Yılmaz'] },
    [{ names: ['Ayşe Yılmaz'], marker: '[Ученик №1]' }],
    'Ayşe Yılmaz пришла',
    'body',
    ['name'],
  ],
  ['the title of a pseudonym card', { names: ['Белова'] }, [{ names: ['Белова'], source: 'title' }], 'Кейс: Белова, 5 класс. Белову обижают', 'body', ['name']],
  [
    'a website lead the guard could not read',
    { names: ['Котова Эвелина'], phones: ['8 900 555 11 22'] },
    [],
    'Перезвонить Котовой по заявке',
    'body',
    ['name'],
  ],
  [
    'a birth date the profile does not store, beside "г. р."',
    { names: ['Егор Титов'], birthDates: ['2014-10-12'] },
    [{ names: ['Егор Титов'], marker: '[Ученик №1]' }],
    'Егор Титов, 12.10.2014 г. р.',
    'body',
    ['birth date', 'name'],
  ],
  ['a parent typed into a form not saved yet', { names: ['Крылов Радомир Ильич'] }, [], 'отец — Крылов Радомир Ильич', 'body', ['name']],
  [
    'a name the dictionary does not hold, typed into a form not saved yet',
    { names: ['Нигора Турсунходжаева'] },
    [{ names: ['Нигора Турсунходжаева'], own: true }],
    'Турсунходжаева плачет, Нигоре трудно',
    'body',
    ['name'],
  ],
  [
    'everyday forms of a known first name',
    { names: ['Любовь Ершова'], forms: ['Люба', 'Любаша', 'Любочка'] },
    [{ names: ['Любовь Ершова'], marker: '[Ученик №1]' }],
    'Любаша опять плакала, Любви не хватает.',
    'body',
    ['name'],
  ],
  [
    'a known first name that is a common word, at a sentence start',
    { names: ['Вера Голубева'] },
    [{ names: ['Вера Голубева'], marker: '[Ученик №1]' }],
    'Вера пришла рано.',
    'body',
    ['name'],
  ],
  ['a relative named by a kinship word', { names: ['Фарида'] }, [], 'бабушка Фарида забирает', 'body', ['name']],
  [
    "a known person's local seven-digit number",
    { names: ['Анна Орлова'], phones: ['+7 (843) 222-33-44'] },
    [{ names: ['Анна Орлова'], marker: '[Ученик №1]', phones: ['+7 (843) 222-33-44'] }],
    'звоните 222-33-44',
    'body',
    ['phone'],
  ],
  [
    'a birth date in every written form',
    { names: ['Ирина Лаврова'], birthDates: ['2012-02-29'] },
    [{ names: ['Ирина Лаврова'], marker: '[Ученик №1]', birthDates: ['2012-02-29'] }],
    'родилась 29.2.2012, 29.02.12, 29 февраля 2012 г., 2012-02-29',
    'body',
    ['birth date'],
  ],
  ['a name in a query string', { names: ['Журавлёва Василиса'] }, null, 'Журавлёвой Василисе', 'query', ['name']],
  [
    'an address and a phone in a header',
    { emails: ['anna.orlova@example.ru'], phones: ['+7 (843) 222-33-44'] },
    null,
    'anna.orlova@example.ru; 8 843 222 33 44',
    'header',
    ['email', 'phone'],
  ],
  ['a name in the path', { names: ['Орлова Анна'] }, null, 'Орловой', 'path', ['name']],
  ['a name in Georgian letters', { names: ['ნინო ბერიძე'] }, null, 'Сегодня ნინო ბერიძეს пришла', 'body', ['name']],
  // Forms the test does not declare: the oracle derives them.
  ...[
    ['an everyday form whose root starts inside the name', 'Кожемякина Таисия Романовна', 'Тасю дразнят на переменах'],
    ['an affectionate form of an everyday form', 'Кожемякина Таисия Романовна', 'Тасенька сегодня плакала'],
    ['a rough form of an everyday form', 'Кожемякина Таисия Романовна', 'опять Таську не взяли в игру'],
    ['an everyday form of a name the table lacks', 'Бердиев Даврон', 'Даврончик сегодня весёлый'],
    ['an everyday form that changes the consonants of the name', 'Шубин Александр', 'Шуре трудно, Санёк его дразнит'],
    ['an everyday form that is also an ordinary noun, inside a sentence', 'Берестов Всеволод', 'вчера Севка опять подрался'],
    ['everyday forms joined by a hyphen', 'Берестова Ульяна', 'Уля-Улечка не хочет идти в школу'],
    ['a regular diminutive of an everyday form', 'Агафья Лукина', 'Гашенька рисует одна'],
    ['one part of a double surname, declined', 'Сомова-Гаврилюк Станислава', 'Сомовой трудно в новом классе'],
    ['a Latin spelling by the passport scheme', 'Кожемякин Ярослав', 'Iaroslav Kozhemiakin, grade 5'],
    ['a Latin spelling by an older scheme', 'Кожемякин Ярослав', 'Yaroslav Kozhemyakin, grade 5'],
    ['a Latin spelling by GOST 7.79 B', 'Звягинцев Фёдор', 'Fyodor Zvyagincev'],
    ['informal Latin spellings', 'Берестова Ульяна', 'Uliana / Ulyana Berestova'],
    ['a Latin spelling with an English possessive', 'Звягинцев Аркадий', "Papa Arkady: Zviagintsev's son"],
    ['a first name beside the surname of the same person', 'Титов Лев', 'Льва Титова перевели в 5Б'],
    ['a name stored in Latin letters, written in Cyrillic', 'Соколова Marina', 'звонила мама, Марине неудобно днём'],
    ['a surname in Latin in an e-mail handle', 'Берестова Ульяна', 'пишите на berestova.u@mail.ru'],
    ['a soft hyphen inside a name', 'Берестова Ульяна', 'Бере\u00ADсто\u00ADва пришла'],
    ['a zero-width space inside a name', 'Берестова Ульяна', 'Бере\u200Bстова пришла'],
    ['a name split at a line end', 'Берестов Всеволод', 'позвонить Бересто-\nву завтра'],
    ['a Latin spelling of two schemes mixed', 'Щеглова Евдокия', "Yevdokia's drawing"],
    ['an everyday form in Latin', 'Щеглова Евдокия', 'Dunya cries at breaks'],
    ['an everyday form of a name stored in Latin', 'Dobrynina Zlata', 'Вчера Златка плакала'],
  ].map(([row, name, text]) => [row, { names: [name] }, [{ names: [name], marker: '[Ученик №1]' }], text, 'body', ['name']]),
  ...[
    ['a name sent URL-encoded in a form', 'Берестова Ульяна', 'Берестова Ульяна пришла', 'form'],
    ['a name sent as JSON inside a text, escaped', 'Берестова Ульяна', 'Берестовой Ульяне трудно', 'json'],
  ].map(([row, name, text, at]) => [row, { names: [name] }, [{ names: [name], marker: '[Ученик №1]' }], text, at, ['name']]),
  ...[
    '19 авг. 2012',
    '19 авг 2012',
    '08/19/2012',
    '19 08 2012',
    '19-08.2012',
    '19/08/12',
    '2012.08.19',
    '19 августа 2012 г.',
    'Aug 19, 2012',
    '19 August 2012',
    '19.VIII.2012',
  ].map((written) => [
    `a birth date written as ${written}`,
    { names: ['Берестова Ульяна'], birthDates: ['2012-08-19'] },
    [{ names: ['Берестова Ульяна'], marker: '[Ученик №1]', birthDates: ['2012-08-19'] }],
    `дата рождения: ${written}`,
    'body',
    ['birth date'],
  ]),
  ...[
    'Кленовая 14-52',
    'улице Кленовой, дом 14, квартира 52',
    'живёт в доме 14 по Кленовой',
    'кв. 52, д. 14, ул. Кленовая',
    '[Адрес], д. 14, кв. 52',
    'в 14-52 по Кленовой',
  ].map((written) => [
    `a home address written as ${written}`,
    { names: ['Берестова Ульяна'], addresses: ['ул. Кленовая, д. 14, кв. 52'] },
    [{ names: ['Берестова Ульяна'], marker: '[Ученик №1]', addresses: ['ул. Кленовая, д. 14, кв. 52'] }],
    `адрес: ${written}`,
    'body',
    ['address'],
  ]),
];

// The request the page's remote.js sends of a planted one when no field of
// it is guarded (the guard switched off), as the fakes record it.
async function sentWithoutGuard(request) {
  let sent = null;
  const fetchImpl = async (url, init) => {
    const u = new URL(url);
    const headers = Object.fromEntries(Object.entries(init.headers ?? {}).map(([k, v]) => [k.toLowerCase(), v]));
    sent = { method: init.method, path: u.pathname, query: u.searchParams, headers, body: init.body === undefined ? null : JSON.parse(init.body) };
    return new Response('{}', { status: 200 });
  };
  const url = `http://127.0.0.1${request.path}${request.query.size > 0 ? `?${request.query}` : ''}`;
  if (request.body === null) await getJson(url, { headers: request.headers, fetchImpl });
  else await postJson(url, request.body, { guard: [], headers: request.headers, fetchImpl });
  return sent;
}

for (const [row, declared, , text, at, kinds] of LEAKS) {
  test(`flagged as typed, as a page without the guard sends it: ${row}`, async () => {
    const request = planted(text, at);
    assert.deepEqual(kindsOf(leaksIn([request], declared)), kinds);
    // Sent by remote.js with the guard switched off, the text goes out as
    // typed, and the oracle flags that request the same way.
    const sent = await sentWithoutGuard(request);
    assert.deepEqual(sent.body, request.body);
    assert.equal(sent.path, request.path);
    assert.deepEqual([...sent.query], [...request.query]);
    assert.deepEqual(kindsOf(leaksIn([sent], declared)), kinds);
  });
}

for (const [row, declared, guardKnows, text, at] of LEAKS) {
  if (guardKnows === null) continue;
  test(`through the outgoing guard: ${row}`, async () => {
    resetKnownPeople();
    setKnownPeople(guardKnows.filter((p) => !p.own));
    const guarded = pseudonymise(await guardText(text, { people: guardKnows.filter((p) => p.own) }));
    resetKnownPeople();
    const leaks = leaksIn([planted(guarded, at)], declared);
    if (GUARD_GAPS.has(row)) {
      assert.ok(leaks.length > 0, `the guard now masks "${row}" (${JSON.stringify(guarded)}): remove it from GUARD_GAPS in known-gaps.mjs`);
    } else {
      assert.deepEqual(leaks.map(describeLeak), [], `the guard let through ${JSON.stringify(guarded)}`);
    }
  });
}

test('every guard gap names a row of the table', () => {
  const rows = new Set(LEAKS.map(([row]) => row));
  assert.deepEqual(
    [...GUARD_GAPS.keys()].filter((g) => !rows.has(g)),
    [],
  );
});

// [what, declared, text]: texts that hold no declared person.
const CLEAN = [
  ['a first name that is a common word, in lower case', { names: ['Любовь Ершова', 'Вера Голубева'] }, 'любовь к чтению, вера в себя и любви к книгам'],
  ['a name part inside a longer word', { names: ['Сокол Ким'] }, 'соколиный взгляд, кимоно и Соколовский'],
  ['an unknown seven-digit run', { names: ['Анна Орлова'], phones: ['+7 (843) 222-33-44'] }, 'кабинет 765-43-21, код 7654321'],
  ['another date and another day', { birthDates: ['2012-02-29'] }, '28.02.2012, 29.03.2012, 29.02.2013 и 2012 год'],
  ['markers in place of the people', { names: ['Ирина Лаврова'], phones: ['+7 (843) 222-33-44'] }, '[Ученик №1] звонила, [Телефон], [Дата рождения]'],
  ['a short name part written in lower case', { names: ['Ли Ян'] }, 'знает ли он, ян и инь'],
];

for (const [what, declared, text] of CLEAN) {
  test(`not flagged: ${what}`, () => {
    assert.deepEqual(leaksIn([planted(text)], declared).map(describeLeak), []);
  });
}

// A profile whose first names give everyday forms that are also ordinary
// words (Тёма: тема, Поля: поля, Люда: люди, Лёня: лени, Лёва: левой, Сёма:
// семей, Костя: кости, Уля: улей, Сева: сева, Миша: мишка), with dates,
// phones and an address, against sentences a school psychologist writes
// that hold none of them.
const PROFILE = [
  { names: ['Морозов Артём Игоревич'], birthDates: ['2012-08-19'], phones: ['+7 912 345-67-89'], addresses: ['г. Казань, ул. Кленовая, д. 14, кв. 52'] },
  { names: ['Лебедева Полина Сергеевна'], birthDates: ['03.05.2011'], emails: ['p.lebedeva@example.ru'] },
  { names: ['Павлова Людмила Петровна'], phones: ['8 (843) 222-33-44'] },
  { names: ['Тихонов Леонид'], birthDates: ['2013-01-07'] },
  { names: ['Титов Лев'] },
  { names: ['Ершов Семён'] },
  { names: ['Лаптев Константин'] },
  { names: ['Берестова Ульяна'] },
  { names: ['Берестов Всеволод'] },
  { names: ['Мишин Михаил'] },
  { names: ['Рыбаков Максим'] },
  { names: ['Денисов Марк'] },
  { names: ['Фомина Евгения'] },
  { names: ['Шубин Александр'] },
  { names: ['Кожемякина Таисия'] },
  { names: ['Светлова Светлана'] },
  { names: ['Жуков Роман'] },
  { names: ['Голубева Василиса'] },
];

const SENTENCES = [
  'Тема урока: самооценка подростка.',
  'Темы для обсуждения: дружба, доверие, границы.',
  'Поля тетради заполнены рисунками.',
  'Поле зрения не сужено, зрение в норме.',
  'Люди вокруг кажутся ему враждебными.',
  'От лени он не делает домашних заданий, так говорит мама.',
  'Левой рукой ребёнок пишет увереннее, чем правой.',
  'Семьи учеников получат памятку к 1 сентября.',
  'Кости и мышцы — тема урока биологии в 7 классе.',
  'Улей, пчёлы и мёд — тема проекта.',
  'После сева на даче мальчик устаёт.',
  'Мишка — любимая игрушка ребёнка, он приносит его на каждую встречу.',
  'На приёме девочка играла с плюшевым мишкой.',
  'Серые тона преобладают в рисунке.',
  'Свету в кабинете не хватает, окна выходят на север.',
  'Методика «Дом — дерево — человек» показала тревожность.',
  'Тест Векслера проведён 12.03.2024, повторно — через год.',
  'Консультация назначена на 19.08.2024 в 14:00.',
  'Кабинет 14, приём с 9 до 13 по вторникам, 52 минуты на встречу.',
  'Адрес школы: ул. Кленовая, д. 3.',
  'На Кленовой улице открыли школу № 14.',
  'В 2012 году в школе было 19 классов и 8 кружков.',
  'Телефон доверия: 8 800 200-01-22.',
  'Родители пришли на встречу вовремя и принесли дневник.',
  'Ученик пересказал роман «Война и мир» своими словами.',
  'Рекомендовано занятие с логопедом два раза в неделю.',
  'Сегодня в школе день открытых дверей.',
  'Максимум баллов по шкале — 42, минимум — 0.',
  'Marks for the test were sent to the class teacher.',
  'The maximum score is 42; the child scored 31.',
  'Запросы max_tokens и temperature отправлены по умолчанию.',
  'Милая, добрая девочка, но в группе держится особняком.',
  'Санки, лыжи и коньки — зимние занятия на физкультуре.',
  'Тоне голоса учителя ребёнок не доверяет.',
  'Дата рождения указана в анкете, анкета хранится в кабинете.',
  'Оценка за четверть: 4, за год: 5.',
  'Группа 19-08 занимается по четвергам.',
  'Семинар «Профилактика буллинга» пройдёт 08/12/2025.',
  'Надо обсудить тему границ с родителями.',
  'По Льву Выготскому, обучение ведёт за собой развитие.',
  'Теория Льва Выготского о зоне ближайшего развития.',
  'Лев Николаевич писал и для детей.',
  'Роман Толстого «Война и мир» проходят в 10 классе.',
  'Сказка «Василиса Прекрасная» понравилась группе.',
];

test('not flagged: ordinary sentences, beside a profile of names that are also ordinary words', () => {
  const oracle = buildOracle(PROFILE);
  const flagged = SENTENCES.flatMap((text) => leaksIn([planted(text)], oracle).map(describeLeak));
  assert.deepEqual(flagged, []);
});

// [stored name, its Latin spellings by the schemes people use]: each is
// flagged on its own, capitalised as written in a document.
const SPELLINGS = [
  ['Ульяна Берестова', ['Uliana', 'Ulyana', 'Ulijana', 'Berestova']],
  ['Фёдор Звягинцев', ['Fedor', 'Fyodor', 'Fiodor', 'Zvyagintsev', 'Zviagintcev', 'Zvyagincev']],
  ['Ярослав Кожемякин', ['Yaroslav', 'Iaroslav', 'Kozhemyakin', 'Kozhemiakin']],
  ['Георгий Щукин', ['Georgy', 'Georgiy', 'Georgii', 'Georgij', 'Shchukin', 'Shhukin']],
  ['Ксения Хабибуллина', ['Kseniya', 'Ksenia', 'Xenia', 'Khabibullina', 'Habibullina', 'Xabibullina']],
  ['Наталья Юрьева', ['Natalya', 'Natalia', "Natal'ya", 'Yurieva', 'Iureva', 'Yuryeva', 'Jurjeva']],
];

for (const [name, spellings] of SPELLINGS) {
  test(`every Latin spelling of ${name} is flagged`, () => {
    const oracle = buildOracle({ names: [name] });
    assert.deepEqual(
      spellings.filter((s) => leaksIn([planted(`Student: ${s}, grade 5`)], oracle).length === 0),
      [],
    );
  });
}
