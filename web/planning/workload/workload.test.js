import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import { journalDocumentToBytes } from '../../common/documents/journalDocument.js';
import { listWorkEntries, addWorkEntry, updateWorkEntry } from '../../common/workload/api.js';
import { exportJournalDocx } from './journalExport.js';
import { cellWidths, journalDocumentModel, journalFileName, parseRowText } from './journals.js';
import { fourColumnTable, formActivityKinds, OFFICIAL_FORMS, officialForm, packFourColumns, toRowText } from '../../common/workload/officialForms.js';
import { computePayroll, rateLine, rateOf, statusLabel } from './payroll.js';
import {
  ACTIVITY_KINDS,
  editorActivityKinds,
  journalColumnValue,
  newWorkEntry,
  normalizeWorkEntry,
  sumWorkMinutes,
  withKind,
  workDateTimeText,
} from '../../common/workload/workEntries.js';

const ru = (r) => r;
const entry = (over) => ({ ...newWorkEntry('all', new Date(2026, 2, 10, 12, 0)), entry_id: 'e', ...over });

describe('sessions payouts', () => {
  // An attended consultation without a price line, a billed no-show at 2000,
  // a consultation cancelled in time and a group event.
  const month = [
    { slot_id: 'a', visit_status: 'attended', notes: 'первая встреча' },
    { slot_id: 'b', visit_status: 'no_show_billed', notes: 'Price: 2000\nне пришёл' },
    { slot_id: 'c', visit_status: 'cancelled_on_time', notes: 'Price: 5000' },
    { slot_id: 'd', visit_status: 'group', notes: '' },
  ];

  it.each([
    ['percent 40', { rate_type: 'percent', rate_value: 40 }, 2000, [1200, 800, 0, 0], '40% от сессии'],
    ['fixed 1500', { rate_type: 'fixed', rate_value: 1500 }, 3000, [1500, 1500, 0, 0], '1500 руб/сессия'],
    ['no profile', null, 0, [0, 0, 0, 0], '0 руб/сессия'],
    ['an empty type is fixed', { rate_type: '', rate_value: 700 }, 1400, [700, 700, 0, 0], '700 руб/сессия'],
  ])('the worked month with the rate %s', (_, profile, payout, payouts, line) => {
    const rate = rateOf(profile);
    const sum = computePayroll(month, rate);
    expect([sum.scheduled, sum.attended, sum.noShowBilled, sum.cancelled, sum.totalRevenue]).toEqual([4, 1, 1, 1, 5000]);
    expect(sum.totalPayout).toBe(payout);
    expect(sum.list.map((s) => [s.slot_id, s.price, s.payout])).toEqual([
      ['a', 3000, payouts[0]],
      ['b', 2000, payouts[1]],
      ['c', 5000, payouts[2]],
      ['d', 3000, payouts[3]],
    ]);
    expect(rateLine(rate, ru)).toBe(line);
  });

  it('rounds nothing', () => {
    expect(computePayroll([{ visit_status: 'attended', notes: 'price:1001' }], rateOf({ rate_type: 'percent', rate_value: 33 })).totalPayout).toBeCloseTo(
      330.33,
      10,
    );
  });

  it('labels the consultation statuses and shows an event kind as it is', () => {
    expect(['attended', 'no_show_billed', 'safety'].map((s) => statusLabel(s, ru))).toEqual(['Состоялась', 'Неявка (оплачивается)', 'safety']);
  });
});

