import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { emptyRegistryProfile } from '../../common/cases/model/registry.js';
import { REGISTRY_CARD_LABELS } from '../list/cardLabels.js';
import {
  CSV_ERRORS,
  buildRegistryCsv,
  csvHeaderField,
  detectCsvDelimiter,
  escapeCsvFormula,
  decodeCsvBytes,
  impossibleDateLines,
  importNotice,
  importSkippedLines,
  mapCsvHeader,
  parseCsvAge,
  parseCsvGender,
  parseRegistryCsv,
  readRegistryCsv,
  registryCsvColumns,
  registryCsvFileName,
  registryCsvHeaderAliases,
  splitCsvLine,
} from './registryCsv.js';

const subject = (fields) => ({ case_id: fields.full_name, profile: { ...emptyRegistryProfile(), ...fields } });
const both = (ru) => ru;

describe('registry CSV round trip', () => {
  it('reads back every field it writes, gender "other", empty cells and notes on several lines included', () => {
    const people = [
      subject({
        full_name: 'Соколова Анна',
        gender: 'female',
        age_years: 12,
        grade_class: '7А',
        birth_date: '2014-03-01',
        phone: '+7 900 000-00-00',
        email: 'a@example.ru',
        address: 'Казань, ул. Мира, 1',
        contact_person: 'Соколова Ирина',
        notes: 'Первая строка\nвторая; "цитата", запятая',
      }),
      subject({ full_name: 'Ким Алекс', gender: 'other', age_years: null, notes: 'только заметка' }),
      subject({ full_name: 'Орлов Пётр', gender: 'male', phone: '', email: '', address: 'Москва', notes: '=HYPERLINK("http://x")' }),
      subject({ full_name: 'Нуль Возраст', gender: 'unknown', age_years: 0, contact_person: '@мама', grade_class: '-1', phone: '+7(916)123-45-67' }),
    ];
    const csv = buildRegistryCsv(people);
    const back = parseRegistryCsv(`\uFEFF${csv}`);
    expect(back.errors).toEqual([]);
    expect(back.skippedEmpty).toBe(0);
    expect(back.profiles).toEqual(people.map((p) => p.profile));
  });

  it('writes a quoted header of ten columns and one CR LF line per entry, none after the last', () => {
    const csv = buildRegistryCsv([subject({ full_name: 'A' }), subject({ full_name: 'B' }), subject({ full_name: 'C' })]);
    const lines = csv.split('\r\n');
    expect(lines).toHaveLength(4);
    expect(lines[0]).toBe(registryCsvColumns.map((h) => `"${h}"`).join(','));
    expect(csv.endsWith('\r\n')).toBe(false);
    expect(
      buildRegistryCsv([subject({ full_name: 'Ж', gender: 'other' })])
        .split('\r\n')[1]
        .split(',')
        .slice(0, 2),
    ).toEqual(['"Ж"', '"Другое"']);
  });
});

describe('formula escaping on export', () => {
  it.each([
    ['=SUM(A1:A3)', "'=SUM(A1:A3)"],
    ['+cmd|calc', "'+cmd|calc"],
    ['-2+3+cmd|calc', "'-2+3+cmd|calc"],
    ['@SUM(1)', "'@SUM(1)"],
    ["'=already", "''=already"],
    ['+7 900 000-00-00', '+7 900 000-00-00'],
    ['+7 (916) 123-45-67', '+7 (916) 123-45-67'],
    ['-5', '-5'],
    ['\tотступ', "'\tотступ"],
    ['\r\nс новой строки', "'\r\nс новой строки"],
    ['\t+7 900', "'\t+7 900"],
    ["'\tуже", "''\tуже"],
    ['Иванов', 'Иванов'],
    ['a=b', 'a=b'],
  ])('%j is written as %j', (value, written) => expect(escapeCsvFormula(value)).toBe(written));
});

describe('cells that begin with a tab or a carriage return', () => {
  it('come back into the same fields, blanks first', () => {
    const people = [
      subject({ full_name: 'Тест Табов', notes: '\tс отступом', address: '\r\nвторая строка', contact_person: "'\tапостроф", phone: '\t+7 900' }),
    ];
    const back = parseRegistryCsv(`\uFEFF${buildRegistryCsv(people)}`);
    expect(back.errors).toEqual([]);
    expect(back.profiles).toEqual(people.map((p) => p.profile));
  });
});

