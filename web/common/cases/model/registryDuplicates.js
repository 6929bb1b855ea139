// When an imported person is already in the registry: the same full name,
// not two different phones (both written and different means another
// person), and the same birth date, or, where either has no birth date, the
// same class or group. A name alone never makes a duplicate: two pupils of
// one name in different classes are two people, and so are two clients of
// one name with their own phones.

const text = (v) => (v === null || v === undefined ? '' : String(v));
const classKey = (v) => text(v).trim().toLowerCase().replace(/\s+/g, '');

// A person's full name as lists compare it: trimmed, lower-cased, blanks
// as one.
export const personNameKey = (v) => text(v).trim().toLowerCase().replace(/\s+/g, ' ');
const nameKey = personNameKey;

// A phone by its digits, so "+7 900 111-22-33" and "+79001112233" are one
// number, and a Russian number written with the trunk prefix ("8 900 …",
// eleven digits, no "+") is the same as with +7; a phone without digits
// compares as written.
export function phoneKey(value) {
  const s = text(value).trim();
  const digits = s.replace(/\D/g, '');
  if (digits === '') return s.toLowerCase();
  return !s.startsWith('+') && digits.length === 11 && digits.startsWith('8') ? `7${digits.slice(1)}` : digits;
}

// Dates as the form and the import store them (YYYY-MM-DD) and as older
// entries may hold them (D.M.YYYY or D/M/YYYY, as typed) compare as one; any
// other text compares as written.
export function birthDateKey(value) {
  const s = text(value).trim();
  const iso = s.match(/^(\d{4})-(\d{1,2})-(\d{1,2})$/);
  if (iso) return `${iso[1]}-${iso[2].padStart(2, '0')}-${iso[3].padStart(2, '0')}`;
  const local = s.match(/^(\d{1,2})[./](\d{1,2})[./](\d{4})$/);
  if (local) return `${local[3]}-${local[2].padStart(2, '0')}-${local[1].padStart(2, '0')}`;
  return s.toLowerCase();
}

// The registry's people by name, made once per import; the keys compared
// are made only for the people whose name the file holds.
export function registryNameIndex(profiles) {
  const byName = new Map();
  for (const p of profiles ?? []) {
    if (!p) continue;
    const key = nameKey(p.full_name);
    if (key === '') continue;
    const same = byName.get(key);
    if (same) same.push(p);
    else byName.set(key, [p]);
  }
  return byName;
}

const comparisonKeys = (p) => ({ date: birthDateKey(p.birth_date), cls: classKey(p.grade_class), phone: phoneKey(p.phone) });

export const DUPLICATE_REASONS = Object.freeze({
  birthDate: 'birth_date',
  gradeClass: 'grade_class',
  nothingElse: 'nothing_else',
});

// Why `profile` duplicates someone of the index (a DUPLICATE_REASONS value),
// or null when it does not.
export function duplicateReason(profile, byName) {
  const others = byName.get(nameKey(profile?.full_name));
  if (!others) return null;
  const { date, cls, phone } = comparisonKeys(profile);
  for (const stored of others) {
    const other = comparisonKeys(stored);
    if (phone !== '' && other.phone !== '' && phone !== other.phone) continue;
    if (date !== '' && other.date !== '') {
      if (date === other.date) return DUPLICATE_REASONS.birthDate;
    } else if (cls === other.cls) {
      return cls === '' ? DUPLICATE_REASONS.nothingElse : DUPLICATE_REASONS.gradeClass;
    }
  }
  return null;
}

export function hasNamesake(profile, byName) {
  return byName.has(nameKey(profile?.full_name));
}
