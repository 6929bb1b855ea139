// Standard Base64 with padding, for bytes and for UTF-8 text. Bytes are turned
// into a binary string one slice at a time, so no single conversion handles
// more than 32768 of them.

const SLICE = 32768;

export function bytesToBase64(bytes) {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  let binary = '';
  for (let at = 0; at < view.length; at += SLICE) {
    binary += String.fromCharCode.apply(null, view.subarray(at, at + SLICE));
  }
  return btoa(binary);
}

// The bytes of a Base64 text; white space is ignored. Throws on anything else
// that is not Base64.
export function base64ToBytes(text) {
  const compact = String(text ?? '').replace(/\s+/g, '');
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(compact) || compact.length % 4 === 1) throw new Error('base64');
  const binary = atob(compact);
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

export function textToBase64(text) {
  return bytesToBase64(new TextEncoder().encode(text));
}

// UTF-8 text of a Base64 text; throws when either layer is malformed.
export function base64ToText(text) {
  return new TextDecoder('utf-8', { fatal: true }).decode(base64ToBytes(text));
}
