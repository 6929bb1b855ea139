// The contacts of a text that may hold a person's name: e-mail addresses in
// any form ("ulyana.b@mail.ru", "Ульяна@почта.рф", "berestova (at) mail.ru"),
// links and @handles, found from their anchors ("@", an "at" word, "http",
// "www.", a host with a known top-level domain before a path) and read outwards, not by one pattern over the text. The person
// matcher (names.js) masks those that hold a known name part; the contact
// rules of sanitize.js mask every other address.

const AT_HINT = / at |\(at\)|\[at\]| AT |собака/;
// A link written without "http" or "www." (vk.com/ulyana_b, t.me/…): a
// host with a known top-level domain, then a path.
const BARE_HOST =
  '(?<![\\p{L}\\p{M}0-9.@/_-])[a-z0-9-]+(?:\\.[a-z0-9-]+)*\\.(?:ru|com|рф|org|net|su|me|io|ly|info|ua|kz|by|uz|ge|am|az|tj|kg|de|cc|tv)\\/(?=[^\\s/])';
const BARE_HINT = new RegExp(BARE_HOST, 'iu');
export const hasContactHint = (text) =>
  text.includes('@') || text.includes('http') || text.includes('www.') || AT_HINT.test(text) || (text.includes('/') && BARE_HINT.test(text));
const AT_WORD = /\s?[([]\s?(?:at|собака)\s?[)\]]\s?|\s(?:at|собака)\s/giu;
const LINK_START = new RegExp(`https?:\\/\\/|www\\.|${BARE_HOST}`, 'giu');
const LOCAL_CHAR = /[\p{L}\p{M}0-9._%+-]/u;
const DOMAIN_CHAR = /[\p{L}\p{M}0-9.-]/u;
const LINK_CHAR = /[^\s<>"«»]/u;

const runLeft = (text, at, re) => {
  let i = at;
  while (i > 0 && re.test(text[i - 1])) i -= 1;
  return i;
};
const runRight = (text, at, re) => {
  let i = at;
  while (i < text.length && re.test(text[i])) i += 1;
  return i;
};
const trimEnd = (text, start, end) => {
  let e = end;
  while (e > start && /[.,;:!?)\]-]/.test(text[e - 1])) e -= 1;
  return e;
};

// The contacts of a text: {start, end, kind ("email", "link", "handle"), hold}
// where `hold` is the part that may name a person.
export function contactsIn(text) {
  const out = [];
  for (let at = text.indexOf('@'); at >= 0; at = text.indexOf('@', at + 1)) {
    const start = runLeft(text, at, LOCAL_CHAR);
    const end = trimEnd(text, at, runRight(text, at + 1, at > start ? DOMAIN_CHAR : /[\p{L}\p{M}0-9_.]/u));
    if (at > start && text.slice(at + 1, end).includes('.')) out.push({ start, end, kind: 'email', hold: text.slice(start, at) });
    else if (at === start && end - at > 3) out.push({ start, end, kind: 'handle', hold: text.slice(at + 1, end) });
  }
  for (const m of text.matchAll(AT_WORD)) {
    const start = runLeft(text, m.index, LOCAL_CHAR);
    const rest = text
      .slice(m.index + m[0].length)
      .match(/^[\p{L}\p{M}0-9-]+(?:(?:\.|\s?[([]\s?(?:dot|точка)\s?[)\]]\s?|\s(?:dot|точка)\s)[\p{L}\p{M}0-9-]+)+/iu);
    if (start < m.index && rest) out.push({ start, end: m.index + m[0].length + rest[0].length, kind: 'email', hold: text.slice(start, m.index) });
  }
  for (const m of text.matchAll(LINK_START)) {
    const end = trimEnd(text, m.index, runRight(text, m.index, LINK_CHAR));
    const link = text.slice(m.index, end);
    // A link's host names the site; its path and query may name a person.
    out.push({ start: m.index, end, kind: 'link', hold: link.replace(/^(?:https?:\/\/)?(?:www\.)?[^/?#]*/i, '') });
  }
  return out.sort((a, b) => a.start - b.start);
}
