import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { getCaseArtifactsText, listCaseAliasesLocal, writeCaseArtifactsText } from './api.js';
import { createLatestValueMerge, loadCaseArtifacts, mergeCaseArtifacts, settledCaseArtifacts, updateCaseArtifacts } from './artifactsStore.js';
import { situationReportPatch } from './model/artifacts.js';
import { installFakeCaseBackend } from '../../cases/testing/fakeCaseBackend.js';

// Every command answers after a wait, so two unqueued read-merge-writes
// would both read before either writes.
const slowReads = (cmd) => (cmd === 'db_get_case_artifacts' ? 5 : 10);

describe('per-case artifacts queue', () => {
  let backend;
  beforeEach(() => {
    backend = installFakeCaseBackend({ delay: slowReads });
    backend.seedCase('c1', { artifacts: { situation_title: 'T' } });
    backend.seedCase('c2');
  });
  afterEach(() => backend.uninstall());

  it('keeps both of two merges of different keys started together', async () => {
    await Promise.all([mergeCaseArtifacts('c1', { situation_report: { text: 'r' } }), mergeCaseArtifacts('c1', { situation_synthesis: { text: 's' } })]);
    expect(backend.artifacts('c1')).toMatchObject({ situation_title: 'T', situation_report: { text: 'r' }, situation_synthesis: { text: 's' } });
  });

  it('keeps every analysis appended by overlapping answers', async () => {
    const entries = [1, 2, 3, 4, 5].map((n) => ({ id: String(n), label: 'L', text: `t${n}` }));
    await Promise.all(entries.map((e) => mergeCaseArtifacts('c1', { ai_analyses: [e] })));
    expect(backend.artifacts('c1').ai_analyses.map((e) => e.id)).toEqual(['1', '2', '3', '4', '5']);
  });

  it('gives each change the object the previous one wrote', async () => {
    const seen = [];
    await Promise.all(
      [1, 2, 3].map((n) =>
        updateCaseArtifacts('c1', (current) => {
          seen.push(current.count ?? 0);
          return { count: (current.count ?? 0) + n };
        }),
      ),
    );
    expect(seen).toEqual([0, 1, 3]);
    expect(backend.artifacts('c1').count).toBe(6);
  });

  it('does not hold one case behind another', async () => {
    const order = [];
    const slow = updateCaseArtifacts('c1', async () => {
      await new Promise((r) => setTimeout(r, 40));
      order.push('c1');
      return { a: 1 };
    });
    const fast = mergeCaseArtifacts('c2', { b: 1 }).then(() => order.push('c2'));
    await Promise.all([slow, fast]);
    expect(order).toEqual(['c2', 'c1']);
  });

  it('runs the next change after a failed one and leaves the stored object as it was', async () => {
    backend.fail('db_update_case_artifacts', ({ payload }) => payload.case_artifacts_json.includes('"bad"'));
    const bad = mergeCaseArtifacts('c1', { bad: true });
    const good = mergeCaseArtifacts('c1', { good: true });
    await expect(bad).rejects.toThrow('db_update_case_artifacts failed');
    await good;
    expect(backend.artifacts('c1')).toMatchObject({ situation_title: 'T', good: true });
    expect(backend.artifacts('c1')).not.toHaveProperty('bad');
  });

  it('writes nothing when the change function gives null', async () => {
    await updateCaseArtifacts('c1', () => null);
    expect(backend.calls.filter((c) => c.cmd === 'db_update_case_artifacts')).toHaveLength(0);
  });
});

