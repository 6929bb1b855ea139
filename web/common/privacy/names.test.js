import { describe, expect, it } from 'vitest';
import { loadNameDictionary } from './nameDictionary.js';
import { addPerson, buildPersonMatcher, createPersonMatcher, emptyMatcher, redactNames, removePerson } from './names.js';
import { createNumbering } from './numbering.js';

// The matchers below are made with the dictionary of names, as the page's are.
await loadNameDictionary();

const people = [
  {
    names: ['Журавлёва Василиса Сергеевна'],
    marker: '[Ученик №1]',
    birthDates: ['2013-03-15'],
  },
  { names: ['Горбунов Тимофей Андреевич'], marker: '[Ученик №2]' },
  { names: ['Петрова Вера Ивановна'], marker: '[Учитель №1]' },
  { names: ['Римская-Корсакова Анна'], marker: '[Родитель №1]' },
  { names: ['Лев Толстой', 'John Smith'], marker: '[Лицо №1]' },
  { names: ['Иван Сидоров'], marker: '[Ученик №3]' },
  { names: ['Иван Кузнецов'], marker: '[Ученик №4]' },
  { names: ['Роман Белов'] },
  { names: ['Ян Ли'], marker: '[Ученик №5]' },
  { names: 'Мамедов Рашид Ильхам оглы', marker: '[Ученик №6]' },
];
const matcher = buildPersonMatcher(people);
// The outgoing guard's options.
const guarded = (m, text) => redactNames(m, text, { birthDateWords: true, addresses: true }).text;

const words = (s) => s.split(' ');
// Nominative, genitive, dative, accusative, instrumental, prepositional.
const declined = [
  ['[Ученик №1]', words('Василиса Василисы Василисе Василису Василисой Василисе')],
  ['[Ученик №1]', words('Журавлёва Журавлёвой Журавлёвой Журавлёву Журавлёвой Журавлёвой')],
  ['[Ученик №2]', words('Тимофей Тимофея Тимофею Тимофея Тимофеем Тимофее')],
  ['[Ученик №2]', words('Горбунов Горбунова Горбунову Горбунова Горбуновым Горбунове')],
  ['[Родитель №1]', words('Римская-Корсакова Римской-Корсаковой Римской-Корсаковой Римскую-Корсакову Римской-Корсаковой Римской-Корсаковой')],
  ['[Лицо №1]', words('Толстой Толстого Толстому Толстого Толстым Толстом')],
];
// A first name and patronymic in the same case make one marker.
const withPatronymic = [
  ['[Ученик №1]', words('Василиса Василисы Василисе Василису Василисой Василисе'), words('Сергеевна Сергеевны Сергеевне Сергеевну Сергеевной Сергеевне')],
  ['[Ученик №2]', words('Тимофей Тимофея Тимофею Тимофея Тимофеем Тимофее'), words('Андреевич Андреевича Андреевичу Андреевича Андреевичем Андреевиче')],
];

