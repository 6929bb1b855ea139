// @vitest-environment happy-dom
// The consultation plan under a saved commercial card, typed by hand and
// stored in the case: what is typed while a save is on its way stays in the
// field, and a save that failed shows no success line of an earlier one.
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import ReceptionJournal from './ReceptionJournal.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const PRIMARY = {
  record_id: 'r0',
  case_id: 'case-1',
  session_no: 0,
  content_json: JSON.stringify({ primaryDescription: 'тревога' }),
  recorded_at: '1700000000',
};

function installBridge() {
  let stored = '{}';
  const held = [];
  const plan = { hold: false, fail: false };
  const handlers = {
    db_list_session_records: () => [{ ...PRIMARY }],
    db_get_case_artifacts: () => stored,
    db_update_case_artifacts: ({ payload }) => {
      const write = () => {
        if (plan.fail) throw new Error('DB is locked');
        stored = payload.case_artifacts_json;
        return null;
      };
      if (!plan.hold) return write();
      return new Promise((done, fail) =>
        held.push(() => {
          try {
            done(write());
          } catch (e) {
            fail(e);
          }
        }),
      );
    },
  };
  globalThis.window.webkit = {
    messageHandlers: { kovrel: { postMessage: ({ cmd, args }) => (handlers[cmd] ? handlers[cmd](args) : String(cmd).startsWith('db_list') ? [] : null) } },
  };
  return { held, plan, stored: () => stored };
}

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
const button = (c, re) => [...c.querySelectorAll('button')].find((b) => re.test(b.textContent));
const planField = (c) => c.querySelector('.architect-manual-field textarea');

function type(el, value) {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

async function mount() {
  const c = document.createElement('div');
  document.body.appendChild(c);
  const root = createRoot(c);
  await act(async () => root.render(createElement(ReceptionJournal, { caseId: 'case-1', primaryOnly: true, commercial: true, terminalUserId: 'u' })));
  await settle();
  await settle();
  return { c, root };
}

describe('the consultation plan typed by hand', () => {
  let root;
  afterEach(async () => {
    await act(async () => root?.unmount());
    delete globalThis.window.webkit;
  });

  it('keeps what was typed while its save was on its way', async () => {
    const b = installBridge();
    const m = await mount();
    root = m.root;
    const { c } = m;
    await act(async () => type(planField(c), 'Plan: first meeting'));
    b.plan.hold = true;
    await act(async () => button(c, /Сохранить план/).click());
    await settle();
    expect(b.held).toHaveLength(1);

    await act(async () => type(planField(c), 'Plan: first meeting, then the parents'));
    await act(async () => b.held.shift()());
    await settle();

    expect(planField(c).value).toBe('Plan: first meeting, then the parents');
  });

  it('shows no success line of an earlier save beside a failed one', async () => {
    const b = installBridge();
    const m = await mount();
    root = m.root;
    const { c } = m;
    await act(async () => type(planField(c), 'Plan one'));
    await act(async () => button(c, /Сохранить план/).click());
    await settle();
    expect(c.textContent).toContain('План консультации сохранён в деле.');

    b.plan.fail = true;
    await act(async () => type(planField(c), 'Plan two'));
    await act(async () => button(c, /Сохранить план/).click());
    await settle();

    expect(c.textContent).toContain('DB is locked');
    expect(c.textContent).not.toContain('План консультации сохранён в деле.');
  });
});
