import { describe, expect, it } from 'vitest';
import { bytesToBase64, base64ToBytes, base64ToText, textToBase64 } from './base64.js';
import { analysisId, randomUuid, slotId, uuidOrTimeId } from './ids.js';

describe('ids', () => {
  it('keeps each stored format, with and without a UUID source', () => {
    const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
    const none = {};
    const now = () => 1_700_000_000_000;
    const cases = [
      [randomUuid(), uuid],
      [randomUuid(none), /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-a[0-9a-f]{3}-[0-9a-f]{12}$/],
      [uuidOrTimeId('we-'), uuid],
      [uuidOrTimeId('gs-', none, now), /^gs-loyw3v28$/],
      [slotId(() => 0.123456789), /^slot-[0-9a-z]{1,9}$/],
      [analysisId(new Date(now()), () => 0.5), /^1700000000000_iiiiii$/],
    ];
    for (const [id, shape] of cases) expect(id).toMatch(shape);
  });
});

describe('base64', () => {
  it('round-trips bytes past one slice and UTF-8 text, and refuses what is not Base64', () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 7) % 256);
    expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
    expect(bytesToBase64(new TextEncoder().encode('hi'))).toBe('aGk=');
    expect(base64ToText(textToBase64('Кейс ё — 🙂'))).toBe('Кейс ё — 🙂');
    expect(base64ToText(' aGk=\n')).toBe('hi');
    for (const bad of ['a', '@@@@', '//79']) expect(() => base64ToText(bad)).toThrow();
  });
});
