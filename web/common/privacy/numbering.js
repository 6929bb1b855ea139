// Which marker each person of one text (or of one request's texts) gets, so
// that no two people share one: a person keeps the marker of their role and
// number ("[Ученик №1]") when no one else in the text has it, and otherwise
// takes the next number of the same role; people without a role and names
// the profile does not know are "[Имя №1]", "[Имя №2]", … in order of
// appearance. Markers already in the text are taken from the start.

const MARKER = /\[([^\][№]+?) №(\d+)\]/gu;
const NUMBERED = /^\[([^\][№]+?) №(\d+)\]$/u;
export const GENERIC_LABEL = 'Имя';

export function createNumbering(texts = [], { keepOwn = false } = {}) {
  const taken = new Map(); // label -> Set of numbers
  const highest = new Map(); // label -> highest number taken
  const assigned = new Map(); // person key -> marker
  const take = (label, n) => {
    let set = taken.get(label);
    if (!set) taken.set(label, (set = new Set()));
    set.add(n);
    if (n > (highest.get(label) ?? 0)) highest.set(label, n);
  };
  const see = (text) => {
    if (typeof text !== 'string' || !text.includes('№')) return;
    for (const m of text.matchAll(MARKER)) take(m[1], Number(m[2]));
  };
  for (const t of texts) see(t);
  return {
    see,
    // The marker of a person (key) whose own marker is `own` (a role marker,
    // or null for none).
    markerOf(key, own) {
      const had = assigned.get(key);
      if (had) return had;
      const m = own ? NUMBERED.exec(own) : null;
      let marker;
      if (m && (keepOwn || !taken.get(m[1])?.has(Number(m[2])))) {
        take(m[1], Number(m[2]));
        marker = own;
      } else if (own && !m) {
        marker = own;
      } else {
        const label = m ? m[1] : GENERIC_LABEL;
        const n = (highest.get(label) ?? 0) + 1;
        take(label, n);
        marker = `[${label} №${n}]`;
      }
      assigned.set(key, marker);
      return marker;
    },
  };
}

// Every string inside a value (object members and list items).
export function stringsIn(value, out = []) {
  if (typeof value === 'string') out.push(value);
  else if (Array.isArray(value)) for (const v of value) stringsIn(v, out);
  else if (value !== null && typeof value === 'object') for (const v of Object.values(value)) stringsIn(v, out);
  return out;
}
