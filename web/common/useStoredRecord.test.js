// @vitest-environment happy-dom
// A form over a stored record takes no input and saves nothing before its
// read has answered, and saves what it read with what the user changed.
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it } from 'vitest';
import { RecordGate, useStoredRecord } from './useStoredRecord.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
const RETRY = /^(Повторить|Retry)$/;

function mountForm() {
  const reads = [];
  const load = () => new Promise((answer, fail) => reads.push({ answer, fail }));
  const container = document.createElement('div');
  const root = createRoot(container);
  const form = { current: null };
  function Form() {
    const stored = useStoredRecord(['summary', 'c1'], load);
    form.current = stored;
    return createElement(
      RecordGate,
      { of: stored },
      createElement('textarea', { name: 'notes', value: stored.record?.notes ?? '', readOnly: true }),
      createElement('button', { type: 'submit' }, 'Сохранить сводку'),
    );
  }
  return { reads, container, form, root, mount: () => act(() => root.render(createElement(Form))) };
}

const shown = (container) => ({
  fields: container.querySelectorAll('textarea').length,
  save: [...container.querySelectorAll('button')].some((b) => b.textContent === 'Сохранить сводку'),
  retry: [...container.querySelectorAll('button')].some((b) => RETRY.test(b.textContent)),
  text: container.textContent,
});

describe('a form over a stored record', () => {
  it('shows no field and no save until its read answers; a failed read shows the error and a retry', async () => {
    const f = mountForm();
    await f.mount();
    expect(shown(f.container)).toMatchObject({ fields: 0, save: false, retry: false });
    // What the user types meanwhile goes nowhere.
    await act(async () => f.form.current.update({ notes: 'typed too early' }));
    expect(f.form.current.record).toBe(null);

    await act(async () => f.reads[0].fail(new Error('disk I/O error')));
    expect(shown(f.container)).toMatchObject({ fields: 0, save: false, retry: true });
    expect(shown(f.container).text).toContain('disk I/O error');

    const retry = [...f.container.querySelectorAll('button')].find((b) => RETRY.test(b.textContent));
    await act(async () => retry.click());
    expect(f.reads).toHaveLength(2);
    expect(shown(f.container)).toMatchObject({ fields: 0, save: false, retry: false });
    await act(async () => f.reads[1].answer({ conclusions: 'stored', notes: '' }));
    expect(shown(f.container)).toMatchObject({ fields: 1, save: true });
    await act(async () => f.root.unmount());
  });

  it('saves what it read with the user’s changes, which a read answering again keeps', async () => {
    const f = mountForm();
    await f.mount();
    await act(async () => f.reads[0].answer({ conclusions: 'stored', dynamics: 'better', notes: '' }));
    await act(async () => f.form.current.update({ notes: 'typed' }));
    expect(f.form.current.record).toEqual({ conclusions: 'stored', dynamics: 'better', notes: 'typed' });

    await act(async () => {
      f.form.current.retry();
    });
    await act(async () => f.reads[1].answer({ conclusions: 'stored', dynamics: 'newer', notes: '' }));
    expect(f.form.current.record).toEqual({ conclusions: 'stored', dynamics: 'newer', notes: 'typed' });

    // After the save the sent record is what was read; nothing is left as an edit.
    const sent = f.form.current.record;
    await act(async () => f.form.current.saved(sent));
    await act(async () => {
      f.form.current.retry();
    });
    await act(async () => f.reads[2].answer({ ...sent, notes: 'changed elsewhere' }));
    expect(f.form.current.record.notes).toBe('changed elsewhere');
    await act(async () => f.root.unmount());
  });
});