describe('work entries', () => {
  it.each([
    ['journal_4b_consultation', ['consultation', 'family_session'], 'consultation', 30],
    ['journal_4f_expert', ['evaluation', 'referral'], 'evaluation', 30],
    ['journal_4a_diagnostic', ['assessment'], 'assessment', 90],
    ['all', [...ACTIVITY_KINDS], 'consultation', 30],
  ])('the tab %s offers its kinds and starts a new entry with the first', (tab, kinds, kind, minutes) => {
    expect(editorActivityKinds(tab)).toEqual(kinds);
    expect(newWorkEntry(tab)).toMatchObject({ activity_kind: kind, minutes_actual: minutes, case_id: null, plan_id: null, title: '' });
  });

  it('keeps minutes above 0 on a change of kind and takes the default otherwise', () => {
    expect(withKind(entry({ minutes_actual: 45 }), 'assessment').minutes_actual).toBe(45);
    expect(withKind(entry({ minutes_actual: 0 }), 'assessment').minutes_actual).toBe(90);
  });

  it('normalises listed entries', () => {
    expect(normalizeWorkEntry({ activity_kind: 'lecture', case_id: '', plan_id: undefined, visit_kind: null, title: 'T' })).toEqual({
      activity_kind: 'admin_other',
      case_id: null,
      plan_id: null,
      effort_phase: '',
      visit_kind: '',
      audience_contingent: '',
      title: 'T',
    });
  });

  it.each([
    ['start and end', { time_start: '10:00', time_end: '10:45' }, '2026-03-10 10:00\u201310:45'],
    ['start only', { time_start: '10:00' }, '2026-03-10 10:00'],
    ['end only', { time_end: '10:45' }, '2026-03-10'],
  ])('date and time text with %s', (_, over, text) => {
    expect(workDateTimeText(entry(over))).toBe(text);
  });

  it.each([
    ['subject_code', {}, '—'],
    ['subject_code', { subject_label: 'Ученик 5А' }, 'Ученик 5А'],
    ['subject_code', { anonymous_code: 'K-7', subject_label: 'Ученик' }, 'K-7'],
    ['diagnostic_kind', { activity_kind: 'assessment' }, 'Диагностика / обследование'],
    ['diagnostic_kind', { activity_kind: 'assessment', title: 'Тревожность', subject_label: 'Ученик 9А' }, 'Диагностика / обследование: Тревожность'],
    ['diagnostic_kind', { diagnostic_kind: 'Тест Филлипса', title: ' Тревожность ', subject_label: 'Ученик 9А' }, 'Тест Филлипса: Тревожность'],
    ['diagnostic_kind', { activity_kind: 'assessment', title: 'Тревожность' }, 'Диагностика / обследование'],
    ['subject_name', { title: 'Тема' }, 'Тема'],
    ['problems', { notes: 'N' }, 'N'],
    ['dynamics', { notes: 'N' }, 'N'],
    ['participants', { audience_note: '9 класс' }, '9 класс'],
    ['row_no', {}, '3'],
    ['case_id', {}, ''],
    ['no_such_field', {}, ''],
  ])('column %s of %j', (field, over, value) => {
    expect(journalColumnValue(entry(over), field, 3)).toBe(value);
  });

  it('adds minutes above 0 only', () => {
    expect(sumWorkMinutes([{ minutes_actual: 30 }, { minutes_actual: 0 }, { minutes_actual: -5 }, { minutes_actual: 'x' }, { minutes_actual: '15' }])).toBe(45);
  });

  it('sends null for empty optional texts on add and empty strings on update', async () => {
    const calls = [];
    const call = async (cmd, args) => {
      calls.push([cmd, args]);
      return cmd === 'db_list_work_entries' ? [{ activity_kind: 'x', case_id: '' }] : null;
    };
    const e = entry({ entry_id: 'e1', title: 'T', referrer: '' });
    await addWorkEntry(e, call);
    await updateWorkEntry('e1', { ...e, notes: '' }, call);
    expect(await listWorkEntries({ activityKinds: [], fromDate: '2026-03-01', toDate: '2026-03-31' }, call)).toEqual([
      { activity_kind: 'admin_other', case_id: null, plan_id: null, effort_phase: '', visit_kind: '', audience_contingent: '' },
    ]);
    const [add, update, list] = calls;
    expect(add[1]).toMatchObject({ entryId: 'e1', caseId: null, planId: null, referrer: null, timeStart: null, coExecutorsText: null, title: 'T', notes: '' });
    expect(Object.keys(update[1].payload)).toHaveLength(19);
    expect(update[1].payload).toMatchObject({ notes: '', referrer: '', case_id: null });
    expect(list[1]).toEqual({ activityKinds: null, fromDate: '2026-03-01', toDate: '2026-03-31' });
  });

  it('keeps the stored minutes, case and plan of an entry that lacks them, and clears its texts', async () => {
    const calls = [];
    const { minutes_actual: _minutes, case_id: _case, title: _title, ...bare } = entry({ entry_id: 'e1' });
    await updateWorkEntry('e1', bare, async (cmd, args) => calls.push([cmd, args]));
    expect(calls[0][0]).toBe('db_update_work_entry');
    expect(calls[0][1].payload).toMatchObject({ minutes_actual: null, case_id: null, plan_id: null, title: '' });
  });
});