describe('quoted cells', () => {
  it('keep their line breaks and the file lines of the rows after them', () => {
    const r = parseRegistryCsv('\n\nФИО;Заметки\n"Иванов";"раз\nдва\n""три"""\n;пусто\nПетров;x');
    expect(r.errors).toEqual([]);
    expect(r.profiles.map((p) => [p.full_name, p.notes])).toEqual([
      ['Иванов', 'раз\nдва\n"три"'],
      ['Петров', 'x'],
    ]);
    expect(r.lines).toEqual([4, 8]);
    expect(r.emptyLines).toEqual([7]);
  });

  // N is the file line on which the open cell began.
  it.each([
    ['ФИО;Заметки\nИванов;"не закрыта\nПетров;x\nСидоров;y', 2],
    ['\uFEFF\r\nФИО;Заметки\r\nИванов;"раз\r\nдва"\r\nПетров;"ещё', 5],
    ['"ФИО;Заметки\nИванов;x', 1],
    ['ФИО;Заметки\nИванов;"""цитата"" без конца', 2],
  ])('a quote never closed stops the import: %j', (file, line) => {
    expect(parseRegistryCsv(file)).toMatchObject({ profiles: [], errors: [`Строка ${line}: кавычка не закрыта — проверьте файл.`] });
  });

  it('read a cell of ten megabytes whole', () => {
    const big = 'а'.repeat(5_000_000) + '\n' + '"'.repeat(2) + 'b'.repeat(5_000_000);
    const r = parseRegistryCsv(`ФИО,Заметки\nИванов,"${big}"\nПетров,`);
    expect(r.profiles.map((p) => p.notes.length)).toEqual([10_000_002, 0]);
    expect(r.profiles[0].notes.slice(5_000_000, 5_000_003)).toBe('\n"b');
  });
});

