// @vitest-environment happy-dom
// The line under the case summary tells of the last save alone, whether the
// form was saved or an AI report was applied and stored: a failure must not
// stand beside "Сводка сохранена.", nor a success beside the last failure.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';

const panel = vi.hoisted(() => ({ apply: null }));
vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({
  default: (props) => {
    panel.apply = props.onApplyResult;
    return null;
  },
}));

const { default: CaseSummaryView } = await import('./CaseSummaryView.jsx');

const SAVED = /Сводка сохранена\.|Summary saved\./;
const LOCKED = /заблокирован|locked/i;

async function mount() {
  const backend = { stored: '{}', refuse: false };
  installBridge({
    db_get_case_artifacts: () => backend.stored,
    db_update_case_artifacts: ({ payload }) => {
      if (backend.refuse) throw new Error('DB is locked');
      backend.stored = payload.case_artifacts_json;
      return null;
    },
  });
  const c = await mountScreen(CaseSummaryView, { cfg: { org_type: 'school' }, caseId: 'case-1' });
  await settle();
  const submit = async () => {
    await act(async () => c.querySelector('.case-summary-form').requestSubmit());
    await settle();
  };
  // The AI panel's report applied; its failure, or null.
  const applyReport = async () => {
    let failure = null;
    await act(async () => {
      await panel.apply('report', 'Report text', { result: 'Итог' }).catch((e) => {
        failure = e;
      });
    });
    await settle();
    return failure;
  };
  return { c, backend, submit, applyReport };
}

describe('the case summary after saves that succeed and fail in turn', () => {
  afterEach(unmountScreen);

  it('shows only the last save’s outcome', async () => {
    const { c, backend, submit } = await mount();
    await submit();
    expect(c.textContent).toMatch(SAVED);
    backend.refuse = true;
    await submit();
    expect(c.textContent).not.toMatch(SAVED);
    expect(c.textContent).toMatch(LOCKED);
    backend.refuse = false;
    await submit();
    expect(c.textContent).toMatch(SAVED);
    expect(c.textContent).not.toMatch(LOCKED);
  });

  it('drops the error of a failed save once an applied report is stored', async () => {
    const { c, backend, submit, applyReport } = await mount();
    backend.refuse = true;
    await submit();
    expect(c.textContent).toMatch(LOCKED);
    backend.refuse = false;
    expect(await applyReport()).toBeNull();
    expect(backend.stored).toContain('Report text');
    expect(c.textContent).not.toMatch(LOCKED);
  });

  it('drops "saved" of the save before when storing an applied report fails', async () => {
    const { c, backend, submit, applyReport } = await mount();
    await submit();
    expect(c.textContent).toMatch(SAVED);
    backend.refuse = true;
    expect(await applyReport()).not.toBeNull();
    expect(backend.stored).not.toContain('Report text');
    expect(c.textContent).not.toMatch(SAVED);
  });
});
