import { describe, expect, it } from 'vitest';
import { keyTarget, rowsWithFocus, typicalSize } from './virtualRowsLogic.js';

describe('keyTarget', () => {
  it.each([
    ['ArrowDown', 0, 10, 4, 1],
    ['ArrowDown', 9, 10, 4, 9],
    ['ArrowUp', 0, 10, 4, 0],
    ['ArrowUp', 5, 10, 4, 4],
    ['PageDown', 3, 10, 4, 7],
    ['PageDown', 8, 10, 4, 9],
    ['PageUp', 2, 10, 4, 0],
    ['PageDown', 0, 10, 0.4, 1],
    ['Home', 7, 100000, 20, 0],
    ['End', 7, 100000, 20, 99999],
    ['Enter', 3, 10, 4, null],
    ['Tab', 3, 10, 4, null],
    ['ArrowDown', 0, 0, 4, null],
    ['ArrowDown', null, 10, 4, null],
  ])('%s from %s of %s (page %s) goes to %s', (key, index, count, page, expected) => {
    expect(keyTarget(key, index, count, page)).toBe(expected);
  });
});

describe('rowsWithFocus', () => {
  it.each([
    ['no focus', [4, 5, 6], null, 100, {}, [4, 5, 6]],
    ['focus in view', [4, 5, 6], 5, 100, {}, [4, 5, 6]],
    ['focus above, rows placed on their own', [40, 41], 2, 100, {}, [2, 40, 41]],
    ['focus below, rows placed on their own', [0, 1], 90, 100, {}, [0, 1, 90]],
    ['focus past the end of a shorter list', [0, 1], 5, 3, {}, [0, 1]],
    ['rows in the flow: the gap drawn too', [5, 6], 2, 100, { contiguous: true }, [2, 3, 4, 5, 6]],
    ['rows in the flow: a focus too far is let go', [500, 501], 2, 1000, { contiguous: true, reach: 100 }, [500, 501]],
  ])('%s', (_, inView, focused, count, options, expected) => {
    expect(rowsWithFocus(inView, focused, count, options)).toEqual(expected);
  });
});

describe('typicalSize', () => {
  it.each([
    [[44.5, 44.5, 66, 44.5], 44.5],
    [[66, 44.5], 44.5],
    [[0, NaN, 44.5], 44.5],
    [[], null],
    [[0], null],
  ])('takes the height most drawn rows share: %j -> %s', (heights, size) => {
    expect(typicalSize(heights)).toBe(size);
  });
});