const cases = [
  ...declined.flatMap(([marker, forms]) => forms.map((form) => [`говорили о том, что ${form} молчит`, `говорили о том, что ${marker} молчит`])),
  ...withPatronymic.flatMap(([marker, first, middle]) => first.map((form, i) => [`сказали: ${form} ${middle[i]} пришла`, `сказали: ${marker} пришла`])),
  // Forms that used to go out unmasked: declined, ё written as е, upper case.
  ['Позвонили Василисе Журавлёвой вчера', 'Позвонили [Ученик №1] вчера'],
  ['мама Василисы пришла', 'мама [Ученик №1] пришла'],
  ['Тимофею Горбунову поставили двойку', '[Ученик №2] поставили двойку'],
  ['Журавлева опоздала', '[Ученик №1] опоздала'],
  ['с журавлевой василисой', 'с [Ученик №1]'],
  ['ВАСИЛИСА ЖУРАВЛЁВА, 7Б', '[Ученик №1], 7Б'],
  // Initials, surname first or last; forms no declension rule gives (plural).
  ['Журавлёва В. С. пришла', '[Ученик №1] пришла'],
  ['подписала В.С. Журавлёва.', 'подписала [Ученик №1].'],
  ['В. Журавлёва и Т. А. Горбунов', '[Ученик №1] и [Ученик №2]'],
  ['Горбуновы пришли, Журавлёвых не было', '[Ученик №2] пришли, [Ученик №1] не было'],
  ['с Журавлёвой Василисой и Тимофеем Горбуновым', 'с [Ученик №1] и [Ученик №2]'],
  ['Корсаковой позвонили', '[Родитель №1] позвонили'],
  // Two people with one first name: alone it names neither, the surname decides.
  ['Иван пришёл, Ивану Сидорову плохо', '[Имя] пришёл, [Ученик №3] плохо'],
  // A known person without a role is numbered like an unknown one.
  ['Белова вызвали', '[Имя №1] вызвали'],
  // Latin only as written.
  ['John Smith wrote to Johnson', '[Лицо №1] wrote to Johnson'],
  // People the profile does not know: first names, everyday forms, a surname next to them.
  ['Петя из 7Б толкнул Васю', '[Имя №1] из 7Б толкнул [Имя №2]'],
  ['Маша Иванова и Коля Сидоренко поссорились', '[Имя №1] и [Имя №2] поссорились'],
  ['с Настей и Лёшей, потом с братом Дениса Королёва', 'с [Имя №1] и [Имя №2], потом с братом [Имя №3]'],
  ['Петьке и Саше Кривицкой', '[Имя №1] и [Имя №2]'],
  ['Василисин брат и Артём Лебедев дружат, Лебедеву нравится школа', '[Ученик №1] брат и [Имя №1] дружат, [Имя №1] нравится школа'],
  ['мама Веры Ивановой', 'мама [Учитель №1]'],
  ['с Верой Ивановной', 'с [Учитель №1]'],
  // Common words: kept in lower case and alone at a sentence's start.
  ['вера в себя важна', 'вера в себя важна'],
  ['Вера в себя — важна.', 'Вера в себя — важна.'],
  ['Вера Петрова пришла.', '[Учитель №1] пришла.'],
  ['вера петрова пришла, вера Маши в себя', '[Учитель №1] пришла, вера [Имя №1] в себя'],
  ['Романы читают не все.', 'Романы читают не все.'],
  ['Мы читали роман. Роман в библиотеке.', 'Мы читали роман. Роман в библиотеке.'],
  ['Вчера Роман не пришёл', 'Вчера [Имя №1] не пришёл'],
  ['Любой ребёнок знает, как много света в классе.', 'Любой ребёнок знает, как много света в классе.'],
  ['Мама Светы сказала, что Лев Толстой писал о мире.', 'Мама [Имя №1] сказала, что [Лицо №1] писал о мире.'],
  ['«Надежда есть», — сказала Надежда Павловна.', '«Надежда есть», — сказала [Имя №1].'],
  ['Кейс: [Ученик №1] · Темы: конфликт', 'Кейс: [Ученик №1] · Темы: конфликт'],
  ['Дата\tТема\tЦель', 'Дата\tТема\tЦель'],
  ['заполните поле «Тема», как Тёма просил', 'заполните поле «Тема», как [Имя №1] просил'],
  // A decomposed й, a soft hyphen inside a name, Latin look-alike letters.
  ['Тимофе\u0438\u0306 пришёл', '[Ученик №2] пришёл'],
  ['Жура\u00adвлёва пришла', '[Ученик №1] пришла'],
  // A name that a hyphen at a line end splits; a hyphenated word stays as written.
  ['позвонить Жура-\nвлёвой завтра', 'позвонить [Ученик №1] завтра'],
  ['сине-\nзелёный и северо-западный', 'сине-\nзелёный и северо-западный'],
  ['Жypaвлёвa Bacилиca пришла', '[Ученик №1] пришла'],
  // Names glued together, as file names write them; other words with a capital inside stay.
  ['ВасилисаЖуравлёва и ГорбуновТимофей пришли', '[Ученик №1] и [Ученик №2] пришли'],
  ['файл ZhuravlevaVasilisa.docx, видео на YouTube с iPhone', 'файл [Ученик №1].docx, видео на YouTube с iPhone'],
  // A name spelt letter by letter; a list of single letters stays.
  ['пишет В а с и л и с а, а потом Ж у р а в л ё в а В а с и л и с а', 'пишет [Ученик №1], а потом [Ученик №1]'],
  ['пункты а б в г и д; с В а с и л и с о й и Т и м о ф е е м', 'пункты а б в г и д; с [Ученик №1] и [Ученик №2]'],
  // Stress marks, a Latin ë, a stressed е or и written as one letter.
  ['Васили\u0301са и Тимофе\u0301ю плохо', '[Ученик №1] и [Ученик №2] плохо'],
  ['Журавлëва и Журавл\u0450ва пришли', '[Ученик №1] и [Ученик №1] пришли'],
  ['Горбунову Тимоф\u0450ю', '[Ученик №2]'],
  // A two-letter name counts only with a capital; a name particle names nobody.
  ['знает ли он, что Ли пришёл', 'знает ли он, что [Ученик №5] пришёл'],
  ['оглы и Мамедову', 'оглы и [Ученик №6]'],
  // A name inside another word.
  ['Левый берег, Василисаград, Тимофеевка', 'Левый берег, Василисаград, Тимофеевка'],
  // Birth dates of known people in each written form; another date stays.
  ['род. 2013-03-15', 'род. [Дата рождения]'],
  ['род. 15.03.2013, 15/03/2013 и 15.3.2013', 'род. [Дата рождения], [Дата рождения] и [Дата рождения]'],
  ['родилась 15 марта 2013 г. в Москве', 'родилась [Дата рождения] в Москве'],
  ['родилась 15 марта 2013 года', 'родилась [Дата рождения]'],
  ['род. 15-03-2013 (15.03.13)', 'род. [Дата рождения] ([Дата рождения])'],
  ['родилась 15 марта 2013, консультация 16.03.2013', 'родилась [Дата рождения], консультация 16.03.2013'],
  // Markers stay as they are.
  ['[Ученик №1] и [Имя] сказали [Учитель №1], тел. [Телефон]', '[Ученик №1] и [Имя] сказали [Учитель №1], тел. [Телефон]'],
];