describe('reads of a case asked for at once', () => {
  let backend;
  beforeEach(() => {
    backend = installFakeCaseBackend({ delay: slowReads });
    backend.seedCase('c1', { artifacts: { situation_title: 'T' } });
  });
  afterEach(() => backend.uninstall());
  const count = (cmd) => backend.calls.filter((c) => c.cmd === cmd).length;

  it('share one command while it is under way, each caller with an object of its own', async () => {
    const [a, b] = await Promise.all([loadCaseArtifacts('c1'), loadCaseArtifacts('c1')]);
    expect(a).toEqual({ situation_title: 'T' });
    expect(a).toEqual(b);
    expect(a).not.toBe(b);
    const [x, y] = await Promise.all([listCaseAliasesLocal('c1'), listCaseAliasesLocal('c1')]);
    expect(x).toBe(y);
    expect([count('db_get_case_artifacts'), count('db_list_case_aliases_local')]).toEqual([1, 1]);
    await loadCaseArtifacts('c1'); // the first one done: a read of its own
    expect(count('db_get_case_artifacts')).toBe(2);
  });

  it('never across a write: a read asked for after a write is issued after it', async () => {
    const before = getCaseArtifactsText('c1');
    const write = writeCaseArtifactsText('c1', '{"situation_title":"U"}');
    const after = getCaseArtifactsText('c1');
    expect(after).not.toBe(before);
    await Promise.all([before, write, after]);
    expect(count('db_get_case_artifacts')).toBe(2);
    expect(backend.calls.map((c) => c.cmd)).toEqual(['db_get_case_artifacts', 'db_update_case_artifacts', 'db_get_case_artifacts']);
  });
});

describe('conclusion merged as it is typed', () => {
  let backend;
  beforeEach(() => {
    backend = installFakeCaseBackend({ delay: (cmd) => (cmd === 'db_get_case_artifacts' ? 3 : 6) });
    backend.seedCase('c1', { artifacts: { situation_title: 'T' } });
  });
  afterEach(() => backend.uninstall());

  it('ends with the last typed text however the keystrokes and writes interleave', async () => {
    const saver = createLatestValueMerge('c1', (text) => situationReportPatch(text));
    const typed = 'Итоговое заключение по делу';
    for (let i = 1; i <= typed.length; i += 1) {
      saver.push(typed.slice(0, i));
      await new Promise((r) => setTimeout(r, i % 3 === 0 ? 4 : 0));
    }
    await saver.dispose();
    expect(backend.artifacts('c1').situation_report.text).toBe(typed);
    expect(backend.artifacts('c1').situation_title).toBe('T');
    // Keystrokes that came while a merge waited rode on it: far fewer writes than keys.
    const writes = backend.calls.filter((c) => c.cmd === 'db_update_case_artifacts').length;
    expect(writes).toBeGreaterThan(0);
    expect(writes).toBeLessThan(typed.length);
  });

  it('sends each edit at once, with no timer to wait for', async () => {
    const saver = createLatestValueMerge('c1', (text) => situationReportPatch(text));
    saver.push('Встреча с классом в пятницу.');
    // The read of the merge is asked for before any timer could run (the
    // window may close right after the keystroke).
    for (let i = 0; i < 10; i += 1) await Promise.resolve();
    expect(backend.calls.filter((c) => c.cmd === 'db_get_case_artifacts')).toHaveLength(1);
    await settledCaseArtifacts('c1');
    expect(backend.artifacts('c1').situation_report.text).toBe('Встреча с классом в пятницу.');
  });

  it('keeps a failed save pending and writes it on the next flush', async () => {
    const errors = [];
    const saver = createLatestValueMerge('c1', (text) => situationReportPatch(text), { onError: (e) => errors.push(e.message) });
    backend.fail('db_update_case_artifacts');
    saver.push('v1');
    await settledCaseArtifacts('c1');
    expect(errors).toEqual(['db_update_case_artifacts failed']);
    expect(saver.pending).toBe(true);
    backend.heal('db_update_case_artifacts');
    await saver.flush();
    expect(backend.artifacts('c1').situation_report.text).toBe('v1');
    expect(saver.pending).toBe(false);
  });

  it('tries again after a read that failed before its turn', async () => {
    backend.fail('db_get_case_artifacts');
    const saver = createLatestValueMerge('c1', (text) => situationReportPatch(text));
    saver.push('v1');
    await settledCaseArtifacts('c1');
    backend.heal('db_get_case_artifacts');
    saver.push('v2');
    await saver.flush();
    expect(backend.artifacts('c1').situation_report.text).toBe('v2');
  });
});
