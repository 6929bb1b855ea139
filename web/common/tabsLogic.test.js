import { describe, expect, it } from 'vitest';
import { tabElementId, tabKeyTarget, tabPanelId } from './tabsLogic.js';

describe('tab row keys', () => {
  it.each([
    // key, current, count, disabled, target
    ['ArrowRight', 0, 3, [], 1],
    ['ArrowRight', 2, 3, [], 0],
    ['ArrowLeft', 0, 3, [], 2],
    ['ArrowLeft', 2, 3, [], 1],
    ['Home', 2, 3, [], 0],
    ['End', 0, 3, [], 2],
    ['Home', 0, 3, [], null],
    ['ArrowRight', 0, 3, [false, true, false], 2],
    ['ArrowLeft', 0, 3, [false, false, true], 1],
    ['Home', 2, 3, [true, false, false], 1],
    ['End', 0, 3, [false, false, true], 1],
    ['ArrowRight', 0, 2, [false, true], null],
    ['ArrowRight', 0, 1, [], null],
    ['ArrowRight', -1, 3, [], 0],
    ['ArrowLeft', -1, 3, [], 2],
    ['ArrowDown', 0, 3, [], null],
    ['Enter', 0, 3, [], null],
    ['ArrowRight', 0, 0, [], null],
  ])('%s from %i of %i (disabled %j) goes to %j', (key, current, count, disabled, target) => {
    expect(tabKeyTarget(key, current, count, disabled)).toBe(target);
  });

  it('ties a tab to its panel by ids that are safe in any id', () => {
    expect(tabElementId(':r1:', 'case')).toBe('_r1_-tab-case');
    expect(tabPanelId(':r1:')).toBe('_r1_-panel');
  });
});
