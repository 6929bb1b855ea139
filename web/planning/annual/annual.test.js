import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  annualAnswer,
  annualRequestBody,
  assemblyMessage,
  failureStatus,
  panelContext,
  reportContext,
  reportPayload,
  reportTexts,
  schoolYearPeriod,
  stepButtonTexts,
} from './annualReport.js';
import { assemblyInputs, createDraftKeeper, discardQuestion, discardedSections, savingText } from './annualDrafts.js';
import { assemblyAnswer, draftsAnswer, initialScreen, offerSections, panelAnswer, replacement, screenReducer } from './annualModel.js';
import { readAnnualReport, readReportFigures, saveAnnualReport } from './api.js';
import { earlierYearToOffer, schoolYearOf, yearChoices } from './schoolYears.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

const DASHBOARD = {
  specialist_name: 'Ольга Петрова',
  org_name: 'Школа №3',
  school_year: '2026-2027',
  week_planned_minutes: 120,
  week_actual_minutes: 90,
  week_contract_minutes: 100,
  week_load_pct: 90,
  week_consultation_count: 2,
  week_consultation_minutes: 80,
  total_consultation_count: 37,
  elevated_risk_sessions: 4,
  open_requests_count: 5,
  crisis_requests_count: 1,
  oldest_open_requests: [{ topic_text: 'Мама Васи Журавлёвой просит встречу' }],
  active_cases_count: 11,
  cases_with_overdue_steps: [{ case_id: 'c1' }, { case_id: 'c2' }],
  year_plan_progress: [{ title: 'Диагностика Журавлёвой', planned_minutes: 600, actual_minutes: 240 }],
  group_sessions_count: 6,
};

const ENTRY = (activity_kind, minutes_actual, audience_contingent = '') => ({
  activity_kind,
  minutes_actual,
  audience_contingent,
  title: 'Беседа с Василисой Журавлёвой',
  subject_label: 'Василиса Журавлёва',
  notes: 'тел. 8 903 765 43 21',
});

describe('annual report context', () => {
  it('carries the dashboard figures and the tallies of the work entries, and no names or notes', () => {
    const entries = [ENTRY('consultation', 30, 'parents'), ENTRY('consultation', 45, 'parents'), ENTRY('group_session', 60, 'students'), ENTRY('', 15)];
    const text = reportContext(DASHBOARD, entries, schoolYearPeriod(DASHBOARD.school_year));
    for (const figure of [
      'учебный год 2026-2027',
      'Консультаций всего: 37',
      'с повышенным риском: 4',
      'Активных случаев сопровождения: 11; случаев с просроченными шагами плана: 2',
      'Открытых запросов: 5, из них кризисных: 1',
      'Групповых занятий в журнале: 6',
      'Задач годового плана: 1; запланировано 600 мин, выполнено 240 мин',
      'Учёт работы за период 2026-09-01 — 2027-08-31: записей 4, 150 мин.',
      '- Консультирование: записей 2, 75 мин',
      '- Групповое занятие: записей 1, 60 мин',
      '- Админ. / прочее: записей 1, 15 мин',
      '- Родители: записей 2, 75 мин',
      '- Учащиеся: записей 1, 60 мин',
    ]) {
      expect(text).toContain(figure);
    }
    for (const secret of ['Петрова', 'Школа №3', 'Журавл', 'Васи', '903']) expect(text).not.toContain(secret);
  });

  it.each([
    ['2025-2026', { from: '2025-09-01', to: '2026-08-31' }],
    ['2025–2026', { from: '2025-09-01', to: '2026-08-31' }],
    ['', null],
  ])('period of %j', (year, period) => expect(schoolYearPeriod(year)).toEqual(period));

  it('reads the dashboard, then the entries of its school year', async () => {
    const calls = [];
    const call = async (cmd, args) => {
      calls.push([cmd, args]);
      return cmd === 'db_dashboard_l1' ? DASHBOARD : [];
    };
    await readReportFigures(call);
    expect(calls).toEqual([
      ['db_dashboard_l1', {}],
      ['db_list_work_entries', { fromDate: '2026-09-01', toDate: '2027-08-31' }],
    ]);
  });
});