describe('redactNames', () => {
  it.each(cases)('%s', (input, expected) => {
    expect(redactNames(matcher, input).text).toBe(expected);
  });

  it('leaves ordinary text as it is, counts replacements and masks unknown names without a profile', () => {
    const paragraph =
      'Сегодня на классном часе обсуждали дружбу и доверие. Ребята из 7Б говорили о том, как важно ' +
      'поддерживать друг друга; вера в себя и надежда на лучшее помогают. Москва, 12.03.2024, ' +
      'кабинет 204. Мир вокруг меняется, а роман «Война и мир» прочли не все. The report is in English.';
    const kept = redactNames(matcher, paragraph);
    expect(kept).toEqual({ text: paragraph, hits: 0 });
    expect(redactNames(matcher, 'Василиса (15.03.2013) и Петя')).toEqual({
      text: '[Ученик №1] ([Дата рождения]) и [Имя №1]',
      hits: 3,
    });
    for (const nobody of [emptyMatcher, buildPersonMatcher([])]) {
      expect(redactNames(nobody, 'Петя из 7Б толкнул Васю, Журавлёву не трогал')).toEqual({
        text: '[Имя №1] из 7Б толкнул [Имя №2], [Имя №3] не трогал',
        hits: 3,
      });
    }
    expect(redactNames(buildPersonMatcher([], { unknownNames: false }), 'Петя')).toEqual({ text: 'Петя', hits: 0 });
    expect(redactNames(matcher, '')).toEqual({ text: '', hits: 0 });
  });

  it('masks only unknown people when asked, leaving known names as they are written', () => {
    expect(redactNames(matcher, 'ВасилисаЖуравлёва, Т и м о ф е й и Петя', { only: 'unknown' }).text).toBe('ВасилисаЖуравлёва, Т и м о ф е й и [Имя №1]');
  });
});

describe('letters of every alphabet', () => {
  const m = buildPersonMatcher([
    { names: ['Әлфия Гарипова'], marker: '[Ученик №1]' },
    { names: ['Айгүл Нұрланқызы'], marker: '[Ученик №2]' },
    { names: ['Ғәлимә Һадиева'], marker: '[Ученик №3]' },
    { names: ['ნინო ბერიძე'], marker: '[Ученик №4]' },
    { names: ['Zoë Müller', 'José Núñez'], marker: '[Ученик №5]' },
    { names: ['Łukasz Wójcik'], marker: '[Ученик №6]' },
    { names: ['Олег'], marker: '[Ученик №7]' },
  ]);
  it.each([
    // Tatar, declined the Russian way and with a Tatar ending; no cut after the first letter.
    ['Әлфия пришла, Әлфии плохо, с Әлфиёй, Әлфиягә', '[Ученик №1] пришла, [Ученик №1] плохо, с [Ученик №1], [Ученик №1]'],
    ['Гарипову вызвали', '[Ученик №1] вызвали'],
    // Kazakh and Bashkir letters inside and at the start of a word.
    ['Айгүл и Айгүлге, Нұрланқызы', '[Ученик №2] и [Ученик №2], [Ученик №2]'],
    ['Ғәлимә, Һадиева, Һадиевой', '[Ученик №3], [Ученик №3], [Ученик №3]'],
    // Georgian has no capitals in running text.
    ['ნინო და ბერიძე, ნინოს', '[Ученик №4] და [Ученик №4], [Ученик №4]'],
    // Latin with diacritics, in any letter case, never inside a longer word.
    ['Zoë, ZOË, zoë, Zoëy, Müller, José Núñez', '[Ученик №5], [Ученик №5], [Ученик №5], Zoëy, [Ученик №5], [Ученик №5]'],
    ['Łukasz, Łukaszem, Wójcik', '[Ученик №6], [Ученик №6], [Ученик №6]'],
    // A decomposed diacritic is one letter with its mark.
    ['Zoe\u0308 pisze', '[Ученик №5] pisze'],
    // Word edges: a letter of any alphabet glued on keeps the word whole; a digit does not.
    ['Олегә, Олегович, Олег2', '[Ученик №7], Олегович, [Ученик №7]2'],
  ])('%s', (input, expected) => {
    expect(redactNames(m, input).text).toBe(expected);
  });
});

