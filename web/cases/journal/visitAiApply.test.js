// @vitest-environment happy-dom
// An AI result applied to a saved visit is written into it at once: when that
// write fails, the line of the save before must not stay beside the failure.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, installBridge, mountScreen, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';

const panel = vi.hoisted(() => ({ apply: null }));
vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({
  default: (props) => {
    panel.apply = props.onApplyResult;
    return null;
  },
}));

const { default: ConsultationCaseView } = await import('./ConsultationCaseView.jsx');

describe('an AI result applied to a saved visit', () => {
  afterEach(unmountScreen);

  it('leaves no earlier success line beside a failed write', async () => {
    const entries = [];
    let refuse = false;
    installBridge(
      {
        db_list_work_log_entries: () => entries.map((e) => ({ ...e })),
        db_add_work_log_entry: (args) => {
          entries.unshift({ entry_id: args.entryId, case_id: args.caseId, action_kind: args.actionKind, minutes: args.minutes, note: args.note });
          return null;
        },
        db_update_work_log_entry: () => {
          if (refuse) throw new Error('DB is locked');
          return null;
        },
        db_get_case_artifacts: () => '{}',
      },
      (cmd) => (cmd.includes('list') ? [] : null),
    );
    const cfg = { org_type: 'commercial', enabled_modules: { reception_journal: false } };
    const c = await mountScreen(ConsultationCaseView, { cfg, caseId: 'case-1', onBack: () => {} });
    await settle();
    const head = button(c, /Что делали на сессии|What was done/);
    if (head.getAttribute('aria-expanded') !== 'true') await act(async () => head.click());
    await act(async () => type(c.querySelector('.split-note-clean textarea'), 'What was done in the visit'));
    await act(async () => button(c, /^(Сохранить|Save)$/).click());
    await settle();
    expect(entries).toHaveLength(1);
    expect(c.querySelector('.visit-save-ok')).not.toBeNull();

    refuse = true;
    let failure = null;
    await act(async () => {
      await panel.apply('plan', 'Plan for the next visit', {}).catch((e) => {
        failure = e;
      });
    });
    await settle();
    expect(failure).not.toBeNull();
    expect(c.querySelector('.visit-save-ok')).toBeNull();
  });
});