describe('official forms', () => {
  it('holds the twenty-three forms under their ids', () => {
    expect(Object.keys(OFFICIAL_FORMS)).toHaveLength(23);
    for (const [id, f] of Object.entries(OFFICIAL_FORMS)) {
      expect(f.id).toBe(id);
      expect(f.fourCol.headers).toHaveLength(4);
      expect(f.fourCol.pack.flat().every((i) => i < f.sourceColumns.length)).toBe(true);
    }
    expect(officialForm('nope')).toBeUndefined();
    expect(formActivityKinds('all')).toBeUndefined();
    expect(formActivityKinds('form_01_year_plan')).toBeUndefined();
  });

  it.each([
    ['journal_4a_diagnostic', [1.2, 1.6, 2.4, 1.2], [19, 25, 38, 19]],
    ['journal_4g_org_method', [1, 3.6, 2, 0.2], [15, 53, 29, 3]],
    ['journal_4b_consultation', [1, 1.6, 2.6, 1.2], [16, 25, 41, 19]],
  ])('cell widths of %s', (id, widths, percent) => {
    expect(officialForm(id).fourCol.widths).toEqual(widths);
    expect(cellWidths(widths)).toEqual(percent);
  });

  it('packs source columns into four trimmed cells, dropping empty values', () => {
    expect(packFourColumns(['d', '  ', ' 9 лет ', 'учитель', 'тест', ''], officialForm('journal_4a_diagnostic').fourCol.pack)).toEqual([
      'd',
      '9 лет',
      'учитель; тест',
      '',
    ]);
    expect(toRowText([['a|b', 'c']])).toBe('[ROW]a/b|c[/ROW]');
  });

  it('gives 4Б the title and note in the third cell and the note twice in the fourth', () => {
    const rows = [
      ['1', 'd', 'K', 'T', 'N', 'N', 'N'],
      ['2', 'd', 'K', 'T', '', '', ''],
    ];
    const { headers, body } = fourColumnTable('journal_4b_consultation', rows);
    expect(headers).toEqual(['Время', 'Консультируемые', 'Повод и проблемы', 'Динамика / примечание']);
    expect(parseRowText(body)).toEqual([
      ['d', 'K', 'T; N', 'N; N'],
      ['d', 'K', 'T', ''],
    ]);
  });
});

