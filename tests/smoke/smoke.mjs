// Drives the application through WebKitWebDriver (W3C WebDriver over HTTP):
//   node tests/smoke/smoke.mjs APP OUT_DIR     (DISPLAY must be set)
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';

const [app, outDir] = process.argv.slice(2);
const checks = [];

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, fn, ms, every = 200) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    await sleep(every);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

function check(name, ok, detail = '') {
  checks.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` — ${detail}` : ''}`);
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const PASSWORD = 'верный-пароль-2026';
const button = (text) => `//button[normalize-space()="${text}"]`;
const ENTER = '\uE007';
const ESCAPE = '\uE00C';
const field = (label) => `//label[span[normalize-space()="${label}"]]//input`;
const WORKSPACE = '//aside[contains(@class,"workspace-sidebar")]';
const DASHBOARD = '//div[contains(@class,"workspace-main")]//h2[normalize-space()="Specialist Dashboard"]';
const TILES = '//button[contains(@class,"dashboard-tile")]';
const SETTINGS_SECTIONS = '//nav[@aria-label="Разделы настроек"]/button';
const SPECIALIST_NAV = [
  'Dashboard',
  'Calendar',
  'Registry',
  'Cases',
  'Consultations',
  'IPR',
  'Group Work',
  'Safe Environment',
  'Workload',
  'Annual Report',
  'AI Assistant',
  'Academy',
  'Settings',
];

const timings = [];
async function note(name, ms) {
  timings.push({ name, ms: Math.round(ms) });
  await fs.writeFile(path.join(outDir, 'timings.json'), JSON.stringify(timings, null, 2));
}

// Marks timed by the page's clock (the machine's, as this script's): when the
// unlock button turns busy and back, when the workspace and the settings
// sections first appear, when the settings item is clicked.
const MARKS_SCRIPT = `
  const [workspace, dashboard, sections] = arguments;
  const marks = (window.__smokeMarks = {});
  const mark = (name) => { if (!(name in marks)) marks[name] = Date.now(); };
  const has = (xpath) => document.evaluate(xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
  const look = () => {
    if (has('//button[normalize-space()="Открываем…"]')) mark('unlockSent');
    else if ('unlockSent' in marks) mark('unlockAnswered');
    if (has(workspace) && has(dashboard)) mark('workspace');
    if (has(sections)) mark('sections');
  };
  new MutationObserver(look).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  document.addEventListener('click', (e) => {
    if (e.target.closest?.('.workspace-nav-item--settings')) mark('settingsClick');
  }, true);`;

// Steps of one session on elements found by XPath, retried until they appear.
function steps(wd, s) {
  const find = (xpath, ms = 10_000) => waitFor(xpath, async () => (await wd('POST', `${s}/elements`, { using: 'xpath', value: xpath }))[0]?.[ELEMENT], ms, 50);
  const run = (script, args = []) => wd('POST', `${s}/execute/sync`, { script, args });
  return {
    find,
    run,
    runAsync: (script, args = []) => wd('POST', `${s}/execute/async`, { script, args }),
    click: async (xpath) => wd('POST', `${s}/element/${await find(xpath)}/click`, {}),
    type: async (xpath, text) => {
      const id = await find(xpath);
      await wd('POST', `${s}/element/${id}/clear`, {});
      await wd('POST', `${s}/element/${id}/value`, { text });
    },
    sendFile: (id, file) => wd('POST', `${s}/element/${id}/value`, { text: file }),
    // Keys sent to an element (focused first) or, without one, to the focused element.
    press: async (xpath, key) => {
      const id = xpath ? await find(xpath) : (await wd('GET', `${s}/element/active`))[ELEMENT];
      await wd('POST', `${s}/element/${id}/value`, { text: key });
    },
    // The focused control as "TAG: text", or null when the focus is on the page itself.
    focused: () => run('const a = document.activeElement; return a && a !== document.body ? `${a.tagName}: ${a.textContent.trim()}` : null;'),
    texts: (css) => run('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent);', [css]),
    marks: (name, ms) =>
      waitFor(
        name,
        async () => {
          const m = await run('return window.__smokeMarks;');
          return m?.[name] ? m : null;
        },
        ms,
        20,
      ),
    // Closes the window as its close button would; the application then ends.
    closeWindow: () => wd('DELETE', `${s}/window`).catch(() => {}),
    // A busy window sometimes refuses a snapshot once ("unknown error"): it is asked again.
    screenshot: async (name) => {
      const png = await waitFor(`the screenshot ${name}`, () => wd('GET', `${s}/screenshot`), 10_000, 300);
      await fs.writeFile(path.join(outDir, `${name}.png`), Buffer.from(png, 'base64'));
    },
  };
}

// The AI screens: the assistant, its workspace and the academy, each timed
// from the click to its screen in the window (the workspace's and the
// academy's code runs on first use). Without a network a question shows its
// failure; the academy's schema picture comes from the embedded assets.
const TIMED_CLICK = `
  const [xpath, css, done] = arguments;
  const target = document.evaluate(xpath, document, null, 9, null).singleNodeValue;
  if (!target) { done(-1); return; }
  const t0 = performance.now();
  const seen = () => document.querySelector(css);
  const ready = () => { if (seen()) { observer.disconnect(); done(performance.now() - t0); return true; } return false; };
  const observer = new MutationObserver(ready);
  observer.observe(document, { subtree: true, childList: true });
  target.click();
  ready();`;

