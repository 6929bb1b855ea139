// The registry's spreadsheet exchange: a CSV writer whose files Excel opens
// directly, and a reader for the client lists other programs write, whatever
// their delimiter and header wording. Pure functions; the screen reads the
// file and creates the people.
import { importedBirthDate, isImpossibleBirthDate } from './birthDates.js';
import { emptyRegistryProfile } from '../../common/cases/model/registry.js';
import { localDate } from '../../common/localDate.js';
import { registryCardLabelTexts } from '../list/cardLabels.js';

const FIELDS = ['full_name', 'gender', 'age_years', 'grade_class', 'birth_date', 'phone', 'email', 'address', 'contact_person', 'notes'];

// Export headers, Russian in both editions.
export const registryCsvColumns = Object.freeze([
  'ФИО',
  'Пол',
  'Возраст',
  'Класс или группа',
  'Дата рождения',
  'Телефон',
  'Email',
  'Адрес',
  'Контактное лицо',
  'Заметки',
]);

// Header texts accepted on import, per field (compared after normalizeCsvHeader).
export const registryCsvHeaderAliases = Object.freeze({
  full_name: ['фио', 'fio', 'full_name', 'fullname', 'name', 'имя', 'клиент', 'client', 'full name', 'ф.и.о.'],
  gender: ['пол', 'gender', 'sex'],
  age_years: ['возраст', 'age', 'age_years', 'лет'],
  grade_class: ['класс', 'группа', 'класс или группа', 'grade', 'grade_class', 'class'],
  birth_date: ['дата рождения', 'birth_date', 'birthdate', 'dob', 'д.р.'],
  phone: ['телефон', 'phone', 'mobile', 'тел'],
  email: ['email', 'e-mail', 'почта', 'mail'],
  address: ['адрес', 'address'],
  contact_person: ['контактное лицо', 'contact_person', 'родитель', 'представитель', 'contact'],
  notes: ['заметки', 'notes', 'comment', 'комментарий', 'примечание'],
});

const GENDER_WORDS = Object.freeze({ male: 'Мужской', female: 'Женский', other: 'Другое' });

const GENDER_READ = new Map([
  ...['м', 'муж', 'мужской', 'male', 'm', 'boy'].map((w) => [w, 'male']),
  ...['ж', 'жен', 'женский', 'female', 'f', 'girl'].map((w) => [w, 'female']),
  ...['другое', 'other'].map((w) => [w, 'other']),
]);

export const CSV_ERRORS = Object.freeze({
  empty: 'Файл пустой.',
  unclosedQuote: (line) => `Строка ${line}: кавычка не закрыта — проверьте файл.`,
  noLines: 'Нет строк для импорта.',
  noNameColumn: 'Не найдена колонка «ФИО». Первая строка должна содержать заголовки (ФИО, Телефон, Email…).',
  allNameless: 'Все строки без ФИО — импортировать нечего.',
  unknownEncoding:
    'Файл не удалось прочитать: он не в кодировке UTF-8 и не в Windows-1251. Сохраните его в Excel как «CSV UTF-8 (разделитель — запятая)» и импортируйте снова.',
});

// The text of a CSV file's bytes: UTF-8 when it starts with the UTF-8
// byte-order mark or is valid UTF-8 throughout; otherwise Windows-1251, the
// code page Russian Excel writes a plain "CSV (разделители — запятые)" in.
// `known` is false when the bytes are plainly neither (a UTF-16 mark, zero
// bytes, or control characters that no text in Windows-1251 holds), so a
// header that reads as nothing is not blamed on a missing column.
export function decodeCsvBytes(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes ?? []);
  if (b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf) return { text: new TextDecoder('utf-8').decode(b), encoding: 'utf-8', known: true };
  if ((b[0] === 0xff && b[1] === 0xfe) || (b[0] === 0xfe && b[1] === 0xff)) {
    return { text: new TextDecoder('windows-1251').decode(b), encoding: 'windows-1251', known: false };
  }
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(b), encoding: 'utf-8', known: true };
  } catch {
    const decoded = new TextDecoder('windows-1251').decode(b);
    // eslint-disable-next-line no-control-regex
    return { text: decoded, encoding: 'windows-1251', known: !/[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f\u0098]/.test(decoded) };
  }
}

