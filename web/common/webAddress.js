// Addresses that come from remote answers (an update manifest, the consumer
// app's bridge) are opened only when they are plain web addresses: http or
// https, no user name or password in them. Anything else — javascript:,
// data:, file:, a relative path, free text — is shown as text, never linked.
export function webAddress(text) {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  if (!/^https?:\/\//i.test(trimmed)) return null;
  let u;
  try {
    u = new URL(trimmed);
  } catch {
    return null;
  }
  if (u.protocol !== 'http:' && u.protocol !== 'https:') return null;
  if (u.hostname === '' || u.username !== '' || u.password !== '') return null;
  return u.href;
}