describe('everyday forms of known first names', () => {
  const m = buildPersonMatcher([
    { names: ['Любовь Смирнова'], marker: '[Ученик №1]' },
    { names: ['Арсений Ким'], marker: '[Ученик №2]' },
    { names: ['Вера Соколова'], marker: '[Ученик №3]' },
    { names: ['Нина Орлова'], marker: '[Ученик №4]' },
    { names: ['Тимур Каримов'], marker: '[Ученик №5]' },
    { names: ['Александр Ершов'], marker: '[Ученик №6]' },
    { names: ['Екатерина Лис'], marker: '[Ученик №7]' },
    { names: ['Тимофей Кругликов'], marker: '[Ученик №8]' },
    { names: ['Ксения Лаптева'], marker: '[Ученик №9]' },
  ]);
  it.each([
    ['Люба, Любаша, Любочка, Любке и Любви', '[Ученик №1], [Ученик №1], [Ученик №1], [Ученик №1] и [Ученик №1]'],
    ['с Любашей и Ниночкой', 'с [Ученик №1] и [Ученик №4]'],
    ['Сеня, Сенька, Сенечке, Арсюша', '[Ученик №2], [Ученик №2], [Ученик №2], [Ученик №2]'],
    ['Верочка, Веруня, Верке', '[Ученик №3], [Ученик №3], [Ученик №3]'],
    ['Ниночка и Нинуля', '[Ученик №4] и [Ученик №4]'],
    ['Тимурчик и Тимурке', '[Ученик №5] и [Ученик №5]'],
    ['Саша, Сашенька, Шурику, Саня', '[Ученик №6], [Ученик №6], [Ученик №6], [Ученик №6]'],
    ['Катя, Катюша, Катеньке', '[Ученик №7], [Ученик №7], [Ученик №7]'],
    // "-ка" of an everyday name in a hushing letter: Тимоша, Ксюша.
    ['Тимоша и Тимошке, Ксюшка и Ксюшкой', '[Ученик №8] и [Ученик №8], [Ученик №9] и [Ученик №9]'],
    // Written in lower case, an everyday form is an ordinary word.
    ['любочка, сенька и катя', 'любочка, сенька и катя'],
  ])('%s', (input, expected) => {
    expect(redactNames(m, input).text).toBe(expected);
  });
});

describe('everyday forms from the table of names', () => {
  const m = buildPersonMatcher([
    { names: ['Таисия Бурмистрова'], marker: '[Ученик №1]' },
    { names: ['Агафья Лыкова'], marker: '[Ученик №2]' },
    { names: ['Ульяна Прохорова'], marker: '[Ученик №3]' },
    { names: ['Всеволод Ермаков'], marker: '[Ученик №4]' },
    { names: ['Милослава Данилюк'], marker: '[Ученик №5]' },
    { names: ['Анастасия Карпенко'], marker: '[Ученик №6]' },
    { names: ['Иннокентий Шустов'], marker: '[Ученик №7]' },
    { names: ['Георгий Абашидзе'], marker: '[Ученик №8]' },
    { names: ['Евгений Рябов'], marker: '[Ученик №9]' },
    { names: ['Айгуль Хасанова'], marker: '[Ученик №10]' },
    { names: ['Евдокия Щеглова'], marker: '[Ученик №11]' },
  ]);
  it.each([
    // Forms whose root starts inside the name or changes its letters, declined.
    ['Тасеньке, Таськой; с Таей', '[Ученик №1], [Ученик №1]; с [Ученик №1]'],
    // Тася is a form of Таисия and of Анастасия: it stands for neither.
    ['Тася пришла', '[Имя] пришла'],
    ['Гаша и Агашей', '[Ученик №2] и [Ученик №2]'],
    ['Уля, Улечке, Уленьку, Ульяшей', '[Ученик №3], [Ученик №3], [Ученик №3], [Ученик №3]'],
    ['Сева, Севке, Севушкой', '[Ученик №4], [Ученик №4], [Ученик №4]'],
    ['с Милашей', 'с [Ученик №5]'],
    ['Дуся, Евдося и Дунечка', '[Ученик №11], [Ученик №11] и [Ученик №11]'],
    ['Стася, Асе и Насте', '[Ученик №6], [Ученик №6] и [Ученик №6]'],
    ['Кеша, Гоше, Жене, с Гулей', '[Ученик №7], [Ученик №8], [Ученик №9], с [Ученик №10]'],
    // A hyphenated word: each of its parts.
    ['сказала, что Уля-Улечка плачет', 'сказала, что [Ученик №3] плачет'],
    // Written in lower case, a form that is also an ordinary word stays one.
    ['милаша и севка', 'милаша и севка'],
  ])('%s', (input, expected) => {
    expect(redactNames(m, input).text).toBe(expected);
  });

  it("holds the common children's names of Russia and of its republics", async () => {
    const { EVERYDAY_NAMES } = await import('../namedict/everydayNames.js');
    const lines = EVERYDAY_NAMES.trim().split('\n');
    expect(lines.length).toBeGreaterThanOrEqual(300);
    for (const line of lines) expect(line, line).toMatch(/^[а-я]+\*? [mf](?: [а-я]+\*?)*$/);
    for (const name of ['таисия', 'гордей', 'айгуль', 'ильдар', 'ерлан', 'айсен', 'магомед', 'аминат', 'сардана']) {
      expect(lines.some((l) => l.startsWith(`${name} `))).toBe(true);
    }
  });
});