describe('annual report requests and texts', () => {
  it.each([
    [{ ok: true, reply: ' r ', text: 't' }, 'r'],
    [{ ok: true, text: ' t ' }, 't'],
    [{ ok: true }, ''],
  ])('answer %j', (reply, text) => expect(annualAnswer(reply)).toBe(text));

  it.each([
    [{ ok: false, error: 'quota' }, 'quota'],
    [{ ok: false }, 'AI error'],
    [null, 'AI error'],
  ])('refusal %j', (reply, message) => expect(() => annualAnswer(reply)).toThrow(message));

  it('sends a fresh session and the edition', () => {
    expect(annualRequestBody({ message: 'm', context: 'c', terminalUserId: 'u', edition: 'intl', sessionId: 's' })).toEqual({
      mode: 'consultant',
      message: 'm',
      context: 'c',
      session_id: 's',
      lang: 'en',
      terminal_user_id: 'u',
      edition: 'intl',
    });
  });

  it('assembles empty sections with their labels', () => {
    expect(assemblyMessage(['', '', '', ''])).toBe(
      "Проведи стилистическое выравнивание и 'причеши' этот текст годового отчета, сделав его связным и профессиональным, сохранив структуру по разделам:\n\nУчащиеся:\n\n\nРодители и педагоги:\n\n\nОрг.-методическая:\n\n\nВыводы:\n",
    );
    expect(panelContext(['a', 'b', 'c', 'd'])).toBe(
      'Анализ работы с учащимися:\na\n\nАнализ работы с педагогами и родителями:\nb\n\nОрганизационно-методическая и экспертная работа:\nc\n\nОбщие выводы:\nd',
    );
    expect(failureStatus('Анализ работы с учащимися', 'quota')).toBe('Ошибка: раздел «Анализ работы с учащимися»: quota');
  });
});

describe('step buttons', () => {
  it.each([
    ['?edition=ru', false, 'Сгенерировать черновики разделов', 'Запустить финальную сборку'],
    ['?edition=ru', true, 'Генерация...', 'Сборка...'],
    ['?edition=intl', true, 'Generating...', 'Assembling...'],
  ])('%s busy %s: both buttons read their busy texts while either step runs', (search, busy, drafts, assembly) => {
    globalThis.window = { location: { search } };
    expect(stepButtonTexts(busy)).toEqual({ drafts, assembly });
  });
});

