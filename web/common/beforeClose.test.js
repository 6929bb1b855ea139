import { describe, expect, it } from 'vitest';
import { flushBeforeClose, onBeforeClose } from './beforeClose.js';

describe('flushBeforeClose', () => {
  it('waits for every registered flush, failed ones included, and forgets removed ones', async () => {
    const done = [];
    const offSlow = onBeforeClose(() => new Promise((r) => setTimeout(() => r(done.push('slow')), 20)));
    const offFailing = onBeforeClose(() => {
      throw new Error('disk full');
    });
    const offRemoved = onBeforeClose(() => done.push('removed'));
    offRemoved();
    await expect(flushBeforeClose()).resolves.toBe(true);
    expect(done).toEqual(['slow']);
    offSlow();
    offFailing();
    await flushBeforeClose();
    expect(done).toEqual(['slow']);
  });
});
