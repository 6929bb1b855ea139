import { describe, expect, it } from 'vitest';
import { educatorSideOf, initialWorkspaceState, workspaceReducer } from './aiWorkspaceModel.js';

const run = (state, ...actions) => actions.reduce(workspaceReducer, state);

// A workspace with an expert reply on screen, an error line and a request under way.
const busy = (lock = null) => ({
  ...initialWorkspaceState({ lock }),
  tab: 'expert',
  category: 'group',
  stage: 'plan',
  reply: { reply: 'Ответ' },
  error: 'Сбой',
  sending: true,
  message: 'Вопрос',
});

describe('the workspace state', () => {
  it('starts on the fixed mode or the consultant, with the locked category', () => {
    expect(initialWorkspaceState()).toMatchObject({ tab: 'consultant', category: null, subMode: 'case', protocol: 'audit', error: '' });
    expect(initialWorkspaceState({ fixedMode: 'expert', lock: 'safety' })).toMatchObject({ tab: 'expert', category: 'safety' });
  });

  it.each([
    ['a tab of the tab row', { type: 'tab', tab: 'architect' }, { tab: 'architect' }],
    ['a protocol chip', { type: 'protocol', protocol: 'risk' }, { protocol: 'risk' }],
    ['a sub-mode chip', { type: 'subMode', subMode: 'method' }, { subMode: 'method' }],
  ])('%s keeps the reply, the error line and the request under way', (_, action, changed) => {
    expect(run(busy(), action)).toEqual({ ...busy(), ...changed });
  });

  it.each([
    ['the educator switch', { type: 'educatorSide', side: 'groupPlan' }, { tab: 'architect' }],
    ['the educator switch back', { type: 'educatorSide', side: 'case' }, { tab: 'consultant' }],
    ['"Change document type"', { type: 'resetDocument' }, { tab: 'expert' }],
  ])('%s resets: no reply, no error, no request, the category back to the lock', (_, action, changed) => {
    for (const lock of [null, 'ipr']) {
      expect(run(busy(lock), { ...action, lock })).toEqual({ ...busy(lock), ...changed, category: lock, stage: null, reply: null, error: '', sending: false });
    }
  });

  it('a category or stage chip drops the reply and the request but keeps the error line', () => {
    expect(run(busy(), { type: 'category', category: 'ipr' })).toMatchObject({ category: 'ipr', stage: null, reply: null, sending: false, error: 'Сбой' });
    expect(run(busy(), { type: 'stage', stage: 'report' })).toMatchObject({ category: 'group', stage: 'report', reply: null, sending: false, error: 'Сбой' });
    expect(run(busy(), { type: 'otherCategory' })).toMatchObject({ category: null, stage: 'plan', reply: { reply: 'Ответ' } });
  });

  it('a send clears the error line, then shows the answer and empties the message, or the error without a reply', () => {
    const started = run(busy(), { type: 'sendStart' });
    expect(started).toMatchObject({ sending: true, error: '' });
    expect(run(started, { type: 'sendDone', reply: { reply: 'Новый' } }, { type: 'sendEnd' })).toMatchObject({
      reply: { reply: 'Новый' },
      message: '',
      sending: false,
    });
    expect(run(started, { type: 'sendFailed', error: 'Нет связи' }, { type: 'sendEnd' })).toMatchObject({
      reply: null,
      error: 'Нет связи',
      message: 'Вопрос',
      sending: false,
    });
  });

  it('a hand-off clears the error line and keeps the reply; a failure sets the error', () => {
    const started = run(busy(), { type: 'handoffStart' });
    expect(started).toMatchObject({ handingOff: true, error: '', reply: { reply: 'Ответ' } });
    expect(run(started, { type: 'handoffFailed', error: 'Отказ' }, { type: 'handoffEnd' })).toMatchObject({ handingOff: false, error: 'Отказ' });
  });

  it('the educator side follows the mode', () => {
    expect([educatorSideOf('architect'), educatorSideOf('consultant'), educatorSideOf('expert')]).toEqual(['groupPlan', 'case', 'case']);
  });
});