const text = (v) => (v === null || v === undefined ? '' : String(v));

// Tab, ";" or "," by their counts outside quotes in the header line; ties go
// tab, then semicolon, then comma.
export function detectCsvDelimiter(line) {
  let inside = false;
  let commas = 0;
  let semis = 0;
  let tabs = 0;
  for (const ch of text(line)) {
    if (ch === '"') inside = !inside;
    else if (!inside && ch === ',') commas += 1;
    else if (!inside && ch === ';') semis += 1;
    else if (!inside && ch === '\t') tabs += 1;
  }
  if (tabs > 0 && tabs >= semis && tabs >= commas) return '\t';
  if (semis > 0 && semis >= commas) return ';';
  return ',';
}

// Plain runs between quotes and delimiters are taken as slices, and inside
// quotes the walk jumps to the next quote, so a cell of megabytes is read in
// one pass.
export function splitCsvLine(line, delimiter) {
  const s = text(line);
  const cells = [];
  let parts = [];
  let from = 0;
  let inside = false;
  for (let i = 0; i < s.length; i += 1) {
    if (inside) {
      const q = s.indexOf('"', i);
      if (q < 0) break;
      i = q;
    }
    const ch = s[i];
    if (ch === '"') {
      parts.push(s.slice(from, i));
      if (inside && s[i + 1] === '"') {
        parts.push('"');
        i += 1;
      } else {
        inside = !inside;
      }
      from = i + 1;
    } else if (ch === delimiter) {
      parts.push(s.slice(from, i));
      cells.push(parts.join('').trim());
      parts = [];
      from = i + 1;
    }
  }
  parts.push(s.slice(from));
  cells.push(parts.join('').trim());
  return cells;
}

// The file cut into records at line breaks, each with the number of the
// file line it starts on (the first line is 1). A line break inside a quoted
// cell (one whose quote opened the cell, as this writer and spreadsheets
// write notes with several lines) stays in the cell; a stray quote in the
// middle of a cell never swallows the lines after it. `unclosedLine` is the
// line of a quoted cell still open at the end of the text (null when none).
export function scanCsvRecords(source, delimiter) {
  const s = text(source);
  const records = [];
  let start = 0;
  let startLine = 1;
  let line = 1;
  let cellStart = true;
  const push = (end) => records.push({ text: s.slice(start, end > start && s[end - 1] === '\r' ? end - 1 : end), line: startLine });
  for (let i = 0; i < s.length; i += 1) {
    const ch = s[i];
    if (ch === '"' && cellStart) {
      // A quoted cell: to its closing quote (a doubled quote is one quote of
      // the text), counting the line breaks it holds.
      const openedLine = line;
      let j = i + 1;
      for (;;) {
        const q = s.indexOf('"', j);
        const stop = q < 0 ? s.length : q;
        for (let n = s.indexOf('\n', j); n >= 0 && n < stop; n = s.indexOf('\n', n + 1)) line += 1;
        if (q < 0) {
          push(s.length);
          return { records, unclosedLine: openedLine };
        }
        if (s[q + 1] === '"') {
          j = q + 2;
          continue;
        }
        i = q;
        break;
      }
      cellStart = false;
    } else if (ch === '\n') {
      push(i);
      line += 1;
      start = i + 1;
      startLine = line;
      cellStart = true;
    } else if (ch === delimiter) {
      cellStart = true;
    } else if (!(cellStart && (ch === ' ' || ch === '\t'))) {
      cellStart = false;
    }
  }
  push(s.length);
  return { records, unclosedLine: null };
}

export function normalizeCsvHeader(cell) {
  return text(cell)
    .replace(/^\uFEFF/, '')
    .trim()
    .toLowerCase()
    .replace(/\s+/g, ' ');
}