describe('section texts kept in the profile', () => {
  const RECORD = {
    school_year: '2025-2026',
    students_text: 'Учащиеся: 40 консультаций',
    teachers_parents_text: '',
    methodical_text: 'Методическая работа',
    conclusions_text: 'Выводы',
    updated_at: '1767000000',
  };
  const TEXTS = ['Учащиеся: 40 консультаций', '', 'Методическая работа', 'Выводы'];

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // A keeper whose saves are recorded and answered by `answers` in turn
  // (true: stored; an Error: refused).
  function keeperWith(...answers) {
    const saves = [];
    const keeper = createDraftKeeper({
      delayMs: 500,
      save: async (year, texts) => {
        saves.push([year, texts]);
        const answer = answers.shift() ?? true;
        if (answer instanceof Error) throw answer;
      },
    });
    const states = [];
    keeper.subscribe((s) => states.push(s.phase));
    return { keeper, saves, states };
  }

  it('reads and saves the report through the two commands', async () => {
    const calls = [];
    const call = async (cmd, args) => (calls.push([cmd, args]), RECORD);
    expect(reportTexts(await readAnnualReport('2025-2026', call))).toEqual(TEXTS);
    await saveAnnualReport('2025-2026', ['a', 'b', 'c', 'd'], call);
    expect(calls).toEqual([
      ['db_get_annual_report', { schoolYear: '2025-2026' }],
      [
        'db_save_annual_report',
        { report: { school_year: '2025-2026', students_text: 'a', teachers_parents_text: 'b', methodical_text: 'c', conclusions_text: 'd' } },
      ],
    ]);
    expect(reportTexts({ students_text: 5 })).toEqual(['', '', '', '']);
    expect(reportPayload('2025-2026', ['x']).conclusions_text).toBe('');
  });

  it('saves the newest texts once typing pauses, and nothing in web storage', async () => {
    const writes = [];
    const storage = { setItem: (k, v) => writes.push([k, v]), getItem: () => null };
    globalThis.window = { location: { search: '?edition=ru' }, localStorage: storage, sessionStorage: storage };
    const { keeper, saves, states } = keeperWith();
    expect(keeper.adopt(RECORD)).toEqual({ year: '2025-2026', texts: TEXTS });
    keeper.change(['У', '', '', '']);
    await vi.advanceTimersByTimeAsync(300);
    keeper.change(['Уч', '', '', '']);
    await vi.advanceTimersByTimeAsync(499);
    expect(saves).toEqual([]);
    expect(keeper.state.phase).toBe('waiting');
    await vi.advanceTimersByTimeAsync(1);
    expect(saves).toEqual([['2025-2026', ['Уч', '', '', '']]]);
    expect(states).toEqual(['waiting', 'saving', 'saved']);
    expect(savingText(keeper.state)).toBe('Тексты сохранены в профиле.');
    // A field left (or the screen) stores at once.
    keeper.change(['Учащиеся', '', '', '']);
    await keeper.flush();
    expect(saves.at(-1)).toEqual(['2025-2026', ['Учащиеся', '', '', '']]);
    expect(writes).toEqual([]);
  });

  it('a failed save keeps the texts for the screen and tries again with the next change', async () => {
    const { keeper, saves } = keeperWith(new Error('sqlite save annual report failed: disk I/O error'));
    keeper.adopt(RECORD);
    keeper.change(['Новый текст', '', '', '']);
    await vi.advanceTimersByTimeAsync(500);
    expect(keeper.state).toEqual({ phase: 'failed', error: 'sqlite save annual report failed: disk I/O error' });
    expect(savingText(keeper.state)).toMatch(/^Не сохранено: sqlite save annual report failed: disk I\/O error\./);
    // The screen left and opened again: the typed texts, not the stored ones.
    expect(keeper.adopt(RECORD).texts).toEqual(['Новый текст', '', '', '']);
    keeper.change(['Новый текст!', '', '', '']);
    await vi.advanceTimersByTimeAsync(500);
    expect(saves.map(([, t]) => t[0])).toEqual(['Новый текст', 'Новый текст!']);
    expect(keeper.state.phase).toBe('saved');
    // Once stored, a later read of the report is taken as it is.
    expect(keeper.adopt({ ...RECORD, school_year: '2026-2027', students_text: '' })).toEqual({
      year: '2026-2027',
      texts: ['', '', 'Методическая работа', 'Выводы'],
    });
  });

  it('texts not stored yet keep their school year when a new one begins', async () => {
    const { keeper, saves } = keeperWith(new Error('DB is locked'));
    keeper.adopt(RECORD);
    keeper.change(['Май', '', '', '']);
    await keeper.flush();
    expect(keeper.adopt({ ...RECORD, school_year: '2026-2027' })).toEqual({ year: '2025-2026', texts: ['Май', '', '', ''] });
    keeper.change(['Май.', '', '', '']);
    await keeper.flush();
    expect(saves.map(([year]) => year)).toEqual(['2025-2026', '2025-2026']);
  });

  it('a change before any report was read is not saved', async () => {
    const { keeper, saves } = keeperWith();
    keeper.change(['x', '', '', '']);
    await vi.advanceTimersByTimeAsync(1000);
    await keeper.flush();
    expect(saves).toEqual([]);
  });
});

