// Replaces participants' names and other personal data in free text by
// markers. The text is kept as a list of pieces; a replacement becomes a
// protected piece that no later rule looks at, so markers are never matched
// again and a short name cannot match inside the marker of a longer one.
// Names are found in every grammatical form by the person matcher (loaded
// after unlock, personMatcher.js): the map's names first, then, after the
// other kinds of data, the names the map does not hold (the dictionary of
// names and the kinship rule), each unknown person by a marker of their own
// ("[Имя №1]").
import { ADDRESS_MARKER, addressSpans } from './addresses.js';
import { createNumbering } from './numbering.js';
import { personMatcher } from './personMatcher.js';

const WORD_CHAR = /[A-Za-z0-9_]/;

// An address starts where its run of address characters starts: without the
// look-behind a long run with no "@" after it is rescanned from each of its
// characters, which makes a long text take quadratic time.
const EMAIL = /(?<![A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g;
const DOCUMENT_SHAPES = [/\d{3}-\d{3}-\d{3}\s\d{2}/g, /\d{2}\s?\d{2}\s?(?:№\s?)?\d{6}/g];
const PHONE_RUN = /\+?\d[\d\s\-().]{6,}\d/g;
const ORGANIZATION = /(?:Школа|Школы|Гимназия|Гимназии|Лицей|МБОУ|ГБОУ|МАОУ|МОУ|СОШ)\s*[№#]?\s*\d+/gi;

function isAt(pattern, text, index) {
  return index >= 0 && index < text.length && pattern.test(text[index]);
}

// Splits every open piece at the matches that find(text) gives ({start, end,
// marker}); returns whether anything was replaced.
function replaceIn(pieces, find) {
  let changed = false;
  // Rebuilt into a new list: splicing each split piece in place costs a
  // move of the whole list per piece, quadratic in a long text's hits.
  const out = [];
  for (const piece of pieces) {
    const hits = piece.done ? [] : find(piece.text);
    if (hits.length === 0) {
      out.push(piece);
      continue;
    }
    let at = 0;
    for (const h of hits) {
      if (h.start > at) out.push({ text: piece.text.slice(at, h.start), done: false });
      out.push({ text: h.marker, done: true });
      at = h.end;
    }
    if (at < piece.text.length) out.push({ text: piece.text.slice(at), done: false });
    changed = true;
  }
  if (changed) {
    pieces.length = 0;
    for (const p of out) pieces.push(p);
  }
  return changed;
}

// Every match of a global pattern whose neighbours pass the test; a refused
// match is retried one character later.
function matchesOf(pattern, text, marker, neighbourOk = () => true) {
  const hits = [];
  const re = new RegExp(pattern.source, pattern.flags);
  let m;
  while ((m = re.exec(text)) !== null) {
    const start = m.index;
    const end = start + m[0].length;
    if (neighbourOk(text, start, end)) {
      hits.push({ start, end, marker: typeof marker === 'function' ? marker(m[0]) : marker });
      re.lastIndex = end;
    } else {
      re.lastIndex = start + 1;
    }
  }
  return hits;
}

const noWordAround = (text, start, end) => !isAt(WORD_CHAR, text, start - 1) && !isAt(WORD_CHAR, text, end);

const digitCount = (s) => s.replace(/\D/g, '').length;

// Phone runs: a run with 10 to 15 digits is a phone number. A longer run is
// a date, a number or two written side by side; it is cut at its dates and at
// words that are whole numbers on their own, and each part is judged alone,
// so a number written after a date is still found.
const DATE_WORD = /^\d{1,2}\.\d{1,2}\.\d{2,4}$/;
const WHOLE_NUMBER_WORD = /^\+?\d[\d\-().]*\d$/;

function phoneRuns(text, offset, hits, splitLong) {
  const re = new RegExp(PHONE_RUN.source, 'g');
  let m;
  while ((m = re.exec(text)) !== null) {
    const run = m[0];
    const digits = digitCount(run);
    if (digits >= 10 && digits <= 15) hits.push({ start: offset + m.index, end: offset + m.index + run.length, marker: '[Телефон]' });
    else if (digits > 15 && splitLong) longRunHits(run, offset + m.index, hits);
  }
}

function longRunHits(run, offset, hits) {
  let group = null;
  const flush = () => {
    if (group) phoneRuns(run.slice(group.start, group.end), offset + group.start, hits, false);
    group = null;
  };
  for (const w of run.matchAll(/\S+/g)) {
    const word = w[0];
    const alone = WHOLE_NUMBER_WORD.test(word) && digitCount(word) >= 10;
    if (DATE_WORD.test(word) || alone) {
      flush();
      if (alone && digitCount(word) <= 15) hits.push({ start: offset + w.index, end: offset + w.index + word.length, marker: '[Телефон]' });
    } else if (group) {
      group.end = w.index + word.length;
    } else {
      group = { start: w.index, end: w.index + word.length };
    }
  }
  flush();
}

function phoneHits(text) {
  const hits = [];
  phoneRuns(text, 0, hits, true);
  return hits;
}

// The map's entries as people: one person per marker, with every name the
// map gives it.
function nameEntries(names) {
  const entries = names instanceof Map ? [...names.entries()] : Object.entries(names ?? {});
  const people = new Map();
  for (const [name, marker] of entries) {
    if (typeof name !== 'string' || name.trim() === '' || marker == null) continue;
    const key = String(marker);
    if (!people.has(key)) people.set(key, { names: [], marker: key });
    people.get(key).names.push(name.trim());
  }
  return [...people.values()];
}

// One matcher per map: screens pass the same map for every text of a case.
// A matcher made before the dictionary of names arrived is made again.
const matchers = new WeakMap();

function matcherOf(names) {
  const { addPerson, createPersonMatcher, isStale } = personMatcher();
  const key = names !== null && typeof names === 'object' ? names : null;
  const had = key ? matchers.get(key) : null;
  if (had && !isStale(had)) return had;
  const matcher = createPersonMatcher();
  for (const person of nameEntries(names)) addPerson(matcher, person.marker, person);
  if (key) matchers.set(key, matcher);
  return matcher;
}

// The names of one phase in the open pieces (a marker written is never
// matched again).
function replaceNames(pieces, matcher, options) {
  let changed = false;
  for (const piece of pieces) {
    if (piece.done) continue;
    const { text, hits } = personMatcher().redactNames(matcher, piece.text, options);
    if (hits > 0) {
      piece.text = text;
      changed = true;
    }
  }
  return changed;
}

// The names the map does not hold, read in the whole text (markers are
// passed over), after every other rule.
function replaceUnknownNames(pieces, matcher, numbering) {
  const whole = pieces.map((p) => p.text).join('');
  const { text, hits } = personMatcher().redactNames(matcher, whole, { only: 'unknown', numbering });
  if (hits === 0) return false;
  pieces.length = 0;
  pieces.push({ text, done: true });
  return true;
}

export function sanitizePii(text, names = new Map()) {
  const source = typeof text === 'string' ? text : String(text ?? '');
  if (source === '') return { sanitizedText: '', hasMatches: false, detectedTypes: [] };
  const pieces = [{ text: source, done: false }];
  const detected = [];
  const record = (type, changed) => {
    if (changed && !detected.includes(type)) detected.push(type);
  };

  const matcher = matcherOf(names);
  const numbering = createNumbering([source], { keepOwn: true });
  record('Name', replaceNames(pieces, matcher, { only: 'known', numbering, keepOwnMarkers: true }));
  record(
    'Email',
    replaceIn(pieces, (t) => matchesOf(EMAIL, t, '[Email]')),
  );
  let documents = false;
  for (const shape of DOCUMENT_SHAPES) {
    if (replaceIn(pieces, (t) => matchesOf(shape, t, '[Документ]', noWordAround))) documents = true;
  }
  record('Document', documents);
  record('Phone', replaceIn(pieces, phoneHits));
  record(
    'Organization',
    replaceIn(pieces, (t) => matchesOf(ORGANIZATION, t, '[Организация]')),
  );
  record(
    'Address',
    replaceIn(pieces, (t) => addressSpans(t).map((span) => ({ ...span, marker: ADDRESS_MARKER }))),
  );
  record('Name', replaceUnknownNames(pieces, matcher, numbering));

  return {
    sanitizedText: pieces.map((p) => p.text).join(''),
    hasMatches: detected.length > 0,
    detectedTypes: detected,
  };
}

// A run of digits glued to letters is part of an id ("40c9-8123-…"), not a
// phone number.
const ID_CHAR = /[A-Za-zА-Яа-яЁё0-9_]/;
const standsAlone = (text) => (h) => !isAt(ID_CHAR, text, h.start - 1) && !isAt(ID_CHAR, text, h.end);

// E-mail addresses, document numbers and phone numbers alone, for texts
// whose names are already replaced (the outgoing guard's last step).
export function maskContacts(text) {
  if (typeof text !== 'string' || text === '') return text;
  const pieces = [{ text, done: false }];
  replaceIn(pieces, (t) => matchesOf(EMAIL, t, '[Email]'));
  for (const shape of DOCUMENT_SHAPES) replaceIn(pieces, (t) => matchesOf(shape, t, '[Документ]', noWordAround));
  replaceIn(pieces, (t) => phoneHits(t).filter(standsAlone(t)));
  return pieces.map((p) => p.text).join('');
}

export function sanitizeNotes(text, names = new Map()) {
  const source = typeof text === 'string' ? text : String(text ?? '');
  if (source.trim() === '') return { sanitizedText: '', hasMatches: false, detectedTypes: [] };
  return sanitizePii(source, names);
}

// The sanitised text alone: what every outgoing text of a case goes through.
export function pseudonymise(text, names = new Map()) {
  return sanitizePii(text, names).sanitizedText;
}