// Normalised header -> field: the aliases, then the card's own labels (a
// label that is also an alias of its field changes nothing). Made on first use.
let headerFields = null;
function csvHeaderFields() {
  if (headerFields) return headerFields;
  headerFields = new Map();
  for (const f of FIELDS) {
    for (const h of [...registryCsvHeaderAliases[f], ...registryCardLabelTexts(f)].map(normalizeCsvHeader)) {
      if (!headerFields.has(h)) headerFields.set(h, f);
    }
  }
  return headerFields;
}

export function csvHeaderField(cell) {
  const h = normalizeCsvHeader(cell);
  return h === '' ? null : (csvHeaderFields().get(h) ?? null);
}

// field -> column index; the last matching column wins.
export function mapCsvHeader(cells) {
  const map = {};
  (cells ?? []).forEach((cell, index) => {
    const field = csvHeaderField(cell);
    if (field) map[field] = index;
  });
  return map;
}

export const UNREAD_COLUMN = Object.freeze({ unknown: 'unknown', repeated: 'repeated', noHeader: 'no_header' });

// The columns the import does not read, in file order, each {column
// (counted from 1), header (as written, trimmed), why (UNREAD_COLUMN), and
// for a repeated field the column that is read}: a header that names no
// field, a column whose field a later column took, and a column without a
// header (or past the header's end) whose rows hold something (`filled`:
// the indexes of such cells).
export function unreadCsvColumns(headerCells, columns, filled = new Set()) {
  const cells = headerCells ?? [];
  const out = [];
  const width = Math.max(cells.length, ...[...filled].map((i) => i + 1));
  for (let index = 0; index < width; index += 1) {
    const header = text(cells[index])
      .replace(/^\uFEFF/, '')
      .trim();
    const field = csvHeaderField(header);
    if (field !== null) {
      if (columns[field] !== index) out.push({ column: index + 1, header, why: UNREAD_COLUMN.repeated, readColumn: columns[field] + 1 });
    } else if (header !== '') {
      out.push({ column: index + 1, header, why: UNREAD_COLUMN.unknown });
    } else if (filled.has(index)) {
      out.push({ column: index + 1, header, why: UNREAD_COLUMN.noHeader });
    }
  }
  return out;
}

export function parseCsvGender(value) {
  return GENDER_READ.get(text(value).trim().toLowerCase()) ?? 'unknown';
}

export function parseCsvAge(value) {
  const m = text(value)
    .trim()
    .match(/^[+-]?\d+/);
  if (!m) return null;
  const n = Number.parseInt(m[0], 10);
  return n < 0 ? null : n;
}

// The first characters after which the export writes an apostrophe: what a
// spreadsheet would run as a formula, and the tab and carriage return that it
// and this reader (which trims cells) would drop.
const ESCAPED_START = /^'*[=+\-@\t\r]/;
const BLANK_START = /^'*[\t\r]/;

// A cell written with a leading apostrophe by the export reads back as the
// value itself.
function unescapeFormula(cell) {
  return cell.startsWith("'") && ESCAPED_START.test(cell) ? cell.slice(1) : cell;
}

export function csvRowToProfile(cells, columns) {
  const p = emptyRegistryProfile();
  const cellOf = (f) => (columns[f] === undefined ? '' : unescapeFormula(text(cells?.[columns[f]]).trim()));
  for (const f of FIELDS) {
    if (f === 'gender') p.gender = parseCsvGender(cellOf(f));
    else if (f === 'age_years') p.age_years = parseCsvAge(cellOf(f));
    else if (f === 'birth_date') p.birth_date = importedBirthDate(cellOf(f));
    else p[f] = cellOf(f);
  }
  return p;
}

const failed = (message) => ({ profiles: [], lines: [], skippedEmpty: 0, emptyLines: [], unreadColumns: [], impossibleDates: [], errors: [message] });