describe('the screen model', () => {
  const ready = (texts) => screenReducer(initialScreen, { type: 'loaded', year: '2025-2026', texts });
  const DRAFTS = ['черновик 1', 'черновик 2', 'черновик 3', 'черновик 4'];

  it('an AI answer declined: the texts stay, the answer stays on offer until applied', () => {
    let s = ready(['моё', '', '', 'мои выводы']);
    const answer = draftsAnswer(DRAFTS, 'Разделы заполнены.');
    expect(replacement(s.texts, answer)).toEqual({ next: DRAFTS, lost: [1, 4] });

    s = screenReducer(s, { type: 'declined', answer });
    expect(s.texts).toEqual(['моё', '', '', 'мои выводы']);
    expect(s.revision).toBe(0);
    expect(s.status).toBe('Ответ ИИ не подставлен: тексты разделов оставлены как были.');
    expect(s.offer).toBe(answer);
    expect(offerSections(s.offer).map((x) => x.number)).toEqual([1, 2, 3, 4]);

    // An edit meanwhile keeps the offer; applying it later puts it in.
    s = screenReducer(s, { type: 'edit', index: 1, text: 'ещё' });
    expect(s.offer).toBe(answer);
    s = screenReducer(s, { type: 'replaced', answer, next: replacement(s.texts, answer).next });
    expect(s.texts).toEqual(DRAFTS);
    expect(s.offer).toBe(null);
    expect(s.status).toBe('Разделы заполнены.');
    expect(s.revision).toBe(2);

    // A newer answer of the step supersedes a declined one; another step's stays.
    const assembly = assemblyAnswer('сборка', ['a', 'b', 'c', 'd'], 'done');
    s = screenReducer(screenReducer(s, { type: 'declined', answer }), { type: 'replaced', answer: draftsAnswer(DRAFTS, 'ok'), next: DRAFTS });
    expect(s.offer).toBe(null);
    s = screenReducer(screenReducer(s, { type: 'declined', answer: assembly }), { type: 'replaced', answer: draftsAnswer(DRAFTS, 'ok'), next: DRAFTS });
    expect(s.offer).toBe(assembly);
  });

  it('an answer on offer and the status line stay with their year', () => {
    const answer = draftsAnswer(DRAFTS, 'done');
    const declined = screenReducer(ready(['моё', '', '', '']), { type: 'declined', answer });
    const again = screenReducer(screenReducer(declined, { type: 'loading' }), { type: 'loaded', year: '2025-2026', texts: ['моё', '', '', ''] });
    expect(again).toMatchObject({ offer: answer, status: declined.status });
    const other = screenReducer(screenReducer(declined, { type: 'loading' }), { type: 'loaded', year: '2024-2025', texts: ['', '', '', ''] });
    expect(other).toMatchObject({ year: '2024-2025', offer: null, status: null });
  });

  it.each([
    ['the panel: it keeps its own answer', panelAnswer('план'), null, []],
    ['the assembly: its text for section 4', assemblyAnswer('сборка', ['a', 'b', 'c', 'было'], 'done'), 'assembly', [{ number: 4, text: 'сборка' }]],
  ])('declined from %s', (_, answer, kind, shown) => {
    let s = ready(['a', 'b', 'c', 'правка']);
    expect(replacement(s.texts, answer).lost).toEqual([4]);
    s = screenReducer(s, { type: 'declined', answer });
    expect(s.texts).toEqual(['a', 'b', 'c', 'правка']);
    expect(s.offer?.kind ?? null).toBe(kind);
    expect(offerSections(s.offer)).toEqual(shown);
    expect(screenReducer(s, { type: 'dismissed' }).offer).toBe(null);
  });

  it('nothing is edited or replaced before the report is read, or when it could not be', () => {
    const answer = draftsAnswer(DRAFTS, 'done');
    for (const s of [initialScreen, screenReducer(initialScreen, { type: 'unreadable', error: 'DB is locked' })]) {
      expect(screenReducer(s, { type: 'edit', index: 0, text: 'x' })).toBe(s);
      expect(screenReducer(s, { type: 'replaced', answer, next: DRAFTS })).toBe(s);
    }
    const s = screenReducer(screenReducer(ready(['x', '', '', '']), { type: 'edit', index: 0, text: 'xy' }), {
      type: 'loaded',
      year: '2025-2026',
      texts: ['z'],
    });
    expect([s.texts, s.revision]).toEqual([['z', '', '', ''], 0]);
  });

  it.each([
    ['empty sections take the drafts silently', ['', ' ', '', ''], ['a', 'b', 'c', 'd'], [], []],
    ['written sections are named', ['моё', '', 'тоже моё', ''], ['a', 'b', 'c', 'd'], [], [1, 3]],
    ['a section left as it is discards nothing', ['моё', '', '', ''], ['моё', 'b', 'c', 'd'], [], []],
    ['the assembly polishes what it was sent', ['a', 'b', 'c', 'выводы'], ['a', 'b', 'c', 'сборка'], [true, true, true, true], []],
    ['an edit made while the assembly ran is named', ['a', 'b', 'c', 'правка'], ['a', 'b', 'c', 'сборка'], [true, true, true, false], [4]],
  ])('%s', (_, current, next, inputs, lost) => {
    expect(discardedSections(current, next, inputs)).toEqual(lost);
  });

  it('the assembly inputs are the sections that still read as sent, and the question names them', () => {
    expect(assemblyInputs(['a', 'b', 'c', 'd'], ['a', 'B', 'c', 'd'])).toEqual([true, false, true, true]);
    expect(discardQuestion([1, 3])).toBe('Заменить текст разделов 1, 3 ответом ИИ? Написанное там сейчас будет потеряно.');
    expect(discardQuestion([4])).toBe('Заменить текст раздела 4 ответом ИИ? Написанное там сейчас будет потеряно.');
  });
});