describe('the parts of a double surname', () => {
  const m = buildPersonMatcher([
    { names: ['Сомова-Гаврилюк Станислава'], marker: '[Ученик №1]' },
    { names: ['Римская-Корсакова Анна'], marker: '[Родитель №1]' },
  ]);
  it.each([
    ['Сомовой не было, Сомову вызвали, с Гаврилюк говорили', '[Ученик №1] не было, [Ученик №1] вызвали, с [Ученик №1] говорили'],
    ['Римской звонили; Корсаковой тоже', '[Родитель №1] звонили; [Родитель №1] тоже'],
    // A first part that is an ordinary adjective counts only with a capital.
    ['история римской империи', 'история римской империи'],
  ])('%s', (input, expected) => {
    expect(redactNames(m, input).text).toBe(expected);
  });
});

describe('names in the other alphabet', () => {
  const m = buildPersonMatcher([
    { names: ['Берестова Ульяна'], marker: '[Ученик №1]' },
    { names: ['Звягинцев Федор Аркадьевич'], marker: '[Ученик №2]' },
    { names: ['Кожемякин Ярослав'], marker: '[Ученик №3]' },
    { names: ['Сомова-Гаврилюк Станислава'], marker: '[Ученик №4]' },
    { names: ['Oksana Shevchuk'], marker: '[Родитель №1]' },
    { names: ['Щеглова Евдокия'], marker: '[Ученик №5]' },
    { names: ['Пчелинцева Софья'], marker: '[Ученик №6]' },
    { names: ['Dobrynina Zlata'], marker: '[Ученик №7]' },
    { names: ['Кочетков Савелий'], marker: '[Ученик №8]' },
    { names: ['Лисицына Вера'], marker: '[Ученик №9]' },
    { names: ['Ткачёв Лев'], marker: '[Ученик №10]' },
  ]);
  it.each([
    // The passport schemes of 2013 and before, BGN/PCGN, GOST 7.79 B, the informal ones.
    ['Yaroslav Kozhemyakin, Uliana and Ulyana Berestova', '[Ученик №3], [Ученик №1] and [Ученик №1]'],
    ["Ulijana's drawing; Kozhemiakin was absent", "[Ученик №1]'s drawing; [Ученик №3] was absent"],
    ["Fedor and Fyodor Zvyagintsev's father", "[Ученик №2] and [Ученик №2]'s father"],
    // One scheme's start and another's ending.
    ["Yevdokia, Evdokia and Jevdokija Shcheglova's class", "[Ученик №5], [Ученик №5] and [Ученик №5]'s class"],
    // The everyday forms in Latin.
    ['Dunya cries, Sonya and Sonia sleep', '[Ученик №5] cries, [Ученик №6] and [Ученик №6] sleep'],
    ['Savka and Sava', '[Ученик №8] and [Ученик №8]'],
    // An apostrophe for the soft sign; a family by the English plural.
    ["Sof'ya and Sof’ya's mother; O'Neil and don't stay", "[Ученик №6] and [Ученик №6]'s mother; O'Neil and don't stay"],
    ['the Pchelintsevs and the Kochetkovs came; Marks and Sonyas stay', 'the [Ученик №6] and the [Ученик №8] came; Marks and Sonyas stay'],
    // In small letters: a surname and a patronymic, a first name of five
    // letters or more (file names, addresses of pages); not a short one that
    // is an everyday English word.
    [
      'berestova_ulyana.pdf, kozhemyakin yaroslav, fedor arkadievich zvyagintsev, the mark of vera and lev',
      '[Ученик №1]_[Ученик №1].pdf, [Ученик №3], [Ученик №2], the mark of vera and lev',
    ],
    ['Vera and Lev, lisitsyna', '[Ученик №9] and [Ученик №10], [Ученик №9]'],
    // A first name stored in Latin in its everyday forms, in either alphabet.
    ['Вчера Златка плакала, Златочке трудно; Zlatka is shy', 'Вчера [Ученик №7] плакала, [Ученик №7] трудно; [Ученик №7] is shy'],
    // Each part of a double surname.
    ['Stanislava Somova-Gavrilyuk, Somova, Gavriliuk', '[Ученик №4], [Ученик №4], [Ученик №4]'],
    // A name stored in Latin, written in Cyrillic and declined.
    ['позвонили Оксане Шевчук', 'позвонили [Родитель №1]'],
    // A contact that holds a name part: an address whole, a link or a handle whole.
    ['ulyana2012@yandex.ru, Ulyana.Berestova@Mail.ru, berestova (at) mail.ru, ульяна.б@почта.рф', '[Email], [Email], [Email], [Email]'],
    ['пишет @kozhemyakin_yar, страница https://vk.com/ulyanaberestova.', 'пишет [Ученик №3], страница [Ученик №1].'],
    // A link written without "http" or "www.".
    ['страница vk.com/dunya_shcheglova, канал t.me/berestova_u', 'страница [Ученик №5], канал [Ученик №1]'],
    // Contacts that name nobody of the profile are the contact rules' (sanitize.js).
    ['olga@mail.ru, https://vk.com/id12345, @school_news, vk.com/school3', 'olga@mail.ru, https://vk.com/id12345, @school_news, vk.com/school3'],
  ])('%s', (input, expected) => {
    expect(redactNames(m, input).text).toBe(expected);
  });
});

