// @vitest-environment happy-dom
// What the case view writes into the case: the conclusion as it is typed or
// applied and each analysis the copilot made must say on the error line when
// their write fails (an applied conclusion that was not stored is refused,
// so the copilot keeps its answer), and notes typed while a save of the
// notes is on its way stay in the field.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, releaseHeld, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';

const panel = vi.hoisted(() => ({ props: null }));
vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({
  default: (props) => {
    panel.props = props;
    return null;
  },
}));

const { default: CaseView } = await import('./CaseView.jsx');

const cfg = { org_type: 'school', enabled_modules: {} };

async function openCase(stored) {
  const backend = { stored: JSON.stringify(stored), refuse: false, hold: false, held: [] };
  const write = (payload) => {
    if (backend.refuse) throw new Error('disk I/O error');
    backend.stored = payload.case_artifacts_json;
    return null;
  };
  installBridge(
    {
      db_get_case_artifacts: () => backend.stored,
      db_update_case_artifacts: ({ payload }) => {
        if (!backend.hold) return write(payload);
        return new Promise((done) => backend.held.push(() => done(write(payload))));
      },
    },
    emptyLists,
  );
  const c = await mountScreen(CaseView, { cfg, caseId: 'case-1', onBack: () => {}, onNavigate: () => {} });
  await settle();
  await settle();
  const errorLine = () => c.querySelector('.case-copilot .error')?.textContent ?? '';
  return { c, backend, errorLine, storedArtifacts: () => JSON.parse(backend.stored) };
}

describe('case view writes that fail', () => {
  afterEach(unmountScreen);

  it('refuses an applied conclusion that could not be stored and says why', async () => {
    const { backend, errorLine, storedArtifacts } = await openCase({ situation_title: 'Конфликт в 7Б' });
    backend.refuse = true;
    let failure = null;
    await act(async () => {
      await panel.props.onApplyResult('report', 'Итоговое заключение').catch((e) => {
        failure = e;
      });
    });
    await settle();
    expect(failure).not.toBeNull();
    expect(errorLine()).toContain('disk I/O error');
    expect(storedArtifacts().situation_report).toBeUndefined();
  });

  it('shows a typed conclusion that was not stored on the error line, until a later edit is', async () => {
    const { c, backend, errorLine, storedArtifacts } = await openCase({ situation_report: { text: 'Черновик' } });
    const field = c.querySelector('.case-report textarea');
    backend.refuse = true;
    await act(async () => type(field, 'Черновик, дополненный'));
    await settle();
    expect(errorLine()).toContain('disk I/O error');
    expect(storedArtifacts().situation_report.text).toBe('Черновик');

    backend.refuse = false;
    await act(async () => type(field, 'Черновик, дополненный и исправленный'));
    await settle();
    expect(storedArtifacts().situation_report.text).toBe('Черновик, дополненный и исправленный');
    expect(errorLine()).toBe('');
  });

  it('does not list an analysis that could not be stored', async () => {
    const { c, backend, errorLine } = await openCase({ situation_title: 'Конфликт в 7Б' });
    backend.refuse = true;
    await act(async () => panel.props.onAnalysisSaved('Анализ ситуации', 'Текст анализа'));
    await settle();
    expect(errorLine()).toContain('disk I/O error');
    expect(c.querySelector('.case-history')).toBeNull();
  });

  it('keeps notes typed while their save is on its way', async () => {
    const { c, backend, storedArtifacts } = await openCase({ situation_title: 'Конфликт в 7Б' });
    const notes = c.querySelector('textarea[aria-label="Заметки по делу"], textarea[aria-label="Case notes"]');
    await act(async () => type(notes, 'Первая встреча'));
    backend.hold = true;
    await act(async () => button(c, /Сохранить заметки|Save notes/).click());
    await settle();
    await act(async () => type(notes, 'Первая встреча, затем класс'));
    await releaseHeld(backend.held);
    expect(storedArtifacts().situation_notes_append).toBe('Первая встреча');
    expect(notes.value).toBe('Первая встреча, затем класс');
  });
});