describe('reading spreadsheet files', () => {
  it.each([
    ['ФИО;Телефон,x', ';'],
    ['ФИО\tТелефон;x', '\t'],
    ['ФИО,Телефон', ','],
    ['ФИО', ','],
    ['"a;b",c', ','],
  ])('header %j is read with %j', (line, d) => expect(detectCsvDelimiter(line)).toBe(d));

  it.each([
    ['"x""y"', ',', ['x"y']],
    ['a, b ,', ',', ['a', 'b', '']],
    ['"Иванов, Иван";"+7 1"', ';', ['Иванов, Иван', '+7 1']],
    [',,c', ',', ['', '', 'c']],
  ])('line %j splits into %j', (line, d, cells) => expect(splitCsvLine(line, d)).toEqual(cells));

  it('maps headers by whole normalised text, the last matching column winning', () => {
    expect(mapCsvHeader(['  Ф.И.О. ', 'E-mail', 'Full   Name', 'Фамилия', 'тел'])).toEqual({ full_name: 2, email: 1, phone: 4 });
  });

  it.each([
    ['Законный представитель', 'contact_person'],
    ['Legal Representative', 'contact_person'],
    ['Контактное лицо', 'contact_person'],
    ['Contact  Person', 'contact_person'],
    ['Возраст (лет)', 'age_years'],
    ['Age (years)', 'age_years'],
    ['Класс / группа', 'grade_class'],
    ['Class / Group', 'grade_class'],
    ['Date of Birth', 'birth_date'],
    ['Gender', 'gender'],
    ['Фамилия', null],
  ])('takes the card label %j as the header of %j', (header, field) => expect(csvHeaderField(header)).toBe(field));

  it('gives every alias and every label of the card to its own field only', () => {
    for (const [field, labels] of Object.entries(REGISTRY_CARD_LABELS)) {
      for (const text of [...registryCsvHeaderAliases[field], ...labels.flatMap((l) => [l.ru, l.en])]) {
        expect([text, csvHeaderField(text)]).toEqual([text, field]);
      }
    }
  });

  it('fills the fields of a class list headed with the card labels', () => {
    const r = parseRegistryCsv('ФИО;Класс / группа;Дата рождения;Законный представитель\nИванов Максим;4Б;03.04.2016;Иванова Ольга');
    expect(r.profiles).toEqual([
      { ...emptyRegistryProfile(), full_name: 'Иванов Максим', grade_class: '4Б', birth_date: '2016-04-03', contact_person: 'Иванова Ольга' },
    ]);
    expect(r.unreadColumns).toEqual([]);
  });

  it('names every column it does not read, and no empty column it could not have read', () => {
    const r = parseRegistryCsv('ФИО;Фамилия;Телефон;;Телефон;Отчество;\nИванов;И;+7 1;x;+7 2;;;\nПетров;;;;;;;;z');
    expect(r.profiles.map((p) => p.phone)).toEqual(['+7 2', '']);
    expect(r.unreadColumns).toEqual([
      { column: 2, header: 'Фамилия', why: 'unknown' },
      { column: 3, header: 'Телефон', why: 'repeated', readColumn: 5 },
      { column: 4, header: '', why: 'no_header' },
      { column: 6, header: 'Отчество', why: 'unknown' },
      { column: 9, header: '', why: 'no_header' },
    ]);
    expect(importNotice({ created: 2, skipped: 0 }, 0, both, r.unreadColumns)).toBe(
      'Добавлено: 2. Не прочитаны колонки: «Фамилия», «Телефон» (колонка 3: повтор, прочитана колонка 5), колонка 4 без заголовка, «Отчество», колонка 9 без заголовка.',
    );
    expect(importNotice({ created: 1, skipped: 0 }, 0, both, r.unreadColumns.slice(0, 1))).toBe('Добавлено: 1. Не прочитана колонка: «Фамилия».');
  });

  it.each([
    ['03.04.2016', '2016-04-03'],
    ['3.4.2016', '2016-04-03'],
    ['2016-04-03', '2016-04-03'],
    ['29.02.2016', '2016-02-29'],
    ['29.02.2015', '29.02.2015'],
    ['31.04.2016', '31.04.2016'],
    ['03/04/2016', '03/04/2016'],
    ['03.04.16', '03.04.16'],
    ['2016-4-3', '2016-4-3'],
    ['весна 2016', 'весна 2016'],
    ['', ''],
  ])('stores the birth date %j as %j', (cell, stored) => {
    expect(parseRegistryCsv(`ФИО,Дата рождения\nИванов,${cell}`).profiles[0].birth_date).toBe(stored);
  });

  it('keeps the columns after empty cells in their places', () => {
    const r = parseRegistryCsv('Клиент;Пол;Возраст;Телефон;Заметки\nИванов;;;+7 1;n\nПетров;ж;;;');
    expect(r.profiles.map((p) => [p.full_name, p.gender, p.age_years, p.phone, p.notes])).toEqual([
      ['Иванов', 'unknown', null, '+7 1', 'n'],
      ['Петров', 'female', null, '', ''],
    ]);
  });

  it.each([
    ['12', 12],
    ['12 лет', 12],
    ['7.5', 7],
    ['abc', null],
    ['-1', null],
    ['', null],
  ])('age %j reads as %j', (cell, age) => expect(parseCsvAge(cell)).toBe(age));

  it.each([
    ['Ж', 'female'],
    ['girl', 'female'],
    ['M', 'male'],
    ['другое', 'other'],
    ['x', 'unknown'],
    ['', 'unknown'],
  ])('gender %j reads as %j', (cell, g) => expect(parseCsvGender(cell)).toBe(g));

  it.each([
    ['\uFEFF  \n', [CSV_ERRORS.empty]],
    ['Фамилия;Телефон\nИванов;1', [CSV_ERRORS.noNameColumn]],
    ['ФИО;Телефон\n;1\n  ;2', [CSV_ERRORS.allNameless]],
    ['ФИО;Телефон', []],
  ])('refuses %j with %j', (file, errors) => {
    const r = parseRegistryCsv(file);
    expect(r.errors).toEqual(errors);
    if (errors.length) expect(r.profiles).toEqual([]);
  });

  it('counts rows without a name and ignores blank lines', () => {
    const r = parseRegistryCsv('ФИО,Телефон\r\n\r\nИванов,1\r\n,2\r\n   \r\nИванов,1');
    expect(r.profiles.map((p) => p.full_name)).toEqual(['Иванов', 'Иванов']);
    expect(r.skippedEmpty).toBe(1);
  });

  it('a stray quote inside a cell does not swallow the following rows', () => {
    const r = parseRegistryCsv('ФИО;Заметки\nШкола "Радуга;x\nПетров;y');
    expect(r.profiles.map((p) => p.full_name)).toEqual(['Школа Радуга;x', 'Петров']);
  });
});

// The class list saved by Russian Excel as a plain CSV (Windows-1251) and
// the UTF-8 text it was made from (tests/fixtures/make-class-list-7a.sh).
const fixture = (name) => new Uint8Array(readFileSync(new URL(`../../../tests/fixtures/${name}`, import.meta.url)));
const utf8 = (text) => new TextEncoder().encode(text);
const utf16le = (text) => new Uint8Array([0xff, 0xfe, ...[...text].flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8])]);
const CLASS_LIST = [
  ['Абрамова Полина Игоревна', '2013-05-12', 'female'],
  ['Быков Ярослав Олегович', '31.02.2013', 'male'],
  ['Ёлкина Мария Сергеевна', '2013-13-01', 'female'],
  ['Щукин Эдуард Львович', '29.02.2013', 'male'],
  ['Юдина Дарья «Даша» Петровна', '2012-09-01', 'female'],
];

