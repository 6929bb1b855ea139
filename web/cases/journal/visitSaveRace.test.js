// @vitest-environment happy-dom
// A visit whose save is still under way when the user starts another one
// from the visit strip: the save's answer must not bind the other visit's
// form to the saved entry, or the next save writes it over that entry.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, installBridge, mountScreen, releaseHeld, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';

vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({ default: () => null }));

import ConsultationCaseView from './ConsultationCaseView.jsx';

function installVisitBridge() {
  const entries = [];
  const held = [];
  const writes = [];
  const handlers = {
    db_list_work_log_entries: () => entries.map((e) => ({ ...e })),
    db_add_work_log_entry: (args) =>
      new Promise((done) =>
        held.push(() => {
          entries.unshift({ entry_id: args.entryId, case_id: args.caseId, action_kind: args.actionKind, minutes: args.minutes, note: args.note });
          writes.push(['add', args.entryId, args.note]);
          done(null);
        }),
      ),
    db_update_work_log_entry: ({ entryId, payload }) => {
      const e = entries.find((x) => x.entry_id === entryId);
      if (e) Object.assign(e, payload);
      writes.push(['update', entryId, payload.note]);
      return null;
    },
    db_get_case_artifacts: () => '{}',
  };
  installBridge(handlers, (cmd) => (cmd.startsWith('db_list') || cmd.includes('list') ? [] : null));
  return { entries, held, writes };
}

async function openStepTwo(c) {
  const head = button(c, /Что делали на сессии|What was done/);
  if (head.getAttribute('aria-expanded') !== 'true') await act(async () => head.click());
}

describe('a visit saved while another is started', () => {
  afterEach(unmountScreen);

  it('keeps the first visit as saved and stores the second as a visit of its own', async () => {
    const b = installVisitBridge();
    const cfg = { org_type: 'commercial', enabled_modules: { reception_journal: false } };
    const c = await mountScreen(ConsultationCaseView, { cfg, caseId: 'case-1', onBack: () => {} });
    await settle();

    // Visit A: typed and saved; the save's write waits.
    await openStepTwo(c);
    await act(async () => type(c.querySelector('.split-note-clean textarea'), 'A: what was done in visit A'));
    await act(async () => button(c, /^(Сохранить|Save)$/).click());
    await settle();
    expect(b.held).toHaveLength(1);

    // While it is on its way the user starts a new visit from the strip.
    await act(async () => button(c, /^\+/).click());
    await settle();
    expect(c.querySelector('.split-note-clean textarea')?.value ?? '').toBe('');

    // A's save answers.
    await act(async () => b.held.shift()());
    await settle();

    // Visit B is typed and saved.
    await openStepTwo(c);
    await act(async () => type(c.querySelector('.split-note-clean textarea'), 'B: what was done in visit B'));
    const saveB = button(c, /^(Сохранить|Save|Сохранить изменения|Save Changes)$/);
    await act(async () => saveB.click());
    await settle();
    await releaseHeld(b.held);

    // Both visits are stored, each with its own text.
    expect(b.entries).toHaveLength(2);
    expect(b.entries.some((e) => String(e.note).includes('visit A'))).toBe(true);
    expect(b.entries.some((e) => String(e.note).includes('visit B'))).toBe(true);
  });
});