describe('a first name that is also an ordinary word', () => {
  const profiles = {
    child: buildPersonMatcher([
      { names: ['Вера Соколова'], marker: '[Ученик №1]' },
      { names: ['Мир Алиев'], marker: '[Ученик №2]' },
    ]),
    adult: buildPersonMatcher([{ names: ['Вера Петрова'], marker: '[Учитель №1]' }]),
    nobody: buildPersonMatcher([]),
  };
  it.each([
    // At a sentence's start, only where the text reads as the child's: a
    // verb agreeing with the name, a class, another form of the name.
    ['child', 'Вера пришла. Мир и дружба.', '[Ученик №1] пришла. Мир и дружба.'],
    [
      'child',
      'Мир сегодня опоздал. Вера, 5Б. Мир и дружба — тема недели; Миру скучно.',
      '[Ученик №2] сегодня опоздал. [Ученик №1], 5Б. [Ученик №2] и дружба — тема недели; [Ученик №2] скучно.',
    ],
    ['child', 'вера в себя, мир и дружба', 'вера в себя, мир и дружба'],
    ['adult', 'Вера пришла.', 'Вера пришла.'],
    ['nobody', 'Вера пришла. Мир и дружба. Любовь к чтению.', 'Вера пришла. Мир и дружба. Любовь к чтению.'],
  ])('%s: %s', (profile, input, expected) => {
    expect(redactNames(profiles[profile], input).text).toBe(expected);
  });
});

describe('people the profile does not know', () => {
  const nobody = buildPersonMatcher([]);
  it.each([
    // The dictionary's first names, surnames and patronymics.
    ['Иванов толкнул Петрова, а Сергеевна промолчала.', '[Имя №1] толкнул [Имя №2], а Сергеевна промолчала.'],
    ['С Айгуль и Ильдаром, потом Эльвире и Рустаму.', 'С [Имя №1] и [Имя №2], потом [Имя №3] и [Имя №4].'],
    // Names the dictionary lacks, and everyday forms with no name's root in them.
    ['Гульназ плачет, Ерлан и Нигора молчат; Вован, Диман и Никитос ушли.', '[Имя №1] плачет, [Имя №2] и [Имя №3] молчат; [Имя №4], [Имя №5] и [Имя №6] ушли.'],
    // A capitalised word after a kinship word, in any case form.
    ['мама Гульназ и с отчимом Рафаэлем, тётя Зульфия', 'мама [Имя №1] и с отчимом [Имя №2], тётя [Имя №3]'],
    ['Дед Мороз пришёл к бабушке Нурие', 'Дед [Имя №1] пришёл к бабушке [Имя №2]'],
    // One person, one marker: the same name again, a surname learned beside a first name.
    ['Петя толкнул Васю, потом Петя извинился.', '[Имя №1] толкнул [Имя №2], потом [Имя №1] извинился.'],
    ['Маша Кривицкая пришла. Кривицкой плохо.', '[Имя №1] пришла. [Имя №1] плохо.'],
    // At a sentence's start, a word the dictionary holds only as a first name;
    // one that is also an ordinary word stays (Лев и собачка).
    ['Гордей родился в 2011 году. Мирон, 11.06.2011, 6А. Тася плакала.', '[Имя №1] родился в 2011 году. [Имя №2], 11.06.2011, 6А. [Имя №3] плакала.'],
    ['Лев и собачка. Надежда на лучшее.', 'Лев и собачка. Надежда на лучшее.'],
    // A class letter before a stop is no initial of the name after it.
    ['Учится в 3В. Тимофей общителен.', 'Учится в 3В. [Имя №1] общителен.'],
    ['Нодар Гвасалия, Нино Церетели и Гиорги Джапаридзе пришли; История и География.', '[Имя №1], [Имя №2] и [Имя №3] пришли; История и География.'],
  ])('%s', (input, expected) => {
    expect(redactNames(nobody, input).text).toBe(expected);
  });
});

