import { describe, expect, it } from 'vitest';
import { commandReducer, initialCommandState } from '../../common/commandData.js';
import { managerView } from './managerDashboard.js';

const record = { org_name: 'Центр', totals: {} };
const funnel = { total: 4, open: 1, converted: 2, closed: 1 };
const run = (actions) => actions.reduce(commandReducer, initialCommandState());

describe('the manager dashboard state', () => {
  it.each([
    ['before the first read', [], { loading: true, error: null, dashboard: null, funnel: null, record: null }],
    ['while the first read runs', [{ type: 'start', seq: 1 }], { loading: true, dashboard: null, record: null }],
    [
      'after an answer',
      [
        { type: 'start', seq: 1 },
        { type: 'done', seq: 1, data: [record, funnel] },
      ],
      { loading: false, error: null, dashboard: record, funnel, record },
    ],
    [
      'while a second read runs, the last record still names the organisation',
      [
        { type: 'start', seq: 1 },
        { type: 'done', seq: 1, data: [record, funnel] },
        { type: 'start', seq: 2 },
      ],
      { loading: true, dashboard: record, funnel, record: null },
    ],
    [
      'after a failed read: no record, the last funnel kept',
      [
        { type: 'start', seq: 1 },
        { type: 'done', seq: 1, data: [record, funnel] },
        { type: 'start', seq: 2 },
        { type: 'failed', seq: 2, error: new Error('locked') },
      ],
      { loading: false, error: 'locked', dashboard: null, funnel, record: null },
    ],
    [
      'a first read that fails',
      [
        { type: 'start', seq: 1 },
        { type: 'failed', seq: 1, error: new Error('no vault') },
      ],
      { loading: false, error: 'no vault', dashboard: null, record: null },
    ],
  ])('%s', (_, actions, expected) => {
    expect(managerView(run(actions))).toMatchObject(expected);
  });
});
