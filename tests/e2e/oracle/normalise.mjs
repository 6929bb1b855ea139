// The texts of a request as the oracle reads them: invisible characters
// removed (the soft hyphen U+00AD, zero-width spaces and joiners, the word
// joiner, the byte-order mark), JSON's \u escapes and URL escapes decoded, and
// a word split at a line end by a hyphen joined ("Бересто-\nву"); the text
// with the split kept is read too, so that "Уля-\nУлечка" still holds "Уля".
const INVISIBLE = /[\u00AD\u180E\u200B-\u200F\u2060-\u2064\uFEFF]/g;
const LINE_END_SPLIT = /[-\u2010\u2011]\s*\r?\n\s*/g;

function urlDecoded(text) {
  if (!/%[0-9a-f]{2}/i.test(text)) return null;
  try {
    return decodeURIComponent(text.replace(/\+/g, ' '));
  } catch {
    return text.replace(/%([0-9a-f]{2})/gi, (_, h) => String.fromCharCode(parseInt(h, 16)));
  }
}

const jsonUnescaped = (text) => (/\\u[0-9a-f]{4}/i.test(text) ? text.replace(/\\u([0-9a-f]{4})/gi, (_, h) => String.fromCharCode(parseInt(h, 16))) : null);

// The readings of one text: every decoding, each without invisible
// characters, with and without its line-end splits joined.
export function readings(text) {
  const out = new Set();
  const decoded = [text, urlDecoded(text), jsonUnescaped(text)].filter((t) => t !== null);
  for (const t of decoded) {
    const clean = t.normalize('NFC').replace(INVISIBLE, '');
    out.add(clean);
    out.add(clean.replace(LINE_END_SPLIT, ''));
  }
  return [...out];
}

// A text that is itself JSON (a body sent as a string, a field holding an
// encoded object), parsed; otherwise undefined.
export function embeddedJson(text) {
  const t = text.trim();
  if (!/^[[{]/.test(t)) return undefined;
  try {
    return JSON.parse(t);
  } catch {
    return undefined;
  }
}