describe('what is plainly no person', () => {
  const nobody = buildPersonMatcher([]);
  it.each([
    ['Живёт на проспект Мира 12б, на каждом уроке скучает.', 'Живёт на [Адрес], на каждом уроке скучает.'],
    ['Школа на улице Гагарина, у площади Победы.', 'Школа на улице Гагарина, у площади Победы.'],
    ['Лицей имени Пушкина, школа им. А. С. Пушкина', 'Лицей имени Пушкина, школа им. А. С. Пушкина'],
    ['Лев Выготский, Жан Пиаже и Д. Б. Эльконин писали о развитии.', 'Лев Выготский, Жан Пиаже и Д. Б. Эльконин писали о развитии.'],
    ['По Выготскому и Леонтьеву; Макаренко и Сухомлинский.', 'По Выготскому и Леонтьеву; Макаренко и Сухомлинский.'],
    ['В басне Крылова, у Толстого и Чехова.', 'В басне Крылова, у Толстого и Чехова.'],
    ['Стрекоза из басни и Ворона.', 'Стрекоза из басни и Ворона.'],
    // A namesake is no author: a classmate's first name beside the surname.
    ['Маша Пушкина пришла.', '[Имя №1] пришла.'],
  ])('%s', (input, expected) => {
    expect(guarded(nobody, input)).toBe(expected);
  });

  // Theorists by first name and surname in any case, tests named after
  // people, quoted titles, literary heroes, the assistant: with nobody known
  // and with children named Лев, Надежда and Василиса.
  const namesakes = buildPersonMatcher([
    { names: ['Лев Сафонов'], marker: '[Ученик №1]' },
    { names: ['Надежда Крылова'], marker: '[Ученик №2]' },
    { names: ['Василиса Ким'], marker: '[Ученик №3]' },
    { names: ['Пчелинцева Софья'], marker: '[Ученик №4]' },
    { names: ['Трегубова Лариса'], source: 'lead' },
  ]);
  it.each([
    'Карла Роджерса читали; по Карлу Роджерсу; периодизация Даниила Эльконина; о Льве Выготском.',
    'Тест Векслера, тест Люшера, шкала Спилбергера — Ханина, таблицы Шульте.',
    'Роман Толстого «Война и мир». Сказка «Василиса Прекрасная». Фонд «Надежда» помог.',
    'Дети любят «Денискины рассказы» Драгунского; мультфильм «Маша и Медведь».',
    'Герой романа Лермонтова — Печорин; о Василисе Прекрасной и Иване Царевиче.',
    'Лев и собачка — рассказ Толстого. Надежда на лучшее помогает. Слава богу, всё прошло.',
    'ИИ помог составить план. Спросите ИИ; AI ответил.',
    // With the patronymic too, in any case.
    'Лев Семёнович Выготский писал о зоне ближайшего развития; читали Льва Семёновича Выготского и Алексея Николаевича Леонтьева.',
    'Софья Ковалевская — первая женщина-профессор. Соня Мармеладова и Лариса Огудалова — героини романа и пьесы.',
  ])('%s', (input) => {
    expect(guarded(nobody, input)).toBe(input);
    expect(guarded(namesakes, input)).toBe(input);
  });

  it('masks a namesake child where the text reads as that child', () => {
    expect(guarded(namesakes, 'Лев пришёл. Надежда плакала. Василиса, 4Б.')).toBe('[Ученик №1] пришёл. [Ученик №2] плакала. [Ученик №3], 4Б.');
  });

  it('masks an author whom the profile holds', () => {
    const m = buildPersonMatcher([{ names: ['Пушкин Илья'], marker: '[Ученик №1]' }]);
    expect(guarded(m, 'Пушкин опоздал, Пушкину плохо')).toBe('[Ученик №1] опоздал, [Ученик №1] плохо');
  });
});