describe('files in the encodings people have', () => {
  it.each([
    ['Windows-1251, as Russian Excel saves a plain CSV', fixture('class-list-7a.cp1251.csv'), 'windows-1251'],
    ['UTF-8 without a byte-order mark', fixture('class-list-7a.utf8.csv'), 'utf-8'],
    ['UTF-8 with a byte-order mark', new Uint8Array([0xef, 0xbb, 0xbf, ...fixture('class-list-7a.utf8.csv')]), 'utf-8'],
  ])('reads the class list in %s', (_, bytes, encoding) => {
    const r = readRegistryCsv(bytes);
    expect([r.errors, r.encoding]).toEqual([[], encoding]);
    expect(r.profiles.map((p) => [p.full_name, p.birth_date, p.gender])).toEqual(CLASS_LIST);
    expect(r.profiles[0].phone).toBe('+7 900 000-00-11');
  });

  it.each([
    [
      'a Windows-1251 file headed "Фамилия" only',
      new Uint8Array([0xd4, 0xe0, 0xec, 0xe8, 0xeb, 0xe8, 0xff, 0x0a, 0xc8, 0xe2, 0xe0, 0xed, 0xee, 0xe2]),
      CSV_ERRORS.noNameColumn,
    ],
    ['a UTF-16 file', utf16le('ФИО\nИванов'), CSV_ERRORS.unknownEncoding],
    ['bytes of no text', new Uint8Array([0x81, 0x00, 0x02, 0x0a, 0x03]), CSV_ERRORS.unknownEncoding],
  ])('blames a missing column only on a header it could read: %s', (_, bytes, error) => {
    expect(readRegistryCsv(bytes).errors).toEqual([error]);
  });

  it('takes a UTF-8 mark before bytes that are no UTF-8 as UTF-8', () => {
    expect(decodeCsvBytes(new Uint8Array([0xef, 0xbb, 0xbf, 0x41, 0xff]))).toMatchObject({ encoding: 'utf-8', known: true });
    expect(decodeCsvBytes(utf8('ФИО')).text).toBe('ФИО');
  });
});

describe('birth dates the calendar does not have', () => {
  it('are stored as written and named by line and name, calendar days and other texts not', () => {
    const r = parseRegistryCsv(
      [
        'ФИО;Дата рождения',
        'Быков Ярослав;31.02.2018',
        'Ёлкина Мария;2015-13-01',
        'Щукин Эдуард;29.02.2019',
        'Юдина Дарья;29.02.2016',
        'Орлов Пётр;весна 2016',
        'Ким Алекс;',
      ].join('\n'),
    );
    expect(r.profiles.map((p) => p.birth_date)).toEqual(['31.02.2018', '2015-13-01', '29.02.2019', '2016-02-29', 'весна 2016', '']);
    expect(impossibleDateLines(r.impossibleDates, both)).toEqual([
      'Строка 2: «Быков Ярослав» — даты рождения «31.02.2018» нет в календаре, она сохранена так, как записана в файле.',
      'Строка 3: «Ёлкина Мария» — даты рождения «2015-13-01» нет в календаре, она сохранена так, как записана в файле.',
      'Строка 4: «Щукин Эдуард» — даты рождения «29.02.2019» нет в календаре, она сохранена так, как записана в файле.',
    ]);
  });
});

describe('file name and notice', () => {
  it('names the file by the local date', () => {
    expect(registryCsvFileName(new Date(2026, 0, 5, 23, 59))).toBe('reestr-export-2026-01-05.csv');
  });
  it.each([
    [{ created: 3, skipped: 0 }, 0, 'Добавлено: 3.'],
    [{ created: 0, skipped: 2 }, 1, 'Добавлено: 0, пропущено дубликатов: 2, пустых строк: 1.'],
  ])('notice of %j', (result, empty, notice) => expect(importNotice(result, empty, both)).toBe(notice));
  it('lists every row left out with its reason, in file order', () => {
    const skipped = [
      { line: 9, full_name: 'Кузнецов Дмитрий', reason: 'birth_date' },
      { line: 3, full_name: 'Орлова Вера', reason: 'grade_class' },
      { line: 12, full_name: 'Ким', reason: 'nothing_else' },
    ];
    expect(importSkippedLines(skipped, [5], both)).toEqual([
      'Строка 3: «Орлова Вера» — уже есть в реестре в том же классе или группе.',
      'Строка 5: нет ФИО.',
      'Строка 9: «Кузнецов Дмитрий» — уже есть в реестре с той же датой рождения.',
      'Строка 12: «Ким» — уже есть в реестре, и ни дата рождения, ни класс их не различают.',
    ]);
  });
});
