// What the specialist is told of the website leads the inbox server refused
// today: how many, and why (the day's storage budget, the disk's reserve,
// a sender's rate).

const count = (v) => (Number.isInteger(v) && v > 0 ? v : 0);

const REASONS = Object.freeze([
  { key: 'budget', ru: 'исчерпан суточный объём заявок', en: 'daily lead storage used up', shortRu: 'лимит', shortEn: 'budget' },
  { key: 'disk', ru: 'мало места на диске', en: 'low disk space', shortRu: 'диск', shortEn: 'disk' },
  { key: 'rate', ru: 'слишком частые отправки с одного адреса', en: 'too frequent from one address', shortRu: 'частота', shortEn: 'rate' },
]);

// The refusals of today as {total, parts: [{key, count, ru, en, shortRu, shortEn}]},
// or null when none were refused (or the counts are unknown).
export function refusalsToday(counts) {
  if (!counts || typeof counts !== 'object') return null;
  const parts = REASONS.map((r) => ({ ...r, count: count(counts[r.key]) })).filter((p) => p.count > 0);
  if (parts.length === 0) return null;
  return { total: parts.reduce((n, p) => n + p.count, 0), parts };
}

// The inbox panel's line (Russian only), or null.
export function refusalNotice(counts) {
  const r = refusalsToday(counts);
  if (!r) return null;
  const why = r.parts.map((p) => (r.parts.length > 1 ? `${p.count} — ${p.ru}` : p.ru)).join('; ');
  const disk = r.parts.some((p) => p.key === 'disk') ? ' Освободите место на диске, чтобы заявки снова принимались.' : '';
  return `Сегодня сервер не принял заявок с сайта: ${r.total} (${why}).${disk}`;
}

// The dashboard tile's short line in the edition's language, or null.
export function refusalTileLine(counts, choose = (ru) => ru) {
  const r = refusalsToday(counts);
  if (!r) return null;
  const ru = r.parts.map((p) => (r.parts.length > 1 ? `${p.shortRu} ${p.count}` : p.shortRu)).join(', ');
  const en = r.parts.map((p) => (r.parts.length > 1 ? `${p.shortEn} ${p.count}` : p.shortEn)).join(', ');
  return choose(`Не принято сегодня: ${r.total} (${ru})`, `Refused today: ${r.total} (${en})`);
}
