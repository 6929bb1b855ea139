// @vitest-environment happy-dom
// The line under the case summary tells of the last save alone: a failed
// save after a good one must not stand beside "Сводка сохранена.", nor a
// good one beside the last failure.
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({ default: () => null }));

const { default: CaseSummaryView } = await import('./CaseSummaryView.jsx');

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const SAVED = /Сводка сохранена\.|Summary saved\./;

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

describe('the case summary after saves that succeed and fail in turn', () => {
  let root;
  afterEach(async () => {
    await act(async () => root?.unmount());
    delete globalThis.window.webkit;
  });

  it('shows only the last save’s outcome', async () => {
    let stored = '{}';
    let refuse = false;
    const handlers = {
      db_get_case_artifacts: () => stored,
      db_update_case_artifacts: ({ payload }) => {
        if (refuse) throw new Error('DB is locked');
        stored = payload.case_artifacts_json;
        return null;
      },
    };
    globalThis.window.webkit = { messageHandlers: { kovrel: { postMessage: ({ cmd, args }) => (handlers[cmd] ? handlers[cmd](args) : null) } } };
    const c = document.createElement('div');
    document.body.appendChild(c);
    root = createRoot(c);
    await act(async () => root.render(createElement(CaseSummaryView, { cfg: { org_type: 'school' }, caseId: 'case-1' })));
    await settle();
    const form = () => c.querySelector('.case-summary-form');
    const submit = async () => {
      await act(async () => form().requestSubmit());
      await settle();
    };

    await submit();
    expect(c.textContent).toMatch(SAVED);
    refuse = true;
    await submit();
    expect(c.textContent).not.toMatch(SAVED);
    expect(c.textContent).toMatch(/заблокирован|locked/i);
    refuse = false;
    await submit();
    expect(c.textContent).toMatch(SAVED);
    expect(c.textContent).not.toMatch(/заблокирован|locked/i);
  });
});
