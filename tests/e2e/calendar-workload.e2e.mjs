// The calendar and the workload screens against the real back end, on a
// fixed day (Monday 23 March 2026): a weekly series of 8 booked, one session
// edited and attendance marked, a failed save retried without duplicates,
// the month's payouts of a commercial centre; a school specialist's work
// entries exported to the journals 4А and 4Б and read back in LibreOffice.
import assert from 'node:assert/strict';
import path from 'node:path';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { docxTexts } from './office.mjs';

const PASSWORD = 'календарь-и-нагрузка';
const TODAY = new Date('2026-03-23T09:00:00');

async function openSection(page, baseURL, label) {
  await page.clock.setFixedTime(TODAY);
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: label }).click();
}

const dialog = (page) => page.locator('.calendar-dialog');
const field = (page, label) => dialog(page).getByLabel(label);
const cell = (page, day, hour) => page.locator(`td[data-cell="${day}:${hour}"]`);

async function saveDialog(page) {
  await dialog(page).getByRole('button', { name: 'Сохранить' }).click();
  await dialog(page).waitFor({ state: 'detached' });
  await page.locator('.calendar-grid').waitFor();
}

const allSlots = (invoke) => invoke('db_list_calendar_slots', {});
const localStart = (s) => {
  const d = new Date(s.start_time * 1000);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')} ${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
};

// The clients the calendar books.
const CLIENTS = { names: ['Анна Смирнова', 'Пётр Иванов', 'Олег Сидоров'] };

