import { describe, expect, it } from 'vitest';
import { outsideBox, tabTrapTarget } from './dialogLogic.js';

describe('modal window focus and pointer', () => {
  it.each([
    // count, index, shift, target
    [3, 2, false, 0],
    [3, 0, true, 2],
    [3, 1, false, null],
    [3, 1, true, null],
    [3, 0, false, null],
    [3, 2, true, null],
    [3, -1, false, 0],
    [3, -1, true, 2],
    [1, 0, false, 0],
    [1, 0, true, 0],
    [0, -1, false, null],
  ])('Tab among %i controls from %i (shift %s) goes to %j', (count, index, shift, target) => {
    expect(tabTrapTarget(count, index, shift)).toBe(target);
  });

  it('tells a press on the backdrop from one inside the box', () => {
    const box = { left: 100, top: 50, right: 500, bottom: 400 };
    expect(outsideBox(box, 99, 200)).toBe(true);
    expect(outsideBox(box, 300, 401)).toBe(true);
    expect(outsideBox(box, 100, 50)).toBe(false);
    expect(outsideBox(box, 300, 200)).toBe(false);
    expect(outsideBox(null, 0, 0)).toBe(false);
  });
});
