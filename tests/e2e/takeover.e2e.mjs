// What the shell's plugins add to every page: native alert/confirm and
// external links, and the native file dialogs behind openDialog/saveDialog.
import assert from 'node:assert/strict';
import { until } from './fixtures.mjs';

export async function externalBlankLinksOpenOutsideAndThePageStays({ page, baseURL, dialogLog }) {
  await page.goto(`${baseURL}/`);
  await page.evaluate(() => {
    const add = (href, target, text) => {
      const a = document.createElement('a');
      a.href = href;
      if (target) a.target = target;
      a.innerHTML = `<span>${text}</span>`;
      document.body.appendChild(a);
    };
    add('https://example.org/notes', '_blank', 'notes');
    add('mailto:support@example.org', '_blank', 'mail');
    add('ftp://example.org/file', '_blank', 'ftp');
  });
  // Each click's message travels on its own, so the next click waits for the
  // link before it to be opened; then a moment in which the refused one could
  // have shown up.
  await page.click('text=notes');
  await until('the first link opened', async () => (await dialogLog()).opened.length >= 1);
  await page.click('text=mail');
  await until('the second link opened', async () => (await dialogLog()).opened.length >= 2);
  await page.click('text=ftp');
  assert.equal(page.url(), `${baseURL}/`);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
  const log = await dialogLog();
  assert.deepEqual(log.opened, ['https://example.org/notes', 'mailto:support@example.org']);
}

export async function alertDoesNotWaitAndConfirmResolvesWithTheAnswer({ page, baseURL, queueDialogs, dialogLog }) {
  await page.goto(`${baseURL}/`);
  await queueDialogs({ answers: [false, true] });
  const answers = await page.evaluate(async () => {
    const returned = window.alert('Сохранено');
    return [returned === undefined, await window.confirm('Удалить?'), await window.confirm('Точно?')];
  });
  assert.deepEqual(answers, [true, false, true]);
  // The alert is not awaited: its message may reach the shell after the questions.
  let messages = [];
  for (let i = 0; i < 20 && messages.length < 3; i += 1) {
    ({ messages } = await dialogLog());
    if (messages.length < 3) await new Promise((r) => setTimeout(r, 100));
  }
  const shown = messages.map((m) => [m.message, m.question]);
  assert.deepEqual(
    shown.filter(([, q]) => q),
    [
      ['Удалить?', true],
      ['Точно?', true],
    ],
  );
  assert.deepEqual(
    shown.filter(([, q]) => !q),
    [['Сохранено', false]],
  );
}

export async function fileDialogsAnswerTheQueuedPathsOrNull({ page, baseURL, queueDialogs, dialogLog }) {
  await page.goto(`${baseURL}/`);
  await queueDialogs({ paths: ['/tmp/plan.docx', null] });
  const chosen = await page.evaluate(async () => {
    const save = (options) => window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'plugin:dialog|save', args: { options } });
    return [await save({ defaultPath: 'plan.docx', filters: [{ name: 'Word document', extensions: ['docx'] }] }), await save({})];
  });
  assert.deepEqual(chosen, ['/tmp/plan.docx', null]);
  const { dialogs } = await dialogLog();
  assert.equal(dialogs[0].kind, 'save');
  assert.equal(dialogs[0].defaultPath, 'plan.docx');
  assert.deepEqual(dialogs[0].filters, [{ name: 'Word document', extensions: ['docx'] }]);
}
