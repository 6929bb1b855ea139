import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  annualAnswer,
  annualRequestBody,
  assemblyMessage,
  failureStatus,
  panelContext,
  reportContext,
  schoolYearPeriod,
  stepButtonTexts,
} from './annualReport.js';
import { annualDrafts, assemblyInputs, createDraftKeeper, discardQuestion, discardedSections } from './annualDrafts.js';
import { readReportFigures } from './api.js';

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

describe('section texts kept for the session', () => {
  it('a keeper holds four texts across screens, in memory only', () => {
    const writes = [];
    const storage = { setItem: (k, v) => writes.push([k, v]), getItem: () => null };
    globalThis.window = { location: { search: '?edition=ru' }, localStorage: storage, sessionStorage: storage };
    const keeper = createDraftKeeper();
    expect(keeper.texts).toEqual(['', '', '', '']);
    keeper.keep(['Учащиеся: 40 консультаций', '', 'Методическая работа', undefined, 'лишний']);
    // The screen goes away and comes back: the same texts.
    expect(keeper.texts).toEqual(['Учащиеся: 40 консультаций', '', 'Методическая работа', '']);
    expect(Object.isFrozen(keeper.texts)).toBe(true);
    keeper.clear();
    expect(keeper.texts).toEqual(['', '', '', '']);
    expect(writes).toEqual([]);
    expect(annualDrafts.texts).toEqual(['', '', '', '']);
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
