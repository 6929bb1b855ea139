import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  DEFAULT_PLAN_HEADERS,
  PLAN_TABLE_MARK,
  addPlanRow,
  groupPlanHeaders,
  parsePlanRows,
  planRowsText,
  planTablePreview,
  readPlanTable,
  removePlanRow,
  setPlanCell,
  withPlanRows,
} from './planTable.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

const G = () => groupPlanHeaders();
const roundTrip = (table) => readPlanTable(withPlanRows({}, table), '', G());

describe('a stored plan table reads back as it was written', () => {
  it.each([
    ['empty interior cells stay in their columns', [['1', '', 'Цель', '', '45 мин']]],
    ['empty first and last cells', [['', 'Тема', 'Цель', 'Круг', '']]],
    ['a first data row holding header words stays a data row', [['Срок сдачи', 'Ответственный класс', 'Охват 20', 'Мероприятие', 'Направление']]],
    ['"|" inside a cell', [['1', 'Я | Мы', 'a|b|c', '|', 'x']]],
    ['row tags inside a cell', [['[ROW]', 'до [/ROW] после', '[row]x[/row]', '[/ROW][ROW]', '']]],
    ['backslashes and brackets', [['C:\\путь\\', '\\|', '[', ']\\', '\\']]],
    [
      'several rows, multi-line cell',
      [
        ['1', 'Знакомство', 'Правила\nгруппы', 'Круг', '10'],
        ['2', '', '', 'Игра', ''],
      ],
    ],
  ])('%s', (_name, rows) => {
    const table = { headers: G(), rows };
    expect(roundTrip(table)).toEqual(table);
  });

  it('writes the marker and the header row, and drops blank rows', () => {
    const text = planRowsText({
      headers: ['A', 'B'],
      rows: [
        [' x ', ''],
        ['  ', ''],
        ['', 'y'],
      ],
    });
    expect(text).toBe(`${PLAN_TABLE_MARK}\n[ROW]A|B[/ROW]\n[ROW]x|[/ROW]\n[ROW]|y[/ROW]`);
  });

  it('keeps a table whose rows were all deleted empty instead of showing the earlier rows', () => {
    const planText = '[ROW]1|Старая тема|Цель|Круг|45[/ROW]';
    const before = withPlanRows({ data_stream_body: '[ROW]1|Старая тема|Цель|Круг|45[/ROW]', title: 'T' }, { headers: G(), rows: [] });
    expect(before.title).toBe('T');
    expect(readPlanTable(before, planText, G())).toEqual({ headers: G(), rows: [] });
    const blank = withPlanRows({}, { headers: G(), rows: [['', ' ', '', '', '']] });
    expect(readPlanTable(blank, planText, G()).rows).toEqual([]);
  });

  it('handles a 200-row table', () => {
    const rows = Array.from({ length: 200 }, (_, i) => [String(i + 1), `Тема ${i} | часть`, '', `[ROW]${i}`, '45']);
    expect(roundTrip({ headers: G(), rows }).rows).toEqual(rows);
  });
});

describe('row-tag texts of AI answers and of tables stored before the marker', () => {
  it.each([
    ['two cells are padded to the columns', '[ROW]a | b[/ROW]', G(), [['a', 'b', '', '', '']]],
    ['seven cells keep the first five', '[ROW]1|2|3|4|5|6|7[/ROW]', G(), [['1', '2', '3', '4', '5']]],
    ['an empty interior part keeps its column, edge bars and blank rows are dropped', '[ROW] a || b |[/ROW]\n[row]  |  [/row]', G(), [['a', '', 'b', '', '']]],
  ])('%s', (_name, text, fallback, rows) => {
    expect(parsePlanRows(text, fallback)).toEqual({ headers: fallback, rows });
  });

  it('takes a first header row of an answer as the titles', () => {
    const text = `[ROW]${DEFAULT_PLAN_HEADERS.join(' | ')}[/ROW]\n[ROW]Профилактика|Тренинг|Март|7А|Психолог[/ROW]`;
    expect(parsePlanRows(text, G())).toEqual({ headers: [...DEFAULT_PLAN_HEADERS], rows: [['Профилактика', 'Тренинг', 'Март', '7А', 'Психолог']] });
  });

  it.each([
    ['the data-stream body wins over the plan text', { data_stream_body: '[ROW]body[/ROW]' }, '[ROW]text[/ROW]', 'body'],
    ['a data-stream block wins over rows elsewhere', {}, '[ROW]out[/ROW] <data_stream>[row]in[/row]</DATA_STREAM>', 'in'],
    ['capital tags in the plan text', {}, 'План:\n[ROW]plain[/ROW]', 'plain'],
    ['lower-case tags in the body', { data_stream_body: '[row]low[/row]' }, '', 'low'],
  ])('%s', (_name, segments, planText, first) => {
    expect(readPlanTable(segments, planText, G()).rows[0][0]).toBe(first);
  });

  it('does not read lower-case tags of a plan text without a data-stream block', () => {
    expect(readPlanTable({}, '[row]x[/row]', G()).rows).toEqual([]);
  });
});

describe('editing and preview', () => {
  it('adds, types and removes rows as typed', () => {
    let t = addPlanRow({ headers: ['A', 'B', 'C'], rows: [] });
    expect(t.rows).toEqual([['', '', '']]);
    t = setPlanCell(t, 0, 1, 'a b ');
    t = addPlanRow(t);
    t = setPlanCell(t, 1, 0, 'second');
    expect(t.rows).toEqual([
      ['', 'a b ', ''],
      ['second', '', ''],
    ]);
    expect(removePlanRow(t, 0).rows).toEqual([['second', '', '']]);
  });

  it('previews empty cells as a dash', () => {
    expect(
      planTablePreview({
        headers: ['A', 'B'],
        rows: [
          ['x', ''],
          ['', ''],
        ],
      }),
    ).toBe('План мероприятий (таблица):\n• A: x; B: —');
    expect(planTablePreview({ headers: ['A'], rows: [] })).toBe('');
  });
});