export async function aWeeklySeriesItsAttendanceAndTheMonthsPayouts({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(CLIENTS);
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', org_type: 'commercial' } });
  await invoke('db_save_specialist_profile', {
    payload: { display_name: 'Ольга Петрова', role_text: 'Психолог', weekly_contract_minutes: 100, rate_type: 'percent', rate_value: 40 },
  });
  await openSection(page, baseURL, 'Календарь');
  await page.locator('.calendar-week-label', { hasText: '23 марта — 29 марта' }).waitFor();

  // A weekly series of 8 from today at 10:00.
  await page.getByRole('button', { name: '+ Запись' }).click();
  await field(page, 'Имя клиента (если нет в Реестре или для уточнения)').fill('Анна Смирнова');
  await field(page, 'Время начала').fill('10:00');
  await field(page, 'Повторять (недель)').fill('8');
  await saveDialog(page);
  const series = (await allSlots(invoke)).sort((a, b) => a.start_time - b.start_time);
  assert.equal(series.length, 8);
  assert.equal(new Set(series.map((s) => s.slot_id)).size, 8);
  assert.deepEqual(
    series.map(localStart),
    ['03-23', '03-30', '04-06', '04-13', '04-20', '04-27', '05-04', '05-11'].map((d) => `2026-${d} 10:00`),
  );
  assert.ok(series.every((s) => s.recurrence_weeks === 8 && s.end_time - s.start_time === 3000 && s.buffer_minutes === 15));

  // Attendance of today's session: the dialog opens with the stored name.
  await cell(page, 0, 10)
    .getByRole('button', { name: /Анна Смирнова/ })
    .click();
  assert.equal(await field(page, 'Имя клиента (если нет в Реестре или для уточнения)').inputValue(), 'Анна Смирнова');
  await field(page, 'Статус посещения').selectOption('attended');
  await saveDialog(page);
  await cell(page, 0, 10).getByText('Консультация (Состоялась)').waitFor();

  // Next week's session is edited: a missed session billed at 2000.
  await page.getByRole('button', { name: 'Вперед →' }).click();
  await page.locator('.calendar-week-label', { hasText: '30 марта — 5 апреля' }).waitFor();
  await cell(page, 0, 10)
    .getByRole('button', { name: /Анна Смирнова/ })
    .click();
  await field(page, 'Стоимость сеанса (руб)').fill('2000');
  await field(page, 'Статус посещения').selectOption('no_show_billed');
  await field(page, 'Заметки / примечания').fill('Предупредила за час');
  await saveDialog(page);
  await cell(page, 0, 10).getByText('Неявка (оплачивается)').waitFor();

  // Back to this week: a session cancelled in time and a group event.
  await page.getByRole('button', { name: '← Назад' }).click();
  await cell(page, 2, 14).click();
  assert.equal(await field(page, 'Дата').inputValue(), '2026-03-25');
  assert.equal(await field(page, 'Время начала').inputValue(), '14:00');
  await field(page, 'Имя клиента (если нет в Реестре или для уточнения)').fill('Пётр Иванов');
  await field(page, 'Статус посещения').selectOption('cancelled_on_time');
  await saveDialog(page);
  await cell(page, 3, 16).click();
  // A date left empty is refused in Russian, not by the browser's own English text.
  await field(page, 'Дата').fill('');
  await dialog(page).getByRole('button', { name: 'Сохранить' }).click();
  assert.equal(await field(page, 'Дата').evaluate((el) => el.validationMessage), 'Укажите дату (дд.мм.гггг).');
  await field(page, 'Дата').fill('2026-03-26');
  assert.equal(await field(page, 'Дата').evaluate((el) => el.validationMessage), '');
  await field(page, 'Тип события').selectOption('group');
  await field(page, 'Название события / Дело').fill('Тренинг для 7Б');
  await saveDialog(page);
  await cell(page, 3, 16).getByText('Групповая работа').waitFor();
  await screenshot('calendar-week');

  const stored = await allSlots(invoke);
  assert.equal(stored.length, 10);
  const byStart = Object.fromEntries(stored.map((s) => [localStart(s), s]));
  assert.equal(byStart['2026-03-23 10:00'].visit_status, 'attended');
  assert.equal(byStart['2026-03-23 10:00'].client_name, 'Анна Смирнова');
  assert.equal(byStart['2026-03-30 10:00'].notes, 'Price: 2000\nПредупредила за час');
  assert.equal(byStart['2026-03-26 16:00'].visit_status, 'group');
  assert.equal(byStart['2026-04-06 10:00'].visit_status, 'scheduled');

  // A series whose second save fails shows the error; saving again stores
  // the three slots once.
  let saves = 0;
  await page.route('**/__invoke', async (route) => {
    const body = route.request().postDataJSON();
    if (body?.cmd === 'db_save_calendar_slot' && (saves += 1) === 2) {
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: 'sqlite save calendar slot failed: disk I/O error' }) });
    } else await route.continue();
  });
  await page.getByRole('button', { name: '+ Запись' }).click();
  await field(page, 'Имя клиента (если нет в Реестре или для уточнения)').fill('Олег Сидоров');
  await field(page, 'Дата').fill('2026-05-05');
  await field(page, 'Повторять (недель)').fill('3');
  await dialog(page).getByRole('button', { name: 'Сохранить' }).click();
  await dialog(page).getByText('Не удалось сохранить сеанс: sqlite save calendar slot failed: disk I/O error').waitFor();
  await saveDialog(page);
  await page.unroute('**/__invoke');
  const oleg = (await allSlots(invoke)).filter((s) => s.client_name === 'Олег Сидоров');
  assert.deepEqual(oleg.map(localStart).sort(), ['2026-05-05 12:00', '2026-05-12 12:00', '2026-05-19 12:00']);

  // A failed week load shows its error; the next load clears it.
  await page.route('**/__invoke', async (route) => {
    if (route.request().postDataJSON()?.cmd === 'db_list_calendar_slots') {
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: 'sqlite query calendar slots list failed: disk I/O error' }) });
    } else await route.continue();
  });
  await page.getByRole('button', { name: 'Вперед →' }).click();
  await page.getByText('Не удалось загрузить расписание: sqlite query calendar slots list failed: disk I/O error').waitFor();
  await page.unroute('**/__invoke');
  await page.getByRole('button', { name: '← Назад' }).click();
  // The week's slots are still on the screen from before: the error goes
  // once the new load has answered.
  await cell(page, 0, 10).getByText('Консультация (Состоялась)').waitFor();
  await page.locator('.calendar-screen .error').waitFor({ state: 'detached' });

  // The month's payouts: the attended session at the default 3000 and the
  // billed no-show at 2000 make 5000, 40 % of it 2000.
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Учет и выплаты' }).click();
  await page.getByRole('heading', { name: 'Учет сессий и выплаты' }).waitFor();
  await page.locator('.payout-month-label', { hasText: 'Март 2026' }).waitFor();
  const tiles = page.locator('.payout-tile');
  await tiles.first().getByText('Запланировано: 4').waitFor();
  const tileTexts = await tiles.allInnerTexts();
  assert.match(tileTexts[0], /Проведено сессий\s+1\s+Запланировано: 4/);
  assert.match(tileTexts[1], /Неявки \(оплачиваемые\)\s+1\s+Отмены вовремя: 1/);
  assert.match(tileTexts[2], /Выручка за месяц\s+5\D?000 руб/);
  assert.match(tileTexts[3], /К выплате специалисту\s+2\D?000 руб\s+40% от сессии/);
  const rows = await page.locator('.payout-table tbody tr').allInnerTexts();
  assert.equal(rows.length, 4);
  assert.ok(
    rows.some((r) => /30\.03.*Анна Смирнова\s+Неявка \(оплачивается\)\s+2000 руб\s+800 руб\s+Предупредила за час/s.test(r)),
    rows.join('\n'),
  );
  assert.ok(
    rows.some((r) => /Тренинг для 7Б\s+group\s+3000 руб\s+0 руб/.test(r)),
    rows.join('\n'),
  );
  await screenshot('payouts-march');
  await page.getByRole('button', { name: 'Следующий месяц →' }).click();
  await page.locator('.payout-month-label', { hasText: 'Апрель 2026' }).waitFor();
  await tiles.first().getByText('Запланировано: 4').waitFor();
  assert.match((await tiles.allInnerTexts())[3], /0 руб/);
}
aWeeklySeriesItsAttendanceAndTheMonthsPayouts.timeoutMs = 60_000;