async function aiScreens(ui) {
  const timed = async (xpath, css) => ui.runAsync(TIMED_CLICK, [xpath, css]);
  const assistant = await timed(navItem('AI Assistant'), 'section.ai-assistant');
  check('the AI assistant opens', assistant >= 0, `${Math.round(assistant)} ms`);
  await note('AI assistant: click to the screen shown', assistant);
  await ui.type('//section[contains(@class,"ai-assistant")]//textarea', 'How do I start a conversation with the class?');
  await ui.click('//section[contains(@class,"ai-assistant")]//button[normalize-space()="Send"]');
  const failure = await ui.find('//section[contains(@class,"ai-assistant")]//p[contains(@class,"error")]', 15_000).catch(() => null);
  check('a question without a network shows its failure', Boolean(failure));
  const workspace = await timed('//button[starts-with(normalize-space(),"Open the AI workspace")]', 'section.ai-workspace');
  check('the AI workspace opens', workspace >= 0, `${Math.round(workspace)} ms`);
  await note('AI workspace: click to the workspace shown', workspace);
  await ui.screenshot('ai-assistant');
  const academy = await timed(navItem('Academy'), 'section.academy .academy-bubble');
  check('the academy opens with the greeting', academy >= 0, `${Math.round(academy)} ms`);
  await note('academy: click to the screen shown (first use of its code)', academy);
  const picture = await waitFor(
    'the schema picture',
    () =>
      ui.run(
        'const i = document.querySelector("img.academy-schema"); return i && i.complete && i.naturalWidth ? [i.naturalWidth, i.naturalHeight, i.currentSrc] : null;',
      ),
    10_000,
    50,
  ).catch(() => null);
  check('the academy shows its schema picture', picture?.[0] === 1200 && picture?.[1] === 896, JSON.stringify(picture));
  await ui.screenshot('academy');
  // The first checkpoint (two questions in this edition), each answered with its first option.
  await ui.click('//button[contains(@class,"academy-item")][contains(normalize-space(),"Checkpoint 1")]');
  for (const last of [false, true]) {
    await ui.click('//button[contains(@class,"quiz-option")][1]');
    await ui.click(button(last ? 'Finish Checkpoint' : 'Next Question'));
  }
  await ui.find('//h4[normalize-space()="Checkpoint Completed"]');
  const score = (await ui.texts('.quiz-done p'))[0];
  check('the first checkpoint runs to its score', /^Your score: [0-2] out of 2$/.test(score), score);
  await ui.run('document.querySelector(".quiz-done").scrollIntoView({ block: "center" });');
  await sleep(300);
  await ui.screenshot('academy-checkpoint');
}

// First run: a new profile, its master password, the wizard for a school
// psychologist, the workspace. Without a network the remote calls fail at once
// and fall back: the built-in default place, the registration left for later.
async function firstRun(ui) {
  await ui.find('//span[normalize-space()="Создайте ваш профиль (ФИО специалиста)"]');
  await ui.screenshot('gate');
  await ui.type('//input[@placeholder="Например: Иванова Ирина"]', 'Иванова Ирина');
  await ui.click(button('Создать профиль'));
  await ui.find('//h2[normalize-space()="Создайте пароль для входа"]');
  await ui.screenshot('gate-password');
  await ui.type(field('Пароль для входа'), PASSWORD);
  await ui.type(field('Повторите пароль'), PASSWORD);
  await ui.click(button('Создать и войти'));
  await ui.find('//h2[normalize-space()="Первичная настройка"]', 15_000);
  await ui.screenshot('wizard');
  await ui.click('//label[contains(@class,"ob-card")][strong[normalize-space()="Психологическая служба в системе образования"]]');
  // Enter on the focused "Далее" presses it; Enter in a text field stays on the step.
  await ui.press(button('Далее'), ENTER);
  await ui.find('//label[contains(@class,"ob-card")][strong[normalize-space()="Психолог"]]');
  const role = await ui.texts('label.ob-card:has(input:checked) strong');
  await ui.click(button('Далее'));
  await ui.type(field('Имя пользователя'), 'Анна Иванова');
  await ui.type(field('Название организации'), 'ГБОУ Школа №7');
  await ui.press(field('Название организации'), ENTER);
  await sleep(200);
  const counter = (await ui.texts('.unified-wizard > p.muted'))[0];
  check('Enter on the wizard\'s "Далее" moves on, in a text field it stays on the step', counter === 'Шаг 3 из 5', counter);
  await ui.click(button('Далее'));
  await ui.find('//p[contains(@class,"geo-map-selected")]/strong', 15_000);
  await ui.find('//div[contains(@class,"geo-map-canvas")][contains(@class,"leaflet-container")]');
  const place = (await ui.texts('.geo-map-selected strong'))[0];
  check('the wizard falls back to the built-in place without a geocoder', place === 'Москва', place);
  await ui.screenshot('wizard-map');
  await ui.click(button('Далее'));
  await ui.find('//strong[normalize-space()="Журнал индивидуального приёма"]');
  await ui.click(button('Открыть рабочее место'));
  await ui.find(DASHBOARD, 15_000);
  await ui.find(TILES, 15_000);
  await ui.screenshot('workspace');
  const tiles = await ui.texts('.dashboard-tile-value');
  check(
    'the dashboard of a new profile shows its six tiles, nothing counted yet',
    JSON.stringify(tiles) === JSON.stringify(['0', '0', '0', '0', '0', '0']),
    tiles.join(', '),
  );
  const nav = await ui.texts('.workspace-nav-label');
  check(
    'a new school psychologist reaches the specialist workspace',
    role.join() === 'Психолог' && JSON.stringify(nav) === JSON.stringify(SPECIALIST_NAV),
    `role ${role.join(', ')}; rail ${nav.join(', ')}`,
  );
}

// The case list: a new situation case is stored, opens in its view and is
// listed (the list's own texts are Russian without an edition in the address).
const CASE_TITLE = 'Смоук: первый кейс';
const CASES_NAV = '//button[.//span[contains(@class,"workspace-nav-label")][normalize-space()="Cases"]]';
const CASE_ROW = `//button[contains(@class,"case-row")][normalize-space()="${CASE_TITLE}"]`;

