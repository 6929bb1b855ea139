import { describe, expect, it } from 'vitest';
import { bytesToBase64, base64ToBytes, base64ToText, textToBase64 } from './base64.js';
import { analysisId, randomUuid, slotId, uuidOrTimeId, uuidRun } from './ids.js';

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

describe('a run of ids', () => {
  it('counts on in the last twelve digits, and wraps within them', () => {
    const ids = uuidRun(500);
    expect(new Set(ids).size).toBe(500);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
    expect(new Set(ids.map((id) => id.slice(0, 24))).size).toBe(1);
    const step = ids.slice(1).map((id, i) => Number.parseInt(id.slice(24), 16) - Number.parseInt(ids[i].slice(24), 16));
    expect(step.every((d) => d === 1 || d === 1 - 2 ** 48)).toBe(true);
    const nearEnd = { randomUUID: () => '01234567-89ab-4cde-8f01-fffffffffffe' };
    expect(uuidRun(3, nearEnd).map((id) => id.slice(24))).toEqual(['fffffffffffe', 'ffffffffffff', '000000000000']);
    expect(uuidRun(2)[0].slice(0, 24)).not.toBe(ids[0].slice(0, 24));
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
