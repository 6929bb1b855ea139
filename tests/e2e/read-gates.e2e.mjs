// No form takes input or saves before its own read has answered, and a list
// shows and exports only its own tab's rows: the read of one form of each
// kind is held, then failed, then let through, against the real back end
// (the case summary, the visit card, the workload journal and its export,
// the settings sections); and last school year's annual report opens after
// 1 September.
import assert from 'node:assert/strict';
import path from 'node:path';
import { addWorkEntryArgs, newWorkEntry } from '../../web/common/workload/workEntries.js';
import { completeSpecialistSetup } from './fixtures.mjs';
import { docxTexts } from './office.mjs';

const PASSWORD = 'чтение-прежде-правки';
const DISK = 'disk I/O error';

// The page's calls of `cmd`: passed on, held until release(outcome) decides
// ('pass' or 'fail'), or failed with a disk error.
async function steerReads(page, cmd) {
  let mode = 'pass';
  let decide = () => {};
  let decided = Promise.resolve('pass');
  const steer = {
    held: 0,
    hold() {
      mode = 'hold';
      decided = new Promise((r) => {
        decide = r;
      });
    },
    release(outcome) {
      mode = outcome;
      decide(outcome);
    },
  };
  await page.route('**/__invoke', async (route) => {
    if (route.request().postDataJSON()?.cmd !== cmd) {
      await route.continue();
      return;
    }
    let now = mode;
    if (now === 'hold') {
      steer.held += 1;
      now = await decided;
    }
    if (now === 'fail') {
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: `sqlite ${cmd} failed: ${DISK}` }) });
      return;
    }
    await route.continue();
  });
  return steer;
}

async function signIn(page, baseURL, query = '?edition=ru') {
  await page.goto(`${baseURL}/${query}`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
}

async function startPseudonymCase(page) {
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Консультации' }).click();
  await page.getByLabel('Новый псевдоним').fill('8В, адаптация');
  await page.getByLabel('Понимаю: не ввожу полные персональные данные — только псевдоним или метку.').check();
  await page.getByRole('button', { name: 'Начать визит' }).click();
  await page.getByRole('heading', { name: '8В, адаптация' }).waitFor();
}

const consultationProfile = { edition: 'ru', enabled_modules: { reception_journal: true, consultation_journal: true } };

// "Итог": held, the summary shows no field and no save; failed, its error and
// a retry; read, the stored summary, and a save keeps what was not typed.
export async function theCaseSummaryNeverWritesOverTheStoredOneBeforeItIsRead({ page, baseURL, invoke, screenshot }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: consultationProfile });
  await signIn(page, baseURL);
  await startPseudonymCase(page);
  const [{ case_id: caseId }] = await invoke('db_list_case_summaries');
  const artifactsOf = async () => JSON.parse(await invoke('db_get_case_artifacts', { caseId }));
  const stored = {
    format: 'consultation_case_summary_v1',
    conclusions: 'Прежние выводы',
    recommendations: 'Прежние рекомендации',
    dynamics: 'Прежняя динамика',
    report_text: 'Отчёт прошлой недели',
    report_created_at: '2026-03-01T10:00:00.000Z',
  };
  await invoke('db_update_case_artifacts', {
    caseId,
    payload: { case_artifacts_json: JSON.stringify({ ...(await artifactsOf()), consultation_case_summary: stored }) },
  });

  const reads = await steerReads(page, 'db_get_case_artifacts');
  reads.hold();
  await page.getByRole('tab', { name: /Итог/ }).click();
  const view = page.locator('.case-summary-view');
  await view.locator('.record-loading').waitFor();
  assert.equal(await view.locator('textarea').count(), 0);
  assert.equal(await view.getByRole('button', { name: 'Сохранить сводку' }).count(), 0);
  await screenshot('summary-held');

  reads.release('fail');
  await view.locator('.record-failed', { hasText: DISK }).waitFor();
  assert.equal(await view.locator('textarea').count(), 0);
  assert.equal(await view.getByRole('button', { name: 'Сохранить сводку' }).count(), 0);
  assert.equal(await view.getByRole('button', { name: 'Создать отчет и заполнить итоги' }).count(), 0);
  await screenshot('summary-failed');

  reads.release('pass');
  await view.getByRole('button', { name: 'Повторить' }).click();
  const result = view.getByLabel('Итог: Текущие выводы');
  await result.waitFor();
  assert.equal(await result.inputValue(), 'Прежние выводы');
  await view.getByLabel('Динамика (заметки)').fill('Стало спокойнее на переменах');
  await view.getByRole('button', { name: 'Сохранить сводку' }).click();
  await view.getByText('Сводка сохранена.').waitFor();
  const summary = (await artifactsOf()).consultation_case_summary;
  assert.equal(summary.conclusions, 'Прежние выводы');
  assert.equal(summary.recommendations, 'Прежние рекомендации');
  assert.equal(summary.dynamics, 'Прежняя динамика');
  assert.equal(summary.report_text, 'Отчёт прошлой недели');
  assert.equal(summary.dynamics_notes, 'Стало спокойнее на переменах');
}