// `lines` gives the file line of each profile's row, `emptyLines` those of
// the rows without a name, so the import can say which rows it left out;
// `unreadColumns` the columns it did not read (unreadCsvColumns);
// `impossibleDates` {line, full_name, written} of each row whose birth date
// is written as a full date the calendar does not have (stored as written).
// `encodingKnown` false: the text was decoded from bytes of no encoding
// decodeCsvBytes knows, and a header without a name column says so.
export function parseRegistryCsv(source, { encodingKnown = true } = {}) {
  const body = text(source).replace(/^\uFEFF/, '');
  if (body.trim() === '') return failed(CSV_ERRORS.empty);
  const firstLine = body.trimStart().split(/\r?\n/, 1)[0];
  const delimiter = detectCsvDelimiter(firstLine);
  const { records, unclosedLine } = scanCsvRecords(body, delimiter);
  if (unclosedLine !== null) return failed(CSV_ERRORS.unclosedQuote(unclosedLine));
  const rows = records.filter((r) => r.text.trim() !== '');
  if (rows.length === 0) return failed(CSV_ERRORS.noLines);
  const header = splitCsvLine(rows[0].text, delimiter);
  const columns = mapCsvHeader(header);
  if (columns.full_name === undefined) return failed(encodingKnown ? CSV_ERRORS.noNameColumn : CSV_ERRORS.unknownEncoding);
  const read = new Set(Object.values(columns));
  const filled = new Set();
  const profiles = [];
  const lines = [];
  const emptyLines = [];
  const impossibleDates = [];
  for (const row of rows.slice(1)) {
    const cells = splitCsvLine(row.text, delimiter);
    cells.forEach((cell, index) => {
      if (cell !== '' && !read.has(index)) filled.add(index);
    });
    const profile = csvRowToProfile(cells, columns);
    if (profile.full_name.trim() === '') {
      emptyLines.push(row.line);
    } else {
      profiles.push(profile);
      lines.push(row.line);
      if (isImpossibleBirthDate(profile.birth_date)) impossibleDates.push({ line: row.line, full_name: profile.full_name, written: profile.birth_date });
    }
  }
  const errors = profiles.length === 0 && emptyLines.length > 0 ? [CSV_ERRORS.allNameless] : [];
  const unreadColumns = unreadCsvColumns(header, columns, filled);
  return { profiles, lines, skippedEmpty: emptyLines.length, emptyLines, unreadColumns, impossibleDates, errors };
}

// A chosen file's bytes read as decodeCsvBytes reads them, then parsed;
// `encoding` names the code page the text was read in.
export function readRegistryCsv(bytes) {
  const { text: source, encoding, known } = decodeCsvBytes(bytes);
  return { ...parseRegistryCsv(source, { encodingKnown: known }), encoding };
}

// A value a spreadsheet would run as a formula gets a leading apostrophe. A
// phone number such as "+7 900 000-00-00" (digits, blanks, brackets, dots and
// dashes only) can run nothing and is written as it is.
const PHONE_LIKE = /^[+-]?[\d\s().-]+$/;
export function escapeCsvFormula(value) {
  const s = text(value);
  if (!ESCAPED_START.test(s) || (!BLANK_START.test(s) && PHONE_LIKE.test(s))) return s;
  return `'${s}`;
}

export function quoteCsvCell(value) {
  return `"${escapeCsvFormula(value).replaceAll('"', '""')}"`;
}

function exportValue(profile, field) {
  const v = profile?.[field];
  if (field === 'gender') return GENDER_WORDS[v] ?? '';
  if (field === 'age_years') return v === null || v === undefined || v === '' ? '' : String(v);
  return text(v);
}

export function buildRegistryCsv(subjects) {
  const lines = [registryCsvColumns.map(quoteCsvCell).join(',')];
  for (const s of subjects ?? []) lines.push(FIELDS.map((f) => quoteCsvCell(exportValue(s.profile, f))).join(','));
  return lines.join('\r\n');
}

export function registryCsvFileName(now = new Date()) {
  return `reestr-export-${localDate(now)}.csv`;
}

