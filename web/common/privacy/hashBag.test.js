import { describe, expect, it } from 'vitest';
import { CountedTexts, HashBag, textHash } from './hashBag.js';

const valuesOf = (bag, hash) => {
  const out = [];
  bag.forEach(hash, (v) => out.push(v));
  return out.sort((a, b) => a - b);
};

describe('HashBag', () => {
  // Hashes that share a bucket (the same low bits) and one that is negative.
  const SAME_BUCKET = [5, 5 + (1 << 10), 5 + (1 << 20), -(1 << 30) + 5];

  it('gives every value filed under a hash, and only those, as entries come and go', () => {
    const bag = new HashBag();
    SAME_BUCKET.forEach((hash, i) => {
      bag.add(hash, i);
      bag.add(hash, 100 + i);
    });
    bag.add(SAME_BUCKET[0], 0); // the same value twice stands twice
    expect(SAME_BUCKET.map((h) => valuesOf(bag, h))).toEqual([
      [0, 0, 100],
      [1, 101],
      [2, 102],
      [3, 103],
    ]);
    expect(bag.remove(SAME_BUCKET[1], 1)).toBe(true);
    expect(bag.remove(SAME_BUCKET[1], 1)).toBe(false);
    expect(bag.remove(SAME_BUCKET[0], 0)).toBe(true);
    bag.add(SAME_BUCKET[2], 7); // takes an entry given back
    expect(SAME_BUCKET.map((h) => valuesOf(bag, h))).toEqual([[0, 100], [101], [2, 7, 102], [3, 103]]);
    expect(bag.size).toBe(8);
  });

  it('keeps every entry through its growth, with some given back on the way', () => {
    const bag = new HashBag(2);
    const kept = new Map();
    for (let i = 0; i < 5000; i += 1) {
      const hash = textHash(`w${i % 1700}`);
      bag.add(hash, i);
      if (i % 3 === 0) bag.remove(hash, i);
      else kept.set(hash, [...(kept.get(hash) ?? []), i]);
    }
    for (const [hash, values] of kept) expect(valuesOf(bag, hash)).toEqual(values);
    expect(bag.size).toBe([...kept.values()].flat().length);
  });
});

describe('CountedTexts', () => {
  it('numbers a text while something holds it, and frees the number with the last', () => {
    const texts = new CountedTexts();
    const [anna, annaNew] = texts.countUp('анна');
    expect(annaNew).toBe(true);
    expect(texts.countUp('анна')).toEqual([anna, false]);
    const [eva] = texts.countUp('ева');
    expect(eva).not.toBe(anna);
    expect(texts.countDown('анна')).toEqual([anna, false]);
    expect(texts.idOf('анна')).toBe(anna);
    expect(texts.countDown('анна')).toEqual([anna, true]);
    expect(texts.idOf('анна')).toBe(-1);
    expect(texts.countDown('анна')).toBeNull();
    expect(texts.countUp('ольга')).toEqual([anna, true]);
    expect(texts.idOf('ева')).toBe(eva);
  });

  it('tells apart texts whose first hash is the same', () => {
    // The first two short texts whose first hashes agree.
    const byHash = new Map();
    let pair = null;
    for (let i = 0; pair === null; i += 1) {
      const text = i.toString(36);
      const h = textHash(text);
      if (byHash.has(h)) pair = [byHash.get(h), text];
      else byHash.set(h, text);
    }
    const [a, b] = pair;
    const texts = new CountedTexts();
    const [idA] = texts.countUp(a);
    const [idB, isNew] = texts.countUp(b);
    expect(isNew).toBe(true);
    expect(idB).not.toBe(idA);
    expect(texts.countDown(a)).toEqual([idA, true]);
    expect(texts.idOf(b)).toBe(idB);
    expect(texts.idOf(a)).toBe(-1);
  });
});
