// Every id the page makes, one function per stored format: records carry a
// random UUID (with the version-4 layout built from Math.random where Web
// Crypto is missing), work entries, group sessions and programmes may fall
// back to a prefix and the time in base-36 milliseconds, calendar slots are
// "slot-" and nine base-36 characters, and an AI analysis entry is the time in
// milliseconds, "_" and six base-36 characters.

function digits(count, radix, random) {
  let out = '';
  for (let i = 0; i < count; i += 1) out += Math.floor(random() * radix).toString(radix);
  return out;
}

// The web view's random UUID; without one, the same layout from the ordinary
// random generator: "xxxxxxxx-xxxx-4xxx-axxx-xxxxxxxxxxxx".
export function randomUuid(cryptoApi = globalThis.crypto, random = Math.random) {
  if (typeof cryptoApi?.randomUUID === 'function') return cryptoApi.randomUUID();
  const hex = (n) => digits(n, 16, random);
  return `${hex(8)}-${hex(4)}-4${hex(3)}-a${hex(3)}-${hex(12)}`;
}

// `count` ids of one import run: one random UUID whose last twelve hex
// digits count on from their own value (modulo 16^12), so the run's ids
// follow one another in every index keyed by id, and storing them touches a
// few index pages instead of one page per id. Unique within the run; the
// other 74 bits are random, so runs do not meet.
export function uuidRun(count, cryptoApi = globalThis.crypto, random = Math.random) {
  const base = randomUuid(cryptoApi, random);
  const head = base.slice(0, 24);
  const start = Number.parseInt(base.slice(24), 16);
  const span = 2 ** 48;
  return Array.from({ length: count }, (_, i) => `${head}${((start + i) % span).toString(16).padStart(12, '0')}`);
}

// A random UUID, else prefix + the time in base-36 milliseconds ("we-", "gs-", "op-").
export function uuidOrTimeId(prefix, cryptoApi = globalThis.crypto, now = Date.now) {
  if (typeof cryptoApi?.randomUUID === 'function') return cryptoApi.randomUUID();
  return `${prefix}${now().toString(36)}`;
}

// "slot-" and up to nine base-36 characters of a random fraction.
export function slotId(random = Math.random) {
  return `slot-${random().toString(36).slice(2, 11)}`;
}

// The id of a stored AI analysis: milliseconds, "_", six base-36 characters.
export function analysisId(now = new Date(), random = Math.random) {
  return `${now.getTime()}_${digits(6, 36, random)}`;
}