describe('school years of the report', () => {
  // Local dates: the tests hold in any time zone, for the year turns at
  // local midnight of 1 September.
  it.each([
    [new Date(2025, 7, 31, 23, 59, 59), '2024-2025'],
    [new Date(2025, 8, 1, 0, 0, 0), '2025-2026'],
    [new Date(2026, 0, 1, 0, 0, 0), '2025-2026'],
    [new Date(2026, 7, 31, 12, 0, 0), '2025-2026'],
  ])('the school year of %s', (date, year) => expect(schoolYearOf(date)).toBe(year));

  const listed = [
    { school_year: '2024-2025', students_text: 'Консультации', conclusions_text: '' },
    { school_year: '2022-2023', methodical_text: 'Семинар' },
  ];
  it('offers the current year and every year with texts, latest first', () => {
    expect(yearChoices('2025-2026', listed)).toEqual(['2025-2026', '2024-2025', '2022-2023']);
    expect(yearChoices('2025-2026', [{ school_year: '2025-2026' }])).toEqual(['2025-2026']);
    expect(yearChoices('2025-2026', null)).toEqual(['2025-2026']);
  });

  it('points to the latest earlier year with texts only while the current one, held, has none', () => {
    const cases = [
      [{ current: '2025-2026', held: '2025-2026', texts: ['', ' ', '', ''], listed }, '2024-2025'],
      [{ current: '2025-2026', held: '2025-2026', texts: ['', '', '', 'Выводы'], listed }, null],
      [{ current: '2025-2026', held: '2024-2025', texts: ['', '', '', ''], listed }, null],
      [{ current: '2025-2026', held: '2025-2026', texts: ['', '', '', ''], listed: [] }, null],
      [{ current: '2025-2026', held: '2025-2026', texts: ['', '', '', ''], listed: [{ school_year: '2026-2027', students_text: 'x' }] }, null],
    ];
    for (const [input, year] of cases) expect(earlierYearToOffer(input), JSON.stringify(input)).toBe(year);
  });
});