// The new-visit form stays locked until the case's visits have answered.
export async function theVisitCardWaitsForTheCasesVisits({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: consultationProfile });
  await signIn(page, baseURL);
  const reads = await steerReads(page, 'db_list_work_log_entries');
  reads.hold();
  await startPseudonymCase(page);
  const form = page.locator('.consultation-visit-form').first();
  await form.locator('.record-loading').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Сохранить черновик' }).count(), 0);
  assert.equal(await form.locator('textarea, input').count(), 0);

  reads.release('fail');
  await form.locator('.record-failed', { hasText: DISK }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Сохранить черновик' }).count(), 0);

  reads.release('pass');
  await form.getByRole('button', { name: 'Повторить' }).click();
  await page.getByRole('button', { name: 'Сохранить черновик' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Сохранить черновик' }).isDisabled(), false);
}

// "4А Диагностика" → "4Б Консультирование": while 4Б is read nothing of 4А
// is shown and nothing can be exported; a failed read of 4Б shows its error
// and still exports nothing; the answered 4Б list exports 4Б rows only.
export async function theWorkloadExportHoldsOnlyTheAnsweredTabsRows({ page, baseURL, invoke, queueDialogs, dataDir }) {
  const today = new Date('2026-03-23T09:00:00');
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru' } });
  const entry = (tab, id, title) => addWorkEntryArgs({ ...newWorkEntry(tab, today), entry_id: id, title });
  await invoke('db_add_work_entry', entry('journal_4a_diagnostic', 'we-4a', 'Диагностика тревожности 4А'));
  await invoke('db_add_work_entry', entry('journal_4b_consultation', 'we-4b', 'Консультация по конфликту 4Б'));
  await page.clock.setFixedTime(today);
  await signIn(page, baseURL);
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Нагрузка' }).click();
  const tab = (name) => page.getByRole('tab', { name });
  const exportButton = page.getByRole('button', { name: 'Экспорт DOCX' });
  const rows = page.locator('.workload-entry');

  await tab('4А Диагностика').click();
  await rows.filter({ hasText: 'Диагностика тревожности 4А' }).waitFor();
  const reads = await steerReads(page, 'db_list_work_entries');
  reads.hold();
  await tab('4Б Консультирование').click();
  // The month's line counts nothing of a list not read yet.
  await page.locator('.workload-summary', { hasNotText: 'записей' }).waitFor();
  assert.equal(await rows.count(), 0);
  assert.equal(await exportButton.isDisabled(), true);
  assert.equal(await page.getByRole('button', { name: '+ Запись' }).isDisabled(), true);

  reads.release('fail');
  await page.locator('.workload-toolbar .error', { hasText: DISK }).waitFor();
  assert.equal(await rows.count(), 0);
  assert.equal(await exportButton.isDisabled(), true);

  reads.release('pass');
  await tab('4А Диагностика').click();
  await rows.filter({ hasText: 'Диагностика тревожности 4А' }).waitFor();
  await tab('4Б Консультирование').click();
  await rows.filter({ hasText: 'Консультация по конфликту 4Б' }).waitFor();
  const file = path.join(dataDir, 'journal-4b.docx');
  await queueDialogs({ paths: [file] });
  await exportButton.click();
  await page.getByText(`Файл сохранён: ${file}`).waitFor();
  const text = (await docxTexts({ '4b.docx': file }))['4b.docx'];
  assert.ok(text.includes('Консультация по конфликту 4Б'), text);
  assert.ok(!text.includes('Диагностика тревожности 4А'), text);
}

// The settings sections: held, the loading line; failed, the reason and a
// second read, with no field and no save; read, the sections with the
// stored values.
export async function theSettingsSectionsWaitForTheStoredRecords({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD });
  await signIn(page, baseURL, '');
  await page.locator('aside.workspace-sidebar').waitFor();
  const reads = await steerReads(page, 'db_get_specialist_profile');
  reads.hold();
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByText('Загружаем настройки…').waitFor();
  assert.equal(await page.locator('.terminal-settings-embedded').locator('input, textarea, select').count(), 0);

  reads.release('fail');
  await page.getByText(`Не удалось загрузить настройки: sqlite db_get_specialist_profile failed: ${DISK}`).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Сохранить' }).count(), 0);
  assert.equal(await page.locator('.terminal-settings-content').locator('input, textarea, select').count(), 0);

  reads.release('pass');
  await page.getByRole('button', { name: 'Загрузить настройки снова' }).click();
  await page.getByRole('button', { name: 'Сохранить' }).waitFor();
  await page.getByRole('button', { name: 'Организация' }).click();
  assert.equal(await page.getByLabel('Job Title').inputValue(), 'Педагог-психолог');
}

// On 1 September the new school year's report is empty; the screen says
// that last year's has texts and opens it.
export async function lastYearsAnnualReportOpensAfterTheFirstOfSeptember({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru' } });
  await invoke('db_save_annual_report', {
    report: { school_year: '2024-2025', students_text: 'Итоги прошлого года: 40 консультаций', conclusions_text: 'Выводы прошлого года' },
  });
  await page.clock.setFixedTime(new Date(2025, 8, 1, 0, 30));
  await signIn(page, baseURL);
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Годовой отчет' }).click();
  const report = page.locator('.annual-report');
  const year = report.getByLabel('Учебный год');
  await report.locator('.annual-earlier', { hasText: 'В учебном году 2025-2026 текстов отчёта пока нет. Есть отчёт за 2024-2025.' }).waitFor();
  assert.equal(await year.inputValue(), '2025-2026');
  assert.equal(await report.locator('textarea').first().inputValue(), '');

  await report.getByRole('button', { name: 'Открыть 2024-2025' }).click();
  await report.locator('.annual-saving').waitFor();
  assert.equal(await year.inputValue(), '2024-2025');
  assert.equal(await report.locator('textarea').first().inputValue(), 'Итоги прошлого года: 40 консультаций');
  assert.equal(await report.locator('.annual-earlier').count(), 0);

  // Typing goes to the year on screen.
  await report.locator('textarea').nth(1).fill('Дописано в сентябре');
  await report.locator('textarea').nth(1).blur();
  await report.locator('.annual-saving', { hasText: 'Тексты сохранены в профиле.' }).waitFor();
  const last = await invoke('db_get_annual_report', { schoolYear: '2024-2025' });
  assert.equal(last.teachers_parents_text, 'Дописано в сентябре');
  assert.equal((await invoke('db_get_annual_report', { schoolYear: '2025-2026' })).teachers_parents_text, '');

  await year.selectOption('2025-2026');
  await report.locator('.annual-earlier').waitFor();
  assert.equal(await report.locator('textarea').nth(1).inputValue(), '');
}
