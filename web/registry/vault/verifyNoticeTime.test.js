import { describe, expect, it } from 'vitest';
import { verifyNotice } from './vault.js';

// The back end stamps a backup with Unix seconds; the line after a check
// names the moment as the computer's local day.
describe('the verified backup line', () => {
  it('shows the export moment as the local day, not as seconds', () => {
    const seconds = Date.UTC(2026, 11, 1, 12, 0) / 1000;
    const at = new Date(seconds * 1000);
    const day = `${String(at.getDate()).padStart(2, '0')}.${String(at.getMonth() + 1).padStart(2, '0')}.${at.getFullYear()}`;
    const line = verifyNotice({ ok: true, subject_count: 3, exported_at: String(seconds) });
    expect(line).not.toContain(String(seconds));
    expect(line).toContain(day);
    expect(verifyNotice({ ok: true, subject_count: 1, exported_at: '2026-12-01T12:00:00Z' })).toContain('2026-12-01T12:00:00Z');
  });
});
