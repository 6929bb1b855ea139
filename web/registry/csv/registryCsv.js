// The registry's spreadsheet exchange: a CSV writer whose files Excel opens
// directly, and a reader for the client lists other programs write, whatever
// their delimiter and header wording. Pure functions; the screen reads the
// file and creates the people.
import { emptyRegistryProfile } from '../../cases/model/registry.js';

const FIELDS = ['full_name', 'gender', 'age_years', 'grade_class', 'birth_date', 'phone', 'email', 'address', 'contact_person', 'notes'];

// Export headers, Russian in both editions.
export const registryCsvColumns = Object.freeze([
  'ФИО', 'Пол', 'Возраст', 'Класс или группа', 'Дата рождения', 'Телефон', 'Email', 'Адрес', 'Контактное лицо', 'Заметки',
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
  noLines: 'Нет строк для импорта.',
  noNameColumn: 'Не найдена колонка «ФИО». Первая строка должна содержать заголовки (ФИО, Телефон, Email…).',
  allNameless: 'Все строки без ФИО — импортировать нечего.',
});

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

export function splitCsvLine(line, delimiter) {
  const s = text(line);
  const cells = [];
  let cell = '';
  let inside = false;
  for (let i = 0; i < s.length; i += 1) {
    const ch = s[i];
    if (ch === '"') {
      if (inside && s[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else {
        inside = !inside;
      }
    } else if (ch === delimiter && !inside) {
      cells.push(cell.trim());
      cell = '';
    } else {
      cell += ch;
    }
  }
  cells.push(cell.trim());
  return cells;
}

// The file cut into records at line breaks. A line break inside a quoted
// cell (one whose quote opened the cell, as this writer and spreadsheets
// write notes with several lines) stays in the cell; a stray quote in the
// middle of a cell never swallows the lines after it.
export function splitCsvRecords(source, delimiter) {
  const s = text(source);
  const records = [];
  let start = 0;
  let inside = false;
  let cellStart = true;
  for (let i = 0; i < s.length; i += 1) {
    const ch = s[i];
    if (ch === '"') {
      if (inside && s[i + 1] === '"') i += 1;
      else if (inside) inside = false;
      else if (cellStart) inside = true;
      cellStart = false;
    } else if (ch === '\n' && !inside) {
      records.push(s.slice(start, i > start && s[i - 1] === '\r' ? i - 1 : i));
      start = i + 1;
      cellStart = true;
    } else if (ch === delimiter && !inside) {
      cellStart = true;
    } else if (!(cellStart && (ch === ' ' || ch === '\t') && ch !== delimiter)) {
      cellStart = false;
    }
  }
  records.push(s.slice(start));
  return records;
}

export function normalizeCsvHeader(cell) {
  return text(cell).replace(/^\uFEFF/, '').trim().toLowerCase().replace(/\s+/g, ' ');
}

// field -> column index; the last matching column wins.
export function mapCsvHeader(cells) {
  const map = {};
  (cells ?? []).forEach((cell, index) => {
    const h = normalizeCsvHeader(cell);
    if (h === '') return;
    const field = FIELDS.find((f) => registryCsvHeaderAliases[f].includes(h));
    if (field) map[field] = index;
  });
  return map;
}

export function parseCsvGender(value) {
  return GENDER_READ.get(text(value).trim().toLowerCase()) ?? 'unknown';
}

export function parseCsvAge(value) {
  const m = text(value).trim().match(/^[+-]?\d+/);
  if (!m) return null;
  const n = Number.parseInt(m[0], 10);
  return n < 0 ? null : n;
}

// A cell written with a leading apostrophe so that a spreadsheet does not run
// it as a formula reads back as the value itself.
function unescapeFormula(cell) {
  return /^'+[=+\-@]/.test(cell) ? cell.slice(1) : cell;
}

export function csvRowToProfile(cells, columns) {
  const p = emptyRegistryProfile();
  const cellOf = (f) => (columns[f] === undefined ? '' : unescapeFormula(text(cells?.[columns[f]]).trim()));
  for (const f of FIELDS) {
    if (f === 'gender') p.gender = parseCsvGender(cellOf(f));
    else if (f === 'age_years') p.age_years = parseCsvAge(cellOf(f));
    else p[f] = cellOf(f);
  }
  return p;
}

const failed = (message) => ({ profiles: [], skippedEmpty: 0, errors: [message] });

export function parseRegistryCsv(source) {
  const body = text(source).replace(/^\uFEFF/, '').trim();
  if (body === '') return failed(CSV_ERRORS.empty);
  const firstLine = body.split(/\r?\n/, 1)[0];
  const delimiter = detectCsvDelimiter(firstLine);
  const lines = splitCsvRecords(body, delimiter).filter((l) => l.trim() !== '');
  if (lines.length === 0) return failed(CSV_ERRORS.noLines);
  const columns = mapCsvHeader(splitCsvLine(lines[0], delimiter));
  if (columns.full_name === undefined) return failed(CSV_ERRORS.noNameColumn);
  const profiles = [];
  let skippedEmpty = 0;
  for (const line of lines.slice(1)) {
    const profile = csvRowToProfile(splitCsvLine(line, delimiter), columns);
    if (profile.full_name.trim() === '') skippedEmpty += 1;
    else profiles.push(profile);
  }
  const errors = profiles.length === 0 && skippedEmpty > 0 ? [CSV_ERRORS.allNameless] : [];
  return { profiles, skippedEmpty, errors };
}

// A value a spreadsheet would run as a formula gets a leading apostrophe. A
// phone number such as "+7 900 000-00-00" (digits, blanks, brackets, dots and
// dashes only) can run nothing and is written as it is.
const PHONE_LIKE = /^[+-]?[\d\s().-]+$/;
export function escapeCsvFormula(value) {
  const s = text(value);
  if (!/^'*[=+\-@]/.test(s) || PHONE_LIKE.test(s)) return s;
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

const pad2 = (n) => String(n).padStart(2, '0');
export function localDateStamp(now = new Date()) {
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

export function registryCsvFileName(now = new Date()) {
  return `reestr-export-${localDateStamp(now)}.csv`;
}

// The notice after an import.
export function importNotice({ created, skipped }, skippedEmpty, uiText) {
  const parts = [uiText(`Добавлено: ${created}`, `Added: ${created}`)];
  if (skipped > 0) parts.push(uiText(`пропущено дубликатов: ${skipped}`, `Skipped duplicates: ${skipped}`));
  if (skippedEmpty > 0) parts.push(uiText(`пустых строк: ${skippedEmpty}`, `Empty rows: ${skippedEmpty}`));
  return `${parts.join(', ')}.`;
}