// What the notice says of each row the import left out, in file order:
// duplicates (skippedRows of the import, reasons of registryDuplicates.js)
// and rows without a name (their lines).
export function importSkippedLines(skippedRows, emptyLines, uiText) {
  const why = {
    birth_date: uiText('уже есть в реестре с той же датой рождения', 'already in the registry with the same birth date'),
    grade_class: uiText('уже есть в реестре в том же классе или группе', 'already in the registry in the same class or group'),
    nothing_else: uiText(
      'уже есть в реестре, и ни дата рождения, ни класс их не различают',
      'already in the registry, and neither a birth date nor a class tells them apart',
    ),
  };
  const rows = [
    ...(skippedRows ?? []).map((r) => ({ line: r.line, say: `«${r.full_name}» — ${why[r.reason] ?? r.reason}` })),
    ...(emptyLines ?? []).map((line) => ({ line, say: uiText('нет ФИО', 'no full name') })),
  ].sort((a, b) => (a.line ?? 0) - (b.line ?? 0));
  return rows.map((r) => (r.line === null || r.line === undefined ? `${r.say}.` : `${uiText('Строка', 'Line')} ${r.line}: ${r.say}.`));
}

// What the notice says of each row whose birth date is no day of the
// calendar: the line, the name and the date as it was written and stored.
export function impossibleDateLines(rows, uiText) {
  return (rows ?? []).map((r) =>
    uiText(
      `Строка ${r.line}: «${r.full_name}» — даты рождения «${r.written}» нет в календаре, она сохранена так, как записана в файле.`,
      `Line ${r.line}: «${r.full_name}» — the birth date "${r.written}" is no day of the calendar; it is stored as written in the file.`,
    ),
  );
}

// The sentence naming the columns an import did not read ('' for none).
export function unreadColumnsText(unread, uiText) {
  const list = unread ?? [];
  if (list.length === 0) return '';
  const named = list.map((c) => {
    if (c.why === UNREAD_COLUMN.noHeader) return uiText(`колонка ${c.column} без заголовка`, `column ${c.column} without a header`);
    if (c.why === UNREAD_COLUMN.repeated) {
      return `«${c.header}» (${uiText(`колонка ${c.column}: повтор, прочитана колонка ${c.readColumn}`, `column ${c.column}: repeated, column ${c.readColumn} read`)})`;
    }
    return `«${c.header}»`;
  });
  const head = list.length === 1 ? uiText('Не прочитана колонка', 'Column not read') : uiText('Не прочитаны колонки', 'Columns not read');
  return `${head}: ${named.join(', ')}.`;
}

// The notice after an import, with the columns it did not read.
export function importNotice({ created, skipped }, skippedEmpty, uiText, unread = []) {
  const parts = [uiText(`Добавлено: ${created}`, `Added: ${created}`)];
  if (skipped > 0) parts.push(uiText(`пропущено дубликатов: ${skipped}`, `Skipped duplicates: ${skipped}`));
  if (skippedEmpty > 0) parts.push(uiText(`пустых строк: ${skippedEmpty}`, `Empty rows: ${skippedEmpty}`));
  return [`${parts.join(', ')}.`, unreadColumnsText(unread, uiText)].filter((t) => t !== '').join(' ');
}

// The notice after an import that a failure stopped: how many people were
// stored before it (the error line says what failed).
export function importStoppedNotice({ created, skipped }, uiText, unread = []) {
  const parts = [uiText(`Импорт прерван ошибкой. Добавлено до ошибки: ${created}`, `Import stopped by an error. Added before it: ${created}`)];
  if (skipped > 0) parts.push(uiText(`пропущено дубликатов: ${skipped}`, `Skipped duplicates: ${skipped}`));
  const again = uiText('Повторный импорт того же файла пропустит уже добавленных.', 'Importing the same file again skips the people already added.');
  return [`${parts.join(', ')}.`, again, unreadColumnsText(unread, uiText)].filter((t) => t !== '').join(' ');
}