async function firstCase(ui) {
  await ui.click(CASES_NAV);
  await ui.click(button('+ Новый кейс'));
  await ui.type(field('Название дела'), CASE_TITLE);
  await ui.type('//textarea[@placeholder="Кратко: что произошло, кто вовлечён, что уже сделано…"]', 'Конфликт на перемене, тел. 8 916 123 45 67');
  await ui.click(button('Создать дело'));
  await ui.find(`//h2[normalize-space()="${CASE_TITLE}"]`, 15_000);
  await ui.find(button('← Back to list'));
  await ui.run('window.scrollTo(0, 0);');
  await sleep(200);
  await ui.screenshot('case-view');
  // The supervision token by keyboard (the clipboard refuses, so its window
  // shows): Escape closes it and the focus is back on the share button.
  await ui.run('navigator.clipboard.writeText = () => Promise.reject(new Error("Write permission denied."));');
  await ui.press('//button[contains(normalize-space(),"Share (Supervision)")]', ENTER);
  await ui.find('//dialog[contains(@class,"case-token-window")]//textarea', 15_000);
  await ui.screenshot('case-token-window');
  await ui.press(null, ESCAPE);
  await waitFor('the token window closed', async () => await ui.run('return document.querySelector("dialog.case-token-window") === null;'), 5_000, 50);
  const back = await ui.focused();
  check('the token window gives the focus back to the share button after Escape', /^BUTTON: .*Share \(Supervision\)$/.test(String(back)), String(back));
  await ui.click(button('← Back to list'));
  await ui.find(CASE_ROW, 15_000);
  const notes = await ui.runAsync(`
    const done = arguments[arguments.length - 1];
    const call = (cmd, args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args });
    call('db_list_case_summaries', {})
      .then((rows) => call('db_get_case_artifacts', { caseId: rows[0].case_id }))
      .then(done, (e) => done(e.message));`);
  check('a new case is stored with its notes sanitised and listed', String(notes).includes('тел. [Телефон]'), String(notes).slice(0, 200));
  await ui.screenshot('cases');
}

// The calendar and the workload journals: a slot booked from the week grid
// is stored and shown, and the journals open (the dialog texts are Russian).
const navItem = (label) => `//button[.//span[contains(@class,"workspace-nav-label")][normalize-space()="${label}"]]`;

async function firstSlot(ui) {
  await ui.click(navItem('Calendar'));
  await ui.click(button('+ Appointment'));
  await ui.type('//label[span[normalize-space()="Имя клиента (если нет в Реестре или для уточнения)"]]//input', 'Смоук Клиент');
  await ui.click(button('Сохранить'));
  await ui.find('//button[contains(@class,"calendar-slot")][.//span[normalize-space()="Смоук Клиент"]]', 15_000);
  const stored = await ui.runAsync(`
    const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_calendar_slots', args: {} })
      .then((rows) => done(rows.map((r) => r.client_name + '/' + (r.end_time - r.start_time)).join()), (e) => done(e.message));`);
  check('a slot booked in the calendar is stored and shown', stored === 'Смоук Клиент/3000', String(stored));
  await ui.screenshot('calendar');
  await ui.click(navItem('Workload'));
  await ui.find('//h2[normalize-space()="Нагрузка и журналы"]', 15_000);
  await ui.screenshot('workload');
}

// The consultation journal: a client started from a pseudonym, one visit
// saved with its automatic workload entry.
const CLIENT_TITLE = 'Smoke client';

async function firstConsultation(ui) {
  await ui.click(navItem('Consultations'));
  await ui.find('//h3[normalize-space()="Who is the consultation for"]');
  await ui.run('const ack = document.querySelector(".consultation-clients > .check-row input"); if (ack && !ack.checked) ack.click();');
  await ui.type(field('New Pseudonym'), CLIENT_TITLE);
  await ui.click(button('Start visit'));
  await ui.find(`//h2[normalize-space()="${CLIENT_TITLE}"]`, 15_000);
  // The step opens on a click; a click that met the form while it was still
  // being laid out for the new visit is made again once the step shows closed.
  const stepTwo = '//button[contains(normalize-space(),"2. What was done during the session")]';
  const observations = '//label[span[contains(normalize-space(),"Outcome: Session observations")]]//textarea';
  await ui.click(stepTwo);
  await ui.find(observations, 5_000).catch(async () => {
    await ui.find(`${stepTwo}[@aria-expanded="false"]`);
    await ui.click(stepTwo);
  });
  await ui.type(observations, 'Tired, slept badly before the test.');
  await ui.click(button('Save'));
  await ui.find('//p[contains(@class,"visit-save-ok")][contains(normalize-space(),"Автоматически зафиксировано 45 мин нагрузки")]', 15_000);
  await ui.screenshot('consultation-visit');
  const work = await ui.runAsync(`
    const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_work_entries', args: { activityKinds: ['consultation'] } })
      .then((rows) => done(rows.map((r) => r.title + ' ' + r.minutes_actual)), (e) => done(e.message));`);
  check(
    'a consultation visit is saved with its automatic workload entry',
    JSON.stringify(work) === JSON.stringify(['Консультация (Авто) 45']),
    JSON.stringify(work),
  );
  await ui.click(button('← Back to list'));
  await ui.find(`//button[contains(@class,"case-row")][normalize-space()="${CLIENT_TITLE}"]`, 15_000);
}

// A registry person for the IPR road after the restart: the registry turned on
// in the configuration (read by the page at its next start) and one subject.
const IPR_PERSON = 'Смоук Сопровождаемый';
const IPR_SUBJECT = '5a0c17a0-0000-4000-a000-000000000001';

async function seedRegistryPerson(ui) {
  const answer = await ui.runAsync(
    `
    const done = arguments[arguments.length - 1];
    const [id, name] = [arguments[0], arguments[1]];
    const call = (cmd, args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args });
    (async () => {
      const cfg = await call('terminal_get_config', {});
      await call('terminal_save_config', { input: { ...cfg, registry_enabled: true } });
      const passport = { category_key: 'generic_prevention', x_stage: 'X2_Diag', y_level: 'Y1_Normal', m_modality: [], executor_role: 'Психолог', org_scale: 'Individual', topic_tags: [] };
      await call('db_insert_case', { caseId: id, taxonomyPassportJson: JSON.stringify(passport), notesSanitized: '', aliases: [] });
      const artifacts = { record_kind: 'registry_subject', situation_title: name, registry_profile: { full_name: name, grade_class: '8А' } };
      await call('db_update_case_artifacts', { caseId: id, payload: { case_artifacts_json: JSON.stringify(artifacts) } });
      return 'seeded';
    })().then(done, (e) => done(e.message));`,
    [IPR_SUBJECT, IPR_PERSON],
  );
  check('a registry person is stored for the IPR road', answer === 'seeded', String(answer));
}

