import { describe, expect, it } from 'vitest';
import { expertPanelReducer, expertResultPatch, expertiseReducer, initialExpertPanel, initialExpertise } from './expertiseModel.js';

const run = (reducer, state, actions) => actions.reduce(reducer, state);

describe('expert panel', () => {
  const reply = { reply: 'Заключение' };
  it.each([
    [
      'a new protocol starts afresh',
      [
        { type: 'comment', text: 'x' },
        { type: 'replied', reply },
        { type: 'failed', error: 'e' },
        { type: 'pick', protocol: 'fba' },
      ],
      { protocol: 'fba', comment: '', reply: null, error: null },
    ],
    [
      'a reply clears the comment and keeps the protocol',
      [
        { type: 'pick', protocol: 'bip' },
        { type: 'comment', text: 'к материалу' },
        { type: 'replied', reply },
      ],
      { protocol: 'bip', comment: '', reply, error: null },
    ],
    [
      'an answer of a run for another protocol than the chosen one is dropped',
      [
        { type: 'pick', protocol: 'fba' },
        { type: 'pick', protocol: 'mdr' },
        { type: 'comment', text: 'к материалу' },
        { type: 'replied', reply, protocol: 'fba' },
        { type: 'runFailed', error: 'нет связи', protocol: 'fba' },
      ],
      { protocol: 'mdr', comment: 'к материалу', reply: null, error: null },
    ],
    [
      'a failed run drops the reply and keeps the comment',
      [
        { type: 'replied', reply },
        { type: 'comment', text: 'к' },
        { type: 'runFailed', error: 'нет связи' },
      ],
      { protocol: null, comment: 'к', reply: null, error: 'нет связи' },
    ],
    [
      'a failed export keeps the reply',
      [
        { type: 'replied', reply },
        { type: 'failed', error: 'диск' },
      ],
      { protocol: null, comment: '', reply, error: 'диск' },
    ],
    [
      'a new run clears the error line only',
      [{ type: 'replied', reply }, { type: 'failed', error: 'диск' }, { type: 'runStart' }],
      { protocol: null, comment: '', reply, error: null },
    ],
    [
      'a download or save after a failed one clears the error line only',
      [{ type: 'replied', reply }, { type: 'failed', error: 'диск' }, { type: 'actionStart' }],
      { protocol: null, comment: '', reply, error: null },
    ],
  ])('%s', (_, actions, expected) => {
    expect(run(expertPanelReducer, initialExpertPanel, actions)).toEqual(expected);
  });
});

describe('case expertise panel', () => {
  const two = [{ alias_id: 'a' }, { alias_id: 'b' }];
  it.each([
    [
      'keeps the focus while its participant stays',
      [
        { type: 'focus', focus: 'b' },
        { type: 'loaded', participants: two },
      ],
      'b',
    ],
    [
      'falls back to the whole case when the participant is gone',
      [
        { type: 'focus', focus: 'c' },
        { type: 'loaded', participants: two },
      ],
      '',
    ],
    [
      'falls back to the whole case with one participant',
      [
        { type: 'focus', focus: 'a' },
        { type: 'loaded', participants: [two[0]] },
      ],
      '',
    ],
  ])('%s', (_, actions, focus) => {
    expect(run(expertiseReducer, initialExpertise, actions).focus).toBe(focus);
  });

  it.each([
    ['a synthesis starting', [{ type: 'synthStart' }], { synthesizing: true, confirm: null }],
    ['a confirmed save', [{ type: 'confirm', text: 'Синтез по ситуации сохранён в деле.' }], { confirm: 'Синтез по ситуации сохранён в деле.' }],
    ['a read that succeeds', [{ type: 'loaded', participants: [] }], { confirm: null }],
  ])('clears a stale error line on %s', (_, actions, expected) => {
    const failed = run(expertiseReducer, initialExpertise, [{ type: 'failed', error: 'ИИ недоступен' }]);
    expect(run(expertiseReducer, failed, actions)).toMatchObject({ ...expected, error: null });
  });

  it('shows only the failure of a synthesis after a confirmed one', () => {
    const s = run(expertiseReducer, initialExpertise, [{ type: 'confirm', text: 'ok' }, { type: 'synthStart' }, { type: 'failed', error: 'ИИ недоступен' }]);
    expect(s).toEqual({ focus: '', synthesizing: true, confirm: null, error: 'ИИ недоступен' });
    expect(expertiseReducer(s, { type: 'synthEnd' }).synthesizing).toBe(false);
  });
});

describe('expert result patch', () => {
  const artifacts = { expert: { fba: { text: 'старое' } }, expert_by_participant: { a: { bip: { text: 'п' } } } };
  it('adds to the general conclusions without the focus', () => {
    expect(expertResultPatch(artifacts, '', 'mdr', { text: 'н' })).toEqual({ expert: { fba: { text: 'старое' }, mdr: { text: 'н' } } });
  });
  it('stores under the focused participant and keeps the others', () => {
    const patch = expertResultPatch(artifacts, 'a', 'fba', { text: 'н' });
    expect(Object.keys(patch)).toEqual(['expert_by_participant']);
    expect(patch.expert_by_participant.a.bip).toEqual({ text: 'п' });
    expect(patch.expert_by_participant.a.fba.text).toBe('н');
  });
});