describe('journal export', () => {
  const entries = [
    entry({ entry_id: '3', work_date: '2026-03-12', activity_kind: 'consultation', title: 'Тревога | экзамен', notes: 'Спокойнее', anonymous_code: 'K-3' }),
    entry({ entry_id: '2', work_date: '2026-03-11', activity_kind: 'consultation', title: 'Конфликт' }),
    entry({ entry_id: '1', work_date: '2026-03-10', activity_kind: 'family_session', title: 'Семья', time_start: '09:00', time_end: '10:00' }),
  ];
  const input = { formId: 'journal_4b_consultation', entries, periodLabel: 'март 2026 г.', orgName: 'Школа №3', specialistName: 'О. Петрова' };

  it('numbers rows from the newest, writes "—" for a person without code and keeps "|" out of the cells', () => {
    const model = journalDocumentModel(input);
    expect(model.rows).toEqual([
      ['2026-03-12', 'K-3', 'Тревога / экзамен; Спокойнее', 'Спокойнее; Спокойнее'],
      ['2026-03-11', '—', 'Конфликт', ''],
      ['2026-03-10 09:00\u201310:00', '—', 'Семья', ''],
    ]);
    expect(model.titleText).toBe('Форма № 4Б. Журнал консультирования');
    expect(model.headerText).toBe(
      'Форма № 4Б: Журнал консультирования\nОрганизация: Школа №3\nПедагог-психолог: О. Петрова\nПериод: март 2026 г.\nПримечание: Первичная/повторная и анонимный код — поля consultation / work_entry.',
    );
    expect(journalDocumentModel({ ...input, formId: 'journal_4a_diagnostic', orgName: '' }).headerText).toBe(
      'Форма № 4А: Журнал диагностики\nПедагог-психолог: О. Петрова\nПериод: март 2026 г.',
    );
  });

  // The date cells as each edition writes dates, the time after the day.
  it.each([
    ['ru', { edition: 'ru' }, ['12.03.2026', '11.03.2026', '10.03.2026 09:00\u201310:00']],
    ['intl', { edition: 'intl' }, ['2026-03-12', '2026-03-11', '2026-03-10 09:00\u201310:00']],
    ['the page address ?edition=ru', {}, ['12.03.2026', '11.03.2026', '10.03.2026 09:00\u201310:00'], '?edition=ru'],
    ['a page address without an edition', {}, ['2026-03-12', '2026-03-11', '2026-03-10 09:00\u201310:00'], ''],
  ])('dates the cells for %s', (_, over, dates, search) => {
    if (search !== undefined) globalThis.window = { location: { search } };
    try {
      expect(journalDocumentModel({ ...input, ...over }).rows.map((r) => r[0])).toEqual(dates);
    } finally {
      if (search !== undefined) delete globalThis.window;
    }
  });

  it.each([
    ['journal_4b_consultation', 'Form_4Б_journal_4b_consultation_2026-03-31.docx'],
    ['journal_4g_org_method', 'Form_4Ж_journal_4g_org_method_2026-03-31.docx'],
  ])('file name of %s', (id, name) => {
    expect(journalFileName(officialForm(id), new Date(2026, 2, 31, 23, 30))).toBe(name);
    expect(journalFileName({ number: '1', id: 'x/'.repeat(30) }, new Date(2026, 2, 31, 0, 0))).toBe(`Form_1_${'x-'.repeat(20)}_2026-03-31.docx`);
  });

  it('lays out the title, headings, header lines and table in the given sizes', async () => {
    const bytes = await journalDocumentToBytes(journalDocumentModel(input));
    const zip = await JSZip.loadAsync(bytes);
    const xml = await zip.file('word/document.xml').async('string');
    expect(xml).toMatch(
      /<w:pStyle w:val="Title"\/><w:jc w:val="center"\/>[\s\S]*?<w:b\/>[\s\S]*?<w:sz w:val="32"\/>[\s\S]*?Форма № 4Б\. Журнал консультирования/,
    );
    expect(xml.match(/<w:pStyle w:val="Heading2"\/><w:spacing w:after="100" w:before="200"\/>/g)).toHaveLength(2);
    expect(xml).toMatch(
      /<w:spacing w:after="120"\/><\/w:pPr><w:r><w:rPr><w:rFonts w:ascii="Arial" w:cs="Arial" w:eastAsia="Arial" w:hAnsi="Arial"\/><w:sz w:val="21"\/>/,
    );
    expect(xml).toContain('<w:tblW w:type="pct" w:w="5000"/>');
    expect(xml.match(/<w:tr>/g)).toHaveLength(4);
    expect([...xml.matchAll(/<w:tcW w:type="pct" w:w="(\d+)%?"\/>/g)].slice(0, 4).map((m) => m[1])).toEqual(
      ['16', '25', '41', '19'].map((p) => String(Number(p) * 50)),
    );
    expect(xml).toContain('Тревога / экзамен; Спокойнее');
    expect(await zip.file('docProps/core.xml').async('string')).toContain('<dc:creator>Kovrel Terminal</dc:creator>');
  });

  it('fails with "cancelled" when the dialog is cancelled and writes through save_docx otherwise', async () => {
    const log = [];
    const deps = (path) => ({
      saveDialog: async (o) => (log.push(['dialog', o.defaultPath, o.filters]), path),
      invoke: async (cmd, args) => log.push([cmd, args.targetPath, args.base64Data.slice(0, 4)]),
    });
    await expect(exportJournalDocx(input, deps(null))).rejects.toThrow('cancelled');
    expect(await exportJournalDocx(input, deps('/tmp/4b.docx'))).toBe('/tmp/4b.docx');
    expect(log[0][2]).toEqual([{ name: 'Word', extensions: ['docx'] }]);
    expect(log[0][1]).toMatch(/^Form_4Б_journal_4b_consultation_\d{4}-\d{2}-\d{2}\.docx$/);
    expect(log.slice(1)).toEqual([log[1], ['save_docx', '/tmp/4b.docx', 'UEsD']]);
  });
});