// The IPR screen: the person's first plan, one risk factor ticked, saved with
// its card.
async function firstPlan(ui) {
  await ui.click('//button[.//span[contains(@class,"workspace-nav-label")][normalize-space()="IPR"]]');
  // A list row may be found before it is first laid out: press it again until it takes.
  const row = `//button[contains(@class,"case-row")][normalize-space()="${IPR_PERSON}"]`;
  await waitFor(
    'the person row to take the press',
    () =>
      ui.click(row).then(
        () => true,
        () => false,
      ),
    10_000,
  );
  await ui.click(button('New Plan'));
  await ui.click('//button[contains(@class,"ipr-section-head")][contains(., "1.3. Условия проживания")]');
  await ui.click('//label[contains(@class,"ipr-check")][contains(., "1.3.6.")]/input');
  await ui.click(button('Save IEP'));
  const risks = await waitFor(
    'the saved card',
    async () => {
      const r = await ui.runAsync(
        `
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_iprs', args: { caseId: arguments[0] } })
        .then((plans) => done(plans[0] ? JSON.parse(plans[0].artifacts_json).contact_sed?.risks ?? null : null), (e) => done(e.message));`,
        [IPR_SUBJECT],
      );
      return r && typeof r === 'object' ? r : null;
    },
    15_000,
  );
  check('an IPR is saved with its card from the real window', JSON.stringify(risks) === '{"1.3_housing":["poverty"]}', JSON.stringify(risks));
  await ui.screenshot('ipr');
}

// The registry: switched on through its wizard, then the recovery key set up
// (shown once, confirmed, only its hash stored).
const REGISTRY_NAV = '//button[.//span[contains(@class,"workspace-nav-label")][normalize-space()="Registry"]]';

async function firstRegistry(ui) {
  await ui.click(REGISTRY_NAV);
  await ui.click(button('Yes, set up registry'));
  for (let step = 0; step < 5; step += 1) {
    if (step === 3) await ui.click('//div[@role="radiogroup"]//input[@type="radio"]');
    await ui.click('//label[contains(@class,"registry-wizard-ack")]//input');
    await ui.click(button('Next'));
  }
  await ui.click('//label[contains(@class,"registry-wizard-ack")]//input');
  await ui.click(button('Create registry'));
  await ui.find(button('Configure recovery key'), 15_000);
  await ui.click(button('Configure recovery key'));
  await ui.find('//figure[contains(@class,"registry-vault-keybox")]//pre', 15_000);
  const key = await ui.run('return document.querySelector(".registry-vault-keybox pre").textContent;');
  await ui.screenshot('registry-key');
  await ui.click('//label[contains(@class,"registry-vault-confirm")]//input');
  await ui.click(button('Done — enable backup'));
  await ui.find(button('Create .vault.enc'), 15_000);
  const cfg = await ui.runAsync(`
    const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'terminal_get_config', args: {} }).then(done, (e) => done(e.message));`);
  check(
    'the registry is switched on through its wizard and its recovery key stored as a hash only',
    cfg?.registry_enabled === true &&
      /^[0-9a-f]{64}$/.test(cfg?.registry_recovery_key_hash ?? '') &&
      /^([0-9A-F]{8}-){7}[0-9A-F]{8}$/.test(key.trim()) &&
      !JSON.stringify(cfg).includes(key.trim().slice(0, 8)),
    JSON.stringify({ enabled: cfg?.registry_enabled, hash: cfg?.registry_recovery_key_hash }),
  );
  await ui.screenshot('registry');
}

// A spreadsheet of another program imported into the registry through the
// list's file chooser: Russian headers read with semicolons, a "+7" phone and a
// cell starting with "=" stored as written, gender "other", empty cells kept
// in their columns, a row without a name counted and left out.
const CSV_PEOPLE = [
  'ФИО;Пол;Возраст;Класс;Телефон;Email;Заметки;Родитель',
  'Петров Пётр Ильич;М;12;6А;+7 916 111-22-33;;=СУММ(A1:A2) — проверка;Петрова Ольга',
  'Сидорова Анна;Ж;13 лет;7Б;;anna@example.ru;;',
  'Кузнецов Алекс;другое;;;;;;',
  ';Ж;10;;;;;',
  '"Орлова, Мария";жен;11;5В;8 903 000-11-22;;"Любит ""рисовать""";',
].join('\r\n');

async function registryCsvImport(ui) {
  const file = path.resolve(outDir, 'people.csv');
  await fs.writeFile(file, `\uFEFF${CSV_PEOPLE}`);
  const input = await ui.find('//input[@data-testid="registry-csv-input"]');
  await ui.sendFile(input, file);
  const notice = await ui.find('//p[contains(@class,"ok")][normalize-space()="Added: 4, Empty rows: 1."]', 30_000).catch(() => null);
  const stored = await ui.runAsync(`
    const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_registry_subjects', args: { withNotes: true } })
      .then((rows) => done(Object.fromEntries(rows.map((r) => [r.registry_profile.full_name, r.registry_profile]))), (e) => done(e.message));`);
  const p = stored?.['Петров Пётр Ильич'];
  const fields = (name, keys) => keys.map((k) => stored?.[name]?.[k]);
  check(
    'a spreadsheet with Russian headers is imported into the registry through its file chooser',
    Boolean(notice) &&
      JSON.stringify(fields('Петров Пётр Ильич', ['gender', 'age_years', 'grade_class', 'phone', 'notes', 'contact_person'])) ===
        JSON.stringify(['male', 12, '6А', '+7 916 111-22-33', '=СУММ(A1:A2) — проверка', 'Петрова Ольга']) &&
      JSON.stringify(fields('Сидорова Анна', ['age_years', 'phone', 'email'])) === JSON.stringify([13, '', 'anna@example.ru']) &&
      JSON.stringify(fields('Кузнецов Алекс', ['gender', 'age_years', 'grade_class'])) === JSON.stringify(['other', null, '']) &&
      JSON.stringify(fields('Орлова, Мария', ['gender', 'notes'])) === JSON.stringify(['female', 'Любит "рисовать"']) &&
      !Object.hasOwn(stored ?? {}, ''),
    JSON.stringify(p ?? stored),
  );
  await ui.screenshot('registry-imported');
}