describe('birth dates', () => {
  const m = buildPersonMatcher([
    { names: ['Аня'], birthDates: ['29.02.2012'] },
    { names: ['Оля'], birthDates: ['5 марта 2013 г.'] },
    { names: ['Юля'], birthDates: ['2011-07-01'] },
  ]);
  it.each([
    // A stored date in any form, found in every written form.
    ['29.02.2012, 2012-02-29, 29/02/2012, 29 февраля 2012 г.', '[Дата рождения], [Дата рождения], [Дата рождения], [Дата рождения]'],
    ['5.3.2013, 05.03.2013, 05.03.13, 2013-03-05, 5 марта 2013 года', '[Дата рождения], [Дата рождения], [Дата рождения], [Дата рождения], [Дата рождения]'],
    ['01.07.2011 и 1.7.11', '[Дата рождения] и [Дата рождения]'],
    // Anyone's full date beside the words of a birth date.
    [
      '12.04.2014 г. р.; 12.04.2014 г.р.; родился 3 мая 2010 г.; родилась в Казани 01.02.2012; дата рождения: 2015-06-07; д. р. 08.09.2010; 9 октября 2011 года рождения',
      '[Дата рождения] г. р.; [Дата рождения] г.р.; родился [Дата рождения]; родилась в Казани [Дата рождения]; дата рождения: [Дата рождения]; д. р. [Дата рождения]; [Дата рождения] года рождения',
    ],
    // Other dates stay: a meeting, a year alone, an impossible day.
    ['Встреча 12.03.2024, родился в 2013 году, 31.02.2012', 'Встреча 12.03.2024, родился в 2013 году, 31.02.2012'],
  ])('%s', (input, expected) => {
    expect(guarded(m, input)).toBe(expected);
  });

  it('leaves an unknown date beside the words alone in stored notes', () => {
    expect(redactNames(m, 'родилась 12.04.2014').text).toBe('родилась 12.04.2014');
  });
});

describe('markers tell people apart', () => {
  it('numbers people of one role beside a marker the text already holds, and keeps each person on one marker', () => {
    const m = buildPersonMatcher([
      { key: 'reg', names: ['Соколов Кирилл'], marker: '[Ученик №1]' },
      { key: 'other', names: ['Горбунов Тимофей'], marker: '[Ученик №1]' },
      { key: 'mother', names: ['Соколова Анна'], marker: '[Имя]' },
    ]);
    expect(redactNames(m, '[Ученик №1] дружит с Кириллом; Кирилл и Тимофей; Анна Соколова и Петя').text).toBe(
      '[Ученик №1] дружит с [Ученик №2]; [Ученик №2] и [Ученик №3]; [Имя №1] и [Имя №2]',
    );
    // A surname shared by known people, alone; with a first name none of them has.
    expect(redactNames(m, 'Соколовы пришли').text).toBe('[Фамилия] пришли');
    expect(redactNames(m, 'отец, Игорь Петрович Соколов, и Кирилл Соколов').text).toBe('отец, [Имя №1], и [Ученик №1]');
    // The texts of one request share their numbers.
    const numbering = createNumbering(['[Имя №1] звонила', 'Петя и Кирилл']);
    expect(redactNames(m, 'Петя и Кирилл', { numbering }).text).toBe('[Имя №2] и [Ученик №1]');
  });

  it('keeps a case participant on their own marker where the notes are its own', () => {
    const m = buildPersonMatcher([{ names: ['Кирилл'], marker: '[Ученик №1]' }]);
    expect(redactNames(m, '[Ученик №1]: Кирилл и Петя', { keepOwnMarkers: true }).text).toBe('[Ученик №1]: [Ученик №1] и [Имя №1]');
  });
});

describe('people learned one at a time', () => {
  it('adds, replaces and removes a person by key, leaving everyone else as they were', () => {
    const m = createPersonMatcher();
    // Surnames the dictionary does not hold, so that only the profile makes them names.
    addPerson(m, 'a', { names: ['Остап Зюзяк'], marker: '[Ученик №1]', birthDates: ['2012-01-02'] });
    addPerson(m, 'b', { names: ['Остап Пыхтун'], marker: '[Ученик №2]' });
    expect(redactNames(m, 'Зюзяк и Пыхтун, 02.01.2012').text).toBe('[Ученик №1] и [Ученик №2], [Дата рождения]');
    expect(redactNames(m, 'Остап').text).toBe('[Имя]');
    addPerson(m, 'a', { names: ['Остап Кырдык'], marker: '[Ученик №1]' });
    expect(redactNames(m, 'Зюзяк, Кырдык, Остап, 02.01.2012').text).toBe('Зюзяк, [Ученик №1], [Имя], 02.01.2012');
    removePerson(m, 'a');
    expect(redactNames(m, 'Кырдык и Остап').text).toBe('Кырдык и [Ученик №2]');
    removePerson(m, 'b');
    expect(m.parts.size).toBe(0);
    expect(m.forms.size + m.capitalForms.size + m.stems.size).toBe(0);
  });
});
