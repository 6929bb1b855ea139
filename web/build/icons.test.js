import { describe, expect, it } from 'vitest';
import { packIco, pngSize } from './icons.js';

// The first 24 bytes of a PNG: signature, IHDR length and type, width, height.
function fakePng(width, height, extra = 4) {
  const b = new Uint8Array(24 + extra);
  b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  const v = new DataView(b.buffer);
  v.setUint32(16, width);
  v.setUint32(20, height);
  return b;
}

describe('icon file', () => {
  it('lists each PNG with its size and offset, 256 written as 0', () => {
    const images = [fakePng(16, 16), fakePng(48, 48, 10), fakePng(256, 256)];
    const ico = packIco(images);
    const v = new DataView(ico.buffer);
    expect([v.getUint16(0, true), v.getUint16(2, true), v.getUint16(4, true)]).toEqual([0, 1, 3]);
    let offset = 6 + 16 * 3;
    images.forEach((png, i) => {
      const e = 6 + 16 * i;
      const { width } = pngSize(png);
      expect(ico[e]).toBe(width % 256);
      expect(v.getUint16(e + 6, true)).toBe(32);
      expect(v.getUint32(e + 8, true)).toBe(png.length);
      expect(v.getUint32(e + 12, true)).toBe(offset);
      expect(ico.subarray(offset, offset + png.length)).toEqual(png);
      offset += png.length;
    });
    expect(ico.length).toBe(offset);
  });

  it('refuses what it cannot hold', () => {
    expect(() => packIco([new Uint8Array(30)])).toThrow('not a PNG image');
    expect(() => packIco([fakePng(257, 16)])).toThrow('icon image too large: 257x16');
  });
});