// The class list as Russian Excel saves a plain CSV (Windows-1251), read by
// the web view's own decoder: every pupil is stored, and the notice names the
// rows whose birth date the calendar does not have. (Last of the specialist's
// roads, so the list the others read stays as they expect.)
async function registryCp1251Import(ui) {
  await ui.click('//button[.//span[contains(@class,"workspace-nav-label")][normalize-space()="Registry"]]');
  const file = path.resolve('tests/fixtures/class-list-7a.cp1251.csv');
  const input = await ui.find('//input[@data-testid="registry-csv-input"]');
  await ui.sendFile(input, file);
  const notice = await ui.find('//p[contains(@class,"ok")][normalize-space()="Added: 5."]', 30_000).catch(() => null);
  const dates = await ui.find('//ul[contains(@class,"registry-import-dates")]', 10_000).catch(() => null);
  const stored = await ui.runAsync(`
    const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_registry_subjects', args: { withNotes: true } })
      .then((rows) => done(Object.fromEntries(rows.map((r) => [r.registry_profile.full_name, r.registry_profile.birth_date]))), (e) => done(e.message));`);
  check(
    'a Windows-1251 class list is imported, its impossible birth dates named and kept as written',
    Boolean(notice) && Boolean(dates) && stored?.['Быков Ярослав Олегович'] === '31.02.2013' && stored?.['Юдина Дарья «Даша» Петровна'] === '2012-09-01',
    JSON.stringify(stored),
  );
  await ui.screenshot('registry-imported-cp1251');
}

// Long answers take the bridge's shorter forms (a list of records of one
// shape as a table, a text in ASCII): they must reach the page as the same
// records, keys in their order, every character as stored. 400 registry
// subjects make the lists long; one case's artifacts hold a long text with
// Cyrillic, an emoji and escapes.
const LONG_NOTE = 'строка "в кавычках" \\ и 🙂\tтаб';
const LONG_TEXT = `Запись 🙂 "кавычки" \\ ${'abcdefghij'.repeat(7000)} конец\u2028`;

async function longAnswers(ui) {
  const result = await ui.runAsync(
    `
    const [note, long, done] = arguments;
    const call = (cmd, args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args });
    const passport = '{"category_key":"generic_prevention","x_stage":"X2_Diag","y_level":"Y1_Normal","m_modality":[],"executor_role":"Психолог","org_scale":"Individual","topic_tags":[]}';
    const ids = Array.from({ length: 400 }, (_, i) => '5e1f0000-0000-4000-8000-' + String(i).padStart(12, '0'));
    const subjects = ids.map((id, i) => ({
      case_id: id,
      case_artifacts_json: JSON.stringify({ record_kind: 'registry_subject', situation_title: 'Длинный список ' + i, registry_profile: { full_name: 'Длинный Список ' + i, grade_class: '5' + 'АБВ'[i % 3], notes: note } }),
    }));
    (async () => {
      const stored = await call('db_insert_registry_subjects', { taxonomyPassportJson: passport, subjects });
      const summaries = await call('db_list_case_summaries', {});
      const withNotes = await call('db_list_registry_subjects', { withNotes: true });
      await call('db_update_case_artifacts', { caseId: ids[7], payload: { case_artifacts_json: JSON.stringify({ record_kind: 'registry_subject', note: long }) } });
      const artifacts = await call('db_get_case_artifacts', { caseId: ids[7] });
      const ours = summaries.filter((s) => ids.includes(s.case_id));
      const subject = withNotes.find((s) => s.case_id === ids[399]);
      done({
        created: stored.created,
        listed: ours.length,
        keys: Object.keys(summaries[0]).join(),
        titles: ours.every((s) => /^Длинный список \\d+$/.test(s.situation_title)),
        notes: subject?.registry_profile?.notes,
        grade: subject?.registry_profile?.grade_class,
        artifactsKept: typeof artifacts === 'string' && JSON.parse(artifacts).note === long,
      });
    })().catch((e) => done({ error: e.message }));`,
    [LONG_NOTE, LONG_TEXT],
  );
  check(
    'long answers reach the page as the records the back end wrote',
    result?.created === 400 &&
      result.listed === 400 &&
      result.keys === 'case_id,situation_title,situation_kind,participant_count,y_level,x_stage,created_at,updated_at,record_kind' &&
      result.titles === true &&
      result.notes === LONG_NOTE &&
      result.grade === '5А' &&
      result.artifactsKept === true,
    JSON.stringify(result),
  );
}

// A manager: a second profile on this computer, set up as the organisation's
// manager, sees the built-in demo roll-up of the network in its dashboard.
const DEMO_ROLLUP = {
  'Connected nodes': '1',
  'k-anonymity': 'OK',
  'Consultations (total)': '12',
  'Reception entries': '8',
  'Work minutes': '720',
  'Group sessions': '4',
  'New cases in period': '3',
  'Active cases': '3',
  'IEP (IPR)': '2',
  Cases: '5',
};

