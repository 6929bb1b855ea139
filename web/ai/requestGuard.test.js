import { describe, expect, it } from 'vitest';
import { createRequestGuard } from './requestGuard.js';

describe('request guard', () => {
  it('shows only the answer of the current request and nothing after moving on or closing', () => {
    const guard = createRequestGuard();
    const first = guard.begin();
    const second = guard.begin();
    expect([first(), second()]).toEqual([false, true]);
    const shared = guard.share();
    expect(shared()).toBe(true);
    guard.void();
    expect([second(), shared()]).toEqual([false, false]);
    const later = guard.share();
    guard.close();
    expect(later()).toBe(false);
  });
});