async function newEntry(page, { date, kind, title, subject, notes, more = {} }) {
  await page.getByRole('button', { name: '+ Запись' }).click();
  const editor = page.locator('.workload-editor');
  if (date) await editor.getByLabel('Дата').fill(date);
  if (kind) await editor.getByLabel('Вид работы').selectOption(kind);
  if (title) await editor.getByLabel('Название / тема').fill(title);
  if (subject) await editor.getByLabel('С кем / ФИО / участники').fill(subject);
  if (notes) await editor.getByLabel('Примечание / динамика').fill(notes);
  if (Object.keys(more).length > 0) {
    await editor.getByText('Дополнительно для бланка журнала').click();
    for (const [label, value] of Object.entries(more)) await editor.getByLabel(label, { exact: true }).fill(value);
  }
  await editor.getByRole('button', { name: 'Сохранить' }).click();
  await editor.getByText('Запись сохранена.').waitFor();
  await editor.getByRole('button', { name: 'Удалить' }).waitFor();
}

export async function workEntriesExportedToTheJournals4aAnd4b({ page, baseURL, invoke, queueDialogs, dialogLog, dataDir, screenshot }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru' } });
  await openSection(page, baseURL, 'Нагрузка');
  await page.getByRole('heading', { name: 'Нагрузка и журналы' }).waitFor();
  await page.getByText('За выбранный период записей нет — нажмите «+ Запись».').waitFor();
  const tab = (name) => page.getByRole('tab', { name });

  await tab('4А Диагностика').click();
  await newEntry(page, {
    title: 'Тревожность перед экзаменом',
    subject: 'Ученик 9А',
    notes: 'Рекомендована повторная встреча',
    more: { 'От кого запрос': 'Классный руководитель', 'Аудитория / возраст': '15 лет' },
  });
  await tab('4Б Консультирование').click();
  await newEntry(page, { title: 'Конфликт с одноклассниками', notes: 'Стало спокойнее', more: { 'Код / аноним': 'K-17' } });
  await newEntry(page, { date: '2026-03-20', kind: 'family_session', title: 'Семейная встреча' });
  await page.locator('.workload-summary', { hasText: '2 записей · 60 мин' }).waitFor();

  // A change of kind keeps the minutes typed (30); an entry of a kind outside
  // the journals stays in the month's list.
  await tab('Все записи').click();
  await newEntry(page, { kind: 'methodology_work', title: 'Педсовет' });
  await page.locator('.workload-summary', { hasText: 'март 2026 г. · 4 записей · 180 мин' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Экспорт DOCX' }).isDisabled(), true);
  const stored = await invoke('db_list_work_entries', { activityKinds: null, fromDate: null, toDate: null });
  assert.deepEqual(stored.map((e) => [e.work_date, e.activity_kind, e.minutes_actual]).sort(), [
    ['2026-03-20', 'family_session', 30],
    ['2026-03-23', 'assessment', 90],
    ['2026-03-23', 'consultation', 30],
    ['2026-03-23', 'methodology_work', 30],
  ]);

  // A cancelled dialog writes nothing and says nothing; then both journals are written.
  const file4a = path.join(dataDir, 'journal-4a.docx');
  const file4b = path.join(dataDir, 'journal-4b.docx');
  await tab('4Б Консультирование').click();
  await page.locator('.workload-entry').nth(1).waitFor();
  await queueDialogs({ paths: [null, file4b] });
  await page.getByRole('button', { name: 'Экспорт DOCX' }).click();
  await page.getByRole('button', { name: 'Экспорт DOCX' }).and(page.locator(':enabled')).waitFor();
  assert.equal(await page.locator('.workload-toolbar .error, .workload-toolbar .ok').count(), 0);
  await page.getByRole('button', { name: 'Экспорт DOCX' }).click();
  await page.getByText(`Файл сохранён: ${file4b}`).waitFor();
  await tab('4А Диагностика').click();
  await page.locator('.workload-entry').first().waitFor();
  await queueDialogs({ paths: [file4a] });
  await page.getByRole('button', { name: 'Экспорт DOCX' }).click();
  await page.getByText(`Файл сохранён: ${file4a}`).waitFor();
  await screenshot('journal-4a-exported');

  const asked = (await dialogLog()).dialogs.filter((e) => JSON.stringify(e).includes('Form_'));
  const names = asked.map((e) => JSON.stringify(e).match(/Form_[^"]*\.docx/)[0]);
  assert.deepEqual(names, [
    'Form_4Б_journal_4b_consultation_2026-03-23.docx',
    'Form_4Б_journal_4b_consultation_2026-03-23.docx',
    'Form_4А_journal_4a_diagnostic_2026-03-23.docx',
  ]);
  assert.deepEqual(asked[0].filters, [{ extensions: ['docx'], name: 'Word' }]);

  const texts = await docxTexts({ '4a.docx': file4a, '4b.docx': file4b });
  const flat = (t) => t.replace(/\s+/g, ' ');
  const a = flat(texts['4a.docx']);
  assert.match(a, /Форма № 4А\. Журнал диагностики/);
  assert.match(a, /Реквизиты Форма № 4А: Журнал диагностики Организация: Школа №3 Педагог-психолог: Ольга Петрова Период: март 2026 г\. Таблица/);
  // The typed topic stands after the kind of diagnostics.
  assert.match(a, /Диагностика \/ обследование:.*Тревожность перед экзаменом/);
  // Dates as the Russian edition writes them.
  for (const word of [
    'Дата и время',
    'Обследуемый',
    'Запрос и характер',
    'Примечания',
    '23.03.2026',
    'Ученик 9А;',
    '15 лет',
    'Классный',
    'Рекомендован',
    'повторная',
    'встреча',
    'экзаменом',
  ]) {
    assert.ok(a.includes(word), `4А lacks ${word}: ${a}`);
  }
  const b = flat(texts['4b.docx']);
  assert.match(b, /Примечание: Первичная\/повторная и анонимный код — поля consultation \/ work_entry\./);
  for (const word of [
    'Время',
    'Консультируемые',
    'Повод и проблемы',
    'Динамика / примечание',
    '23.03.2026',
    '20.03.2026',
    'K-17',
    'Конфликт',
    'спокойнее;',
    'Семейная встреча',
    '—',
  ]) {
    assert.ok(b.includes(word), `4Б lacks ${word}: ${b}`);
  }
  assert.ok(b.indexOf('K-17') < b.indexOf('Семейная встреча'), 'the newest entry comes first');
  assert.ok(!a.includes('Конфликт') && !b.includes('Тревожность') && !b.includes('Педсовет'));
  assert.ok(!/2026-03-2[03]/.test(a + b), 'no ISO date in the journals');
}
workEntriesExportedToTheJournals4aAnd4b.timeoutMs = 90_000;

// Fails the next call of a command with the given back-end text.
async function failNext(page, command, err) {
  let failed = false;
  await page.route('**/__invoke', async (route) => {
    if (!failed && route.request().postDataJSON()?.cmd === command) {
      failed = true;
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err }) });
    } else await route.continue();
  });
}

// A work entry opened from the list and saved again changes in place (no
// second entry, the fields not on the form kept); its deletion asks first,
// says why when it fails, and removes the entry from the list and the store.
// The number of yes/no questions the page has asked so far.
const questionsAsked = async (dialogLog) => (await dialogLog()).messages.filter((m) => m.question).length;

export async function aWorkEntryEditedInPlaceThenDeleted({ page, baseURL, invoke, queueDialogs, dialogLog, screenshot }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru' } });
  await openSection(page, baseURL, 'Нагрузка');
  await page.getByRole('heading', { name: 'Нагрузка и журналы' }).waitFor();
  await newEntry(page, { title: 'Разговор с классным руководителем', notes: 'Первая встреча', more: { 'Код / аноним': 'K-17' } });
  await newEntry(page, { kind: 'methodology_work', title: 'Педсовет' });
  await page.locator('.workload-summary', { hasText: '2 записей · 60 мин' }).waitFor();
  const all = () => invoke('db_list_work_entries', { activityKinds: null, fromDate: null, toDate: null });
  const [first] = (await all()).filter((e) => e.title === 'Разговор с классным руководителем');

  const editor = page.locator('.workload-editor');
  await page.locator('.workload-entry', { hasText: 'Разговор с классным руководителем' }).click();
  await editor.getByRole('heading', { name: 'Редактирование записи' }).waitFor();
  await editor.getByLabel('Минуты').fill('45');
  await editor.getByLabel('Название / тема').fill('Разговор с классным руководителем и мамой');
  await editor.getByRole('button', { name: 'Сохранить' }).click();
  await editor.getByText('Запись сохранена.').waitFor();
  await page.locator('.workload-summary', { hasText: '2 записей · 75 мин' }).waitFor();
  const edited = (await all()).find((e) => e.entry_id === first.entry_id);
  assert.deepEqual(
    [edited.minutes_actual, edited.title, edited.notes, edited.anonymous_code, edited.activity_kind, edited.work_date],
    [45, 'Разговор с классным руководителем и мамой', 'Первая встреча', 'K-17', first.activity_kind, first.work_date],
  );
  assert.equal((await all()).length, 2);
  await screenshot('edited');

  // Declined: nothing is deleted and the editor stays.
  await queueDialogs({ answers: [false] });
  await editor.getByRole('button', { name: 'Удалить' }).click();
  await until('the question', async () => (await questionsAsked(dialogLog)) === 1);
  await editor.getByRole('button', { name: 'Удалить' }).and(page.locator(':enabled')).waitFor();
  assert.equal((await all()).length, 2);
  // Failed: the back end's text on the error line, the entry kept.
  await failNext(page, 'db_delete_work_entry', 'sqlite delete work entry failed: disk I/O error');
  await queueDialogs({ answers: [true] });
  await editor.getByRole('button', { name: 'Удалить' }).click();
  await page.getByText('sqlite delete work entry failed: disk I/O error').waitFor();
  assert.equal((await all()).length, 2);
  await page.unroute('**/__invoke');
  // Accepted: gone from the list and the store, the editor closed.
  await queueDialogs({ answers: [true] });
  await editor.getByRole('button', { name: 'Удалить' }).click();
  await editor.waitFor({ state: 'detached' });
  await page.locator('.workload-summary', { hasText: '1 записей · 30 мин' }).waitFor();
  assert.deepEqual(
    (await all()).map((e) => e.title),
    ['Педсовет'],
  );
  assert.deepEqual(
    await page
      .locator('.workload-entry')
      .allInnerTexts()
      .then((t) => t.map((x) => x.includes('Педсовет'))),
    [true],
  );
}

// A booked session deleted from its dialog: a declined question keeps it,
// a failed delete says why in the dialog, an accepted one empties its cell
// and the store, and leaves the other sessions of the week.
export async function aSessionDeletedFromItsDialog({ page, baseURL, invoke, queueDialogs, dialogLog, declarePeople }) {
  declarePeople({ names: ['Мария Кузнецова', 'Илья Белов'] });
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', org_type: 'commercial' } });
  await openSection(page, baseURL, 'Календарь');
  await page.locator('.calendar-week-label', { hasText: '23 марта — 29 марта' }).waitFor();
  for (const [day, hour, name] of [
    [0, 10, 'Мария Кузнецова'],
    [1, 12, 'Илья Белов'],
  ]) {
    await cell(page, day, hour).click();
    await field(page, 'Имя клиента (если нет в Реестре или для уточнения)').fill(name);
    await saveDialog(page);
    await cell(page, day, hour)
      .getByRole('button', { name: new RegExp(name) })
      .waitFor();
  }
  assert.equal((await allSlots(invoke)).length, 2);

  const open = () =>
    cell(page, 0, 10)
      .getByRole('button', { name: /Мария Кузнецова/ })
      .click();
  await open();
  await queueDialogs({ answers: [false] });
  await dialog(page).getByRole('button', { name: 'Удалить' }).click();
  await until('the question', async () => (await questionsAsked(dialogLog)) === 1);
  await dialog(page).getByRole('button', { name: 'Удалить' }).and(page.locator(':enabled')).waitFor();
  assert.equal((await allSlots(invoke)).length, 2);

  await failNext(page, 'db_delete_calendar_slot', 'sqlite delete calendar slot failed: disk I/O error');
  await queueDialogs({ answers: [true] });
  await dialog(page).getByRole('button', { name: 'Удалить' }).click();
  await dialog(page).getByText('Не удалось удалить сеанс: sqlite delete calendar slot failed: disk I/O error').waitFor();
  assert.equal((await allSlots(invoke)).length, 2);
  await page.unroute('**/__invoke');

  await queueDialogs({ answers: [true] });
  await dialog(page).getByRole('button', { name: 'Удалить' }).click();
  await dialog(page).waitFor({ state: 'detached' });
  await until(
    'the emptied cell',
    async () =>
      (await cell(page, 0, 10)
        .getByRole('button', { name: /Мария Кузнецова/ })
        .count()) === 0,
  );
  assert.deepEqual(
    (await allSlots(invoke)).map((s) => s.client_name),
    ['Илья Белов'],
  );
  await cell(page, 1, 12)
    .getByRole('button', { name: /Илья Белов/ })
    .waitFor();
}

// Three visits of two registry pupils in the 4Б journal, as the visit form
// writes their work entries (each coded "[Ученик №1]" by its own text): the
// exported journal, read back in LibreOffice, names the two pupils by two
// codes, the repeat visit by the first one's, and neither by name.
export async function journal4bTellsTwoPupilsApart({ page, baseURL, invoke, queueDialogs, dataDir, screenshot, declarePeople }) {
  declarePeople({ names: ['Соколова Анна', 'Петров Пётр'] });
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', registry_enabled: true } });
  const passport = '{"x_stage":"X2_Diag","y_level":"Y1_Normal","m_modality":[],"executor_role":"Психолог","org_scale":"Individual","topic_tags":[]}';
  const pupil = (id, name) => ({
    case_id: id,
    case_artifacts_json: JSON.stringify({
      record_kind: 'registry_subject',
      situation_title: name,
      situation_kind: 'student_support',
      registry_profile: { full_name: name },
    }),
  });
  const anna = 'b4000000-0000-4000-a000-000000000001';
  const petr = 'b4000000-0000-4000-a000-000000000002';
  await invoke('db_insert_registry_subjects', { taxonomyPassportJson: passport, subjects: [pupil(anna, 'Соколова Анна'), pupil(petr, 'Петров Пётр')] });
  const visits = [
    ['v1', '2026-03-02', anna, 'Консультация (Авто): Тревожность'],
    ['v2', '2026-03-10', petr, 'Консультация (Авто): Конфликт'],
    ['v3', '2026-03-17', anna, 'Консультация (Авто): Тревожность, повторно'],
  ];
  for (const [id, date, caseId, title] of visits) {
    await invoke('db_add_work_entry', {
      entryId: id,
      workDate: date,
      minutesActual: 45,
      activityKind: 'consultation',
      title,
      notes: '',
      subjectLabel: '',
      caseId,
      anonymousCode: '[Ученик №1]',
    });
  }
  const codes = Object.fromEntries(
    (await invoke('db_list_work_entries', { activityKinds: ['consultation'], fromDate: null, toDate: null })).map((e) => [e.entry_id, e.anonymous_code]),
  );
  assert.equal(codes.v1, codes.v3);
  assert.notEqual(codes.v1, codes.v2);

  await openSection(page, baseURL, 'Нагрузка');
  await page.getByRole('tab', { name: '4Б Консультирование' }).click();
  await until('three entries', async () => (await page.locator('.workload-entry').count()) === 3);
  const file = path.join(dataDir, 'journal-4b-two-pupils.docx');
  await queueDialogs({ paths: [file] });
  await page.getByRole('button', { name: 'Экспорт DOCX' }).click();
  await page.getByText(`Файл сохранён: ${file}`).waitFor();
  await screenshot('journal-4b-two-pupils');
  const text = (await docxTexts({ '4b.docx': file }))['4b.docx'].replace(/\s+/g, ' ');
  assert.equal(text.split(codes.v1).length - 1, 2, `the first pupil on two rows: ${text}`);
  assert.equal(text.split(codes.v2).length - 1, 1, `the second pupil on one row: ${text}`);
  assert.ok(!text.includes('[Ученик №1]') && !/Соколова|Пётр/.test(text), `4Б names no pupil: ${text}`);
}
journal4bTellsTwoPupilsApart.timeoutMs = 60_000;