async function managerDemoRollup(ui) {
  await ui.run('localStorage.setItem("kovrel_terminal_demo_flag", "manager"); location.reload();');
  await ui.type('//input[@placeholder="Например: Иванова Ирина"]', 'Петрова Елена');
  await ui.click(button('Создать профиль'));
  await ui.find('//h2[normalize-space()="Создайте пароль для входа"]', 15_000);
  await ui.type(field('Пароль для входа'), PASSWORD);
  await ui.type(field('Повторите пароль'), PASSWORD);
  await ui.click(button('Создать и войти'));
  await ui.find('//h2[normalize-space()="Первичная настройка"]', 15_000);
  await ui.click('//label[contains(@class,"ob-card")][strong[normalize-space()="Психологическая служба в системе образования"]]');
  await ui.click(button('Далее'));
  await ui.click('//label[contains(@class,"ob-card")][strong[normalize-space()="Руководитель"]]');
  await ui.click(button('Далее'));
  await ui.type(field('Имя пользователя'), 'Елена Петрова');
  await ui.type(field('Название организации'), 'ГБОУ Школа №7');
  await ui.click(button('Далее'));
  await ui.find('//p[contains(@class,"geo-map-selected")]/strong', 15_000);
  await ui.click(button('Далее'));
  // The site step is ready once its portal record is read and its snippets
  // are made (the loading line goes, and the buttons below move up).
  await ui.find(button('Применить и сгенерировать коды'), 20_000);
  await waitFor(
    'the site step to finish loading',
    () => ui.run('return !document.querySelector(".site-widgets-section > p.muted") && !!document.querySelector(".site-widgets-stack");'),
    20_000,
  );
  await ui.screenshot('manager-site-step');
  await ui.click(button('Открыть рабочее место'));
  await ui.find('//div[contains(@class,"rollup-panel")]//div[contains(@class,"rollup-metric-group")]', 30_000);
  const shown = await ui.run(`return [...document.querySelectorAll('.rollup-panel dl.rollup-grid dt')]
    .map((dt) => [dt.textContent, dt.nextElementSibling?.textContent]);`);
  check('a manager sees the demo roll-up of the network', JSON.stringify(shown) === JSON.stringify(Object.entries(DEMO_ROLLUP)), JSON.stringify(shown));
  await ui.run('document.querySelector(".rollup-panel").scrollIntoView();');
  await ui.screenshot('manager-rollup');
}

// After a restart: the profile asks for its password and opens the workspace,
// whose settings then show their sections.
async function reopen(ui, launched) {
  const gateReady = await waitFor(
    'the gate asking for the password',
    () =>
      ui.run('return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue ? Date.now() : 0;', [
        '//form[contains(@class,"gate-form")][../h2[normalize-space()="Вход в систему"]]//input[@type="password"]',
      ]),
    20_000,
    20,
  );
  const navigated = await ui.run('return performance.timeOrigin;');
  const kept = await ui.run('return localStorage.getItem("kovrel_smoke");');
  check('local storage persists between runs', kept === 'kept', String(kept));
  await ui.screenshot('gate-login');
  await ui.run(MARKS_SCRIPT, [WORKSPACE, DASHBOARD, SETTINGS_SECTIONS]);
  await ui.type(field('Пароль для входа'), PASSWORD);
  await ui.click(button('Войти'));
  const m = await ui.marks('workspace', 20_000);
  const wizard = await ui.run('return document.querySelector(".installation-wizard") !== null;');
  check('after a restart the password opens the workspace', Boolean(m.unlockAnswered) && !wizard, `unlock answered in ${m.unlockAnswered - m.unlockSent} ms`);
  await note('restart: launch to the gate ready for the password', gateReady - launched);
  await note('restart: of which process and web view start to the page navigation', navigated - launched);
  await note('restart: unlock call (key derivation, open, inbox server start)', m.unlockAnswered - m.unlockSent);
  await note('restart: unlock answered to the workspace shown', m.workspace - m.unlockAnswered);
  await note('restart: launch to the workspace without typing and key derivation', gateReady - launched + (m.workspace - m.unlockAnswered));
  await note('restart: launch to the workspace (typing and key derivation included)', m.workspace - launched);

  // The settings item sits at the foot of the rail, which grows with the
  // dashboard while its figures load: click once they are drawn, and again
  // when a click still landed beside the moving item.
  await ui.find('//div[contains(@class,"workspace-main")]//section[contains(@class,"dashboard-section")]', 40_000);
  await waitFor(
    'the settings item to take the click',
    async () => {
      await ui.click('//button[contains(@class,"workspace-nav-item--settings")]');
      return ui.marks('settingsClick', 3_000);
    },
    40_000,
    0,
  );
  const shown = await ui.marks('sections', 40_000);
  const sections = await ui.texts('nav.terminal-settings-nav button');
  check('the settings show their sections', sections.length > 0 && Boolean(shown.settingsClick), sections.join(', '));
  await note('settings click to the sections shown', shown.sections - shown.settingsClick);
  await ui.screenshot('settings');

  await ui.click(CASES_NAV);
  check('the case is listed after the restart', Boolean(await ui.find(CASE_ROW, 15_000).catch(() => null)));
  await firstPlan(ui);
}

// The planning road: a group plan with a table row typed, a safe-environment
// programme that the manager dashboard counts, and an annual report typed
// (and saved) whose AI step fails without a network and names the section.
const bridgeCall = (ui, cmd) =>
  ui.runAsync(
    `
  const done = arguments[arguments.length - 1];
  window.webkit.messageHandlers.kovrel.postMessage({ cmd: arguments[0], args: {} }).then(done, (e) => done(e.message));`,
    [cmd],
  );
const railItem = (label) => `//button[.//span[contains(@class,"workspace-nav-label")][normalize-space()="${label}"]]`;

async function planningRoad(ui) {
  await ui.click(railItem('Group Work'));
  await ui.click(button('Create plan'));
  await ui.type(field('Plan title'), 'Smoke group plan');
  await ui.click(button('Add row'));
  await ui.type('//input[@aria-label="Session No. 1"]', '1');
  await ui.type('//input[@aria-label="Theme 1"]', 'Intro | rules');
  await ui.click(button('Save'));
  await ui.find('//p[contains(@class,"ok")][normalize-space()="Plan saved."]', 15_000);
  await ui.screenshot('group-work');
  const sessions = await bridgeCall(ui, 'db_list_group_sessions');
  check(
    'a group plan is stored with its table row',
    String(sessions?.[0]?.artifacts_json).includes('[ROW]1|Intro \\\\| rules|||[/ROW]'),
    String(sessions?.[0]?.artifacts_json).slice(0, 200),
  );

  await ui.click(railItem('Safe Environment'));
  await ui.click(button('Новая программа'));
  await ui.type(field('Название программы *'), 'Смоук: программа');
  await ui.click(button('Сохранить карту'));
  await ui.find('//p[contains(@class,"ok")][normalize-space()="Сохранено успешно."]', 15_000);
  await ui.screenshot('safe-environment');
  const manager = await bridgeCall(ui, 'db_manager_dashboard_l1');
  check('the manager dashboard counts the programme', manager?.totals?.organization_programs_year === 1, JSON.stringify(manager?.totals));

  await ui.click(railItem('Annual Report'));
  await ui.find(ANNUAL_SAVED, 15_000);
  await ui.type(`(${ANNUAL_SECTION})[1]`, ANNUAL_TEXT);
  await ui.find('//p[contains(@class,"annual-saving")][normalize-space()="Saving..."]', 15_000);
  await ui.find(ANNUAL_SAVED, 15_000);
  await ui.click(button('Generate section drafts'));
  await ui.find('//p[contains(@class,"annual-status")][starts-with(normalize-space(),"Ошибка: section «")]', 30_000);
  await ui.screenshot('annual-report');
  check('an annual report step without a network names the failed section', true);
}

// The annual report's text typed before the restart.
const ANNUAL_TEXT = 'Smoke: 40 consultations with fifth-year pupils.';
const ANNUAL_SECTION = '//div[contains(@class,"annual-report")]//textarea';
const ANNUAL_SAVED = '//p[contains(@class,"annual-saving")][normalize-space()="The texts are saved in the profile."]';

// Types the second section and closes the window at once: closing waits for
// the page to store it.
const ANNUAL_CLOSE_TEXT = 'Typed just before the window closed.';
async function typeAndClose(ui) {
  await ui.click(railItem('Annual Report'));
  await ui.find(ANNUAL_SAVED, 15_000);
  await ui.type(`(${ANNUAL_SECTION})[2]`, ANNUAL_CLOSE_TEXT);
  await ui.closeWindow();
}

async function annualReportKept(ui) {
  await ui.click(railItem('Annual Report'));
  await ui.find(ANNUAL_SAVED, 15_000);
  const texts = await ui.run(
    'const all = [...document.querySelectorAll(".annual-report label.field textarea")]; all[0].scrollIntoView({ block: "center" }); return all.map((t) => t.value);',
  );
  check(
    'the annual report typed before the restart is there after it',
    JSON.stringify(texts) === JSON.stringify([ANNUAL_TEXT, ANNUAL_CLOSE_TEXT, '', '']),
    JSON.stringify(texts),
  );
  await ui.screenshot('annual-report-after-restart');
}

// The reception road: a consultation client from a pseudonym, its reception
// card saved, two website leads posted to the real inbox server and, from the
// inbox panel under the card, one marked contacted and one turned into a card.
async function receptionRoad(ui) {
  await ui.click(railItem('Consultations'));
  await ui.find('//h3[normalize-space()="Who is the consultation for"]', 15_000);
  await ui.run('const ack = document.querySelector(".consultation-clients > .check-row input"); if (ack && !ack.checked) ack.click();');
  await ui.type(field('New Pseudonym'), '8Б, адаптация');
  await ui.click(button('Start visit'));
  const card = '//div[contains(@class,"reception-form")]';
  // The card's fields take typing once its records have loaded.
  await ui.find(`${card}//label[span[normalize-space()="Context / Source"]]//textarea[not(@disabled)]`, 15_000);
  await ui.type(`${card}//label[span[normalize-space()="Context / Source"]]//textarea`, 'Пришла с мамой по совету классного руководителя.');
  await ui.type(`${card}//label[span[normalize-space()="Risks / Red Flags"]]//textarea`, 'Плохо спит перед контрольными.');
  await ui.click(`${card}//button[normalize-space()="Save"]`);
  await ui.find('//article[contains(@class,"session-record-card")]//strong[normalize-space()="Card"]', 15_000);
  await ui.screenshot('reception-card');
  check('the reception card is saved as session record 0', true);
  const server = await bridgeCall(ui, 'inbox_server_status');
  if (!server?.running) {
    console.log('note the inbox server is not running here (port 47831 taken): the lead part is left out');
    return;
  }
  const post = (name, contact) =>
    fetch('http://127.0.0.1:47831/api/inbox', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ name, contact, center_id: 'school-7', intake_summary: { summary_bullets: ['Тревога перед экзаменами'] } }),
    }).then((r) => r.status);
  const posted = [await post('Мария Кузнецова', '+7 916 222-33-44'), await post('Павел Орлов', 'p.orlov@example.ru')];
  await ui.click('//summary[normalize-space()="Website requests"]');
  await ui.find('//td[strong[normalize-space()="Павел Орлов"]]', 15_000);
  await ui.run(`const s = document.querySelector('select[aria-label="Статус заявки Павел Орлов"]');
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, 'contacted');
    s.dispatchEvent(new Event('change', { bubbles: true }));`);
  await ui.screenshot('inbox-panel');
  await ui.click('//tr[td[strong[normalize-space()="Мария Кузнецова"]]]//button[normalize-space()="Создать карточку"]');
  await ui.find('//*[contains(@class,"consultation-case")]//*[normalize-space()="Мария Кузнецова"]', 15_000);
  await ui.screenshot('lead-case');
  const leads = await ui.runAsync(`const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'inbox_list_leads', args: { centerId: null, limit: 50 } }).then(done, (e) => done(e.message));`);
  const status = Object.fromEntries((Array.isArray(leads) ? leads : []).map((l) => [l.name, l.status]));
  check(
    'a website lead becomes a card from the inbox panel, another is marked contacted',
    posted.every((c) => c === 200) && status['Мария Кузнецова'] === 'converted' && status['Павел Орлов'] === 'contacted',
    JSON.stringify(status),
  );
}

async function main() {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', 'ignore', 'inherit'],
    detached: true,
  });
  // The driver and the application it starts share a process group: end it
  // however this script ends.
  const endDriver = () => {
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {
      // already gone
    }
  };
  process.on('exit', endDriver);
  for (const sig of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    process.on(sig, () => {
      endDriver();
      process.exit(1);
    });
  }
  const base = `http://127.0.0.1:${port}`;
  const wd = async (method, route, body) => {
    // A call that hangs names itself: the run's failure line says which.
    const res = await fetch(`${base}${route}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(30_000),
    }).catch((e) => {
      throw new Error(`${method} ${route.replace(/^\/session\/[^/]+/, '')}: ${e.message}`);
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value ?? json)}`);
    return json.value;
  };
  let session = null;
  // One run of the application under automation.
  const start = async () => {
    const created = await wd('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: app, args: ['--automation'] } },
      },
    });
    session = created.sessionId;
    const s = `/session/${session}`;
    return {
      s,
      run: (script, args = []) => wd('POST', `${s}/execute/sync`, { script, args }),
      runAsync: (script, args = []) => wd('POST', `${s}/execute/async`, { script, args }),
    };
  };
  const stop = async () => {
    if (session) await wd('DELETE', `/session/${session}`).catch(() => {});
    session = null;
  };
  try {
    await waitFor('WebKitWebDriver', async () => (await wd('GET', '/status')).ready, 15_000);
    const launched = Date.now();
    const { s, run, runAsync } = await start();
    check('the application starts under automation', Boolean(session));

    const url = await waitFor(
      'the page address',
      async () => {
        const u = await wd('GET', `${s}/url`);
        return u.startsWith('kovrel://') ? u : null;
      },
      15_000,
    );
    check('the page loads through the shell scheme', url === 'kovrel://localhost/index.html', url);

    const shown = await waitFor('the profile gate', () => run('return document.querySelector("section.card.gate form") ? Date.now() : 0;'), 20_000, 20).catch(
      () => 0,
    );
    check('the page renders its profile gate', shown > 0);
    if (shown) await note('first launch: launch to the profile gate', shown - launched);

    const answers = await runAsync(`
      const done = arguments[arguments.length - 1];
      const call = (cmd, args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args })
        .then((v) => JSON.stringify({ ok: v }), (e) => JSON.stringify({ err: e.message }));
      Promise.all([
        call('app_version', {}),
        call('app_meta', {}),
        call('app_meta', {}),
        call('app_meta', {}),
        call('no_such_command', {}),
        call('plugin:fs|write_file', { path: '/tmp/x' }),
        call('plugin:fs|read_file', { path: '/etc/passwd' }),
      ]).then(done);`);
    const meta = {
      ok: { name: 'kovrel-terminal', version: '0.0.1', crate_built: 'Kovrel Terminal — desktop app for school specialists.' },
    };
    const expected = [
      { ok: '0.0.1' },
      meta,
      meta,
      meta,
      { err: 'Command no_such_command not found' },
      { err: 'Command plugin:fs|write_file not allowed by ACL' },
      { err: 'forbidden path: /etc/passwd' },
    ];
    // Compared as JSON text made in the page: record keys arrive in field order.
    const want = expected.map((e) => JSON.stringify(e));
    check('commands round-trip through the bridge', JSON.stringify(answers) === JSON.stringify(want), answers.join(' '));

    const policy = await runAsync(`
      const done = arguments[arguments.length - 1];
      const seen = [];
      document.addEventListener('securitypolicyviolation', (e) => seen.push(e.effectiveDirective));
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(s);
      fetch('https://example.invalid/').then(() => 'fetched', () => 'refused').then((fetched) =>
        setTimeout(() => done({ inlineRan: window.__inlineRan === true, fetched, seen }), 500));`);
    check(
      'an inline script is refused by the policy',
      policy.inlineRan === false && (policy.seen.includes('script-src-elem') || policy.seen.includes('script-src')),
      JSON.stringify(policy),
    );
    check('a fetch outside connect-src is refused by the policy', policy.fetched === 'refused' && policy.seen.includes('connect-src'), JSON.stringify(policy));

    const size = await run('return [window.innerWidth, window.innerHeight];');
    check('the window opens at 1180 x 760', size[0] === 1180 && size[1] === 760, size.join(' x '));

    await wd('POST', `${s}/window/rect`, { width: 500, height: 400 }).catch(() => {});
    await sleep(500);
    const shrunk = await run('return [window.innerWidth, window.innerHeight];');
    check('the window cannot be made smaller than 920 x 600', shrunk[0] >= 920 && shrunk[1] >= 600, shrunk.join(' x '));
    await wd('POST', `${s}/window/rect`, { width: 1180, height: 760 }).catch(() => {});
    await sleep(300);

    const ui = steps(wd, s);
    await ui.screenshot('application');
    await firstRun(ui);
    await firstCase(ui);
    await firstSlot(ui);
    await firstConsultation(ui);
    await firstRegistry(ui);
    await registryCsvImport(ui);
    await seedRegistryPerson(ui);
    await planningRoad(ui);
    await receptionRoad(ui);
    // Quit and start again with the same data folder: the window is closed
    // a moment after typing, before the pause that saves the text has come.
    await run('localStorage.setItem("kovrel_smoke", "kept");');
    await typeAndClose(ui);
    // The application ends by itself once the page has stored the text (one
    // application per data folder: the next start waits for this one to end).
    const instanceLock = path.join(process.env.XDG_DATA_HOME, 'school.kovrel.terminal', 'instance.lock');
    await waitFor('the first run to end', () => spawnSync('flock', ['-n', instanceLock, 'true']).status === 0, 30_000);
    await stop();
    const relaunched = Date.now();
    const second = await start();
    await reopen(steps(wd, second.s), relaunched);
    await annualReportKept(steps(wd, second.s));
    await aiScreens(steps(wd, second.s));
    await registryCp1251Import(steps(wd, second.s));
    await longAnswers(steps(wd, second.s));
    await managerDemoRollup(steps(wd, second.s));
  } catch (e) {
    check('smoke run', false, e.message);
    if (session) {
      await wd('GET', `/session/${session}/screenshot`)
        .then((png) => fs.writeFile(path.join(outDir, 'failure.png'), Buffer.from(png, 'base64')))
        .catch(() => {});
    }
  } finally {
    await stop();
    endDriver();
  }
  const failed = checks.filter((c) => !c.ok).length;
  console.log(`smoke: ${checks.length - failed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main();
