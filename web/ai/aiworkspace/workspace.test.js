import { describe, expect, it } from 'vitest';
import { ARCHITECT_DEFAULT_PROMPT, EXPERT_PROMPTS } from '../../common/ai/protocols.js';
import { EDUCATOR_LIMIT_NOTICE, loadEducatorIds, noticeAfterError } from '../educator/educatorLogic.js';
import { canSend, replyActions, saveKind, workspaceRequest, workspaceView } from './workspaceLogic.js';

const state = (s = {}) => ({ tab: 'consultant', category: null, stage: null, attachedText: '', ...s });
const viewOf = (props, s) => workspaceView(props, state(s), 'ru');
const ask = { protocol: 'audit', subMode: 'case', installId: undefined, terminalUserId: 'term_1' };

describe('when the workspace can send', () => {
  it.each([
    ['consultant, blank message', {}, {}, '  ', false],
    ['consultant, a message', {}, {}, 'Вопрос', true],
    ['consultant, only an attachment', {}, { attachedText: 'файл' }, '', false],
    ['expert, only an attachment', {}, { tab: 'expert', attachedText: 'файл' }, '', true],
    ['expert, only the host context', { documentContext: 'контекст' }, { tab: 'expert' }, '', true],
    ['expert, nothing', {}, { tab: 'expert' }, ' ', false],
    ['architect without a kind, whatever the context', {}, { tab: 'architect', attachedText: 'файл' }, 'текст', false],
    ['architect with a kind and an attachment', {}, { tab: 'architect', category: 'group', stage: 'plan', attachedText: 'файл' }, '', true],
    ['educator plan side: a kind is always settled', { educatorLite: true }, { tab: 'architect' }, 'Группа 5 кл.', true],
  ])('%s', (_, props, s, message, expected) => {
    expect(canSend(viewOf(props, s), message)).toBe(expected);
  });
});

describe('what a send carries', () => {
  it.each([
    [
      'expert with an attachment and no message: the protocol prompt',
      {},
      { tab: 'expert', attachedText: ' Текст программы ' },
      { message: '', protocol: 'fba' },
      {
        mode: 'expert',
        message: EXPERT_PROMPTS.fba,
        context: 'Текст программы',
        expertProtocol: 'fba',
        architectDocType: 'group_plan',
        consultantSub: undefined,
        educatorLite: false,
      },
    ],
    [
      'expert on a protocol without a prompt of its own: the audit prompt',
      {},
      { tab: 'expert', attachedText: 'x' },
      { message: '', protocol: 'child_profile' },
      { message: EXPERT_PROMPTS.audit, expertProtocol: 'child_profile' },
    ],
    [
      'architect with an attachment and no message: the default prompt and the kind',
      { documentContext: 'Контекст' },
      { tab: 'architect', category: 'safety', stage: 'report', attachedText: 'Черновик' },
      { message: '' },
      { mode: 'architect', message: ARCHITECT_DEFAULT_PROMPT, context: 'Контекст\n\nЧерновик', architectDocType: 'organization_report' },
    ],
    [
      'full consultant: the chosen sub-mode',
      {},
      {},
      { message: ' Как быть? ', subMode: 'supervision' },
      { mode: 'consultant', message: 'Как быть?', consultantSub: 'supervision', architectDocType: 'group_plan', expertProtocol: 'audit', context: '' },
    ],
    [
      'educator case side',
      { educatorLite: true },
      {},
      { message: 'Ученик срывает уроки', installId: 'install_1' },
      { mode: 'consultant', consultantSub: 'educator', architectDocType: 'group_plan', educatorLite: true, installId: 'install_1' },
    ],
    [
      'educator plan side',
      { educatorLite: true },
      { tab: 'architect' },
      { message: 'План' },
      { mode: 'architect', consultantSub: 'educator', architectDocType: 'group_plan', educatorLite: true },
    ],
    [
      'supervisor: always the supervision consultant over the dashboard context',
      { supervisorOnly: true, fixedMode: 'expert', documentContext: '{"role":"manager"}' },
      { tab: 'architect' },
      { message: 'Приоритеты?' },
      { mode: 'consultant', consultantSub: 'supervision', context: '{"role":"manager"}', educatorLite: false },
    ],
  ])('%s', (_, props, s, input, expected) => {
    const request = workspaceRequest(viewOf(props, s), { ...ask, ...input });
    expect(request).toMatchObject({ terminalUserId: 'term_1', lang: 'ru', ...expected });
  });

  it('makes no request when sending is not possible, and none before the ids are read', () => {
    expect(workspaceRequest(viewOf({}, { tab: 'architect' }), { ...ask, message: 'x' })).toBeNull();
    const early = workspaceRequest(viewOf({ educatorLite: true }, {}), { message: 'x', protocol: 'audit' });
    expect(early.installId).toBeUndefined();
    expect(early.terminalUserId).toBeUndefined();
  });
});

describe('document buttons of an answer', () => {
  const expertReply = { reply: 'ok', raw_text: 'Заключение', structured: {} };
  it.each([
    ['full expert with raw text', {}, { tab: 'expert' }, expertReply, { handoff: true, save: true }],
    ['full expert with structured data only', {}, { tab: 'expert' }, { reply: 'ok', structured: {} }, { handoff: true, save: false }],
    ['an expert answer kept on the architect tab', {}, { tab: 'architect' }, expertReply, { handoff: false, save: true }],
    ['full consultant', {}, {}, expertReply, { handoff: false, save: false }],
    ['educator case side', { educatorLite: true }, {}, { segments: { title: 'x' } }, { handoff: false, save: false }],
    ['educator plan side', { educatorLite: true }, { tab: 'architect' }, { segments: { title: 'x' } }, { handoff: false, save: true }],
    ['supervisor', { supervisorOnly: true }, {}, expertReply, { handoff: false, save: false }],
    ['no answer', {}, { tab: 'expert' }, null, { handoff: false, save: false }],
  ])('%s', (_, props, s, reply, expected) => {
    expect(replyActions(viewOf(props, s), reply)).toEqual(expected);
  });

  it('names an expert answer without a kind as a consultation plan, the educator plan as a group plan', () => {
    expect(saveKind(viewOf({}, { tab: 'expert' }))).toBe('consultation_plan');
    expect(saveKind(viewOf({ educatorLite: true }, { tab: 'architect' }))).toBe('group_plan');
    expect(saveKind(viewOf({}, { tab: 'architect', category: 'consultation', stage: 'report' }))).toBe('consultation_report');
  });

  it('answers in English outside the Russian edition', () => {
    expect(workspaceView({}, state(), 'intl').lang).toBe('en');
  });
});

describe('educator free mode', () => {
  it('keeps the daily-limit notice once set, other failures add none', () => {
    expect(noticeAfterError(null, 'educator_rate_limited')).toBe(EDUCATOR_LIMIT_NOTICE);
    expect(noticeAfterError(null, 'ai_chat_failed')).toBeNull();
    expect(noticeAfterError(EDUCATOR_LIMIT_NOTICE, 'ai_chat_failed')).toBe(EDUCATOR_LIMIT_NOTICE);
  });

  it.each([
    [
      'both records',
      { installation_get_meta: { install_id: 'install_1' }, terminal_get_config: { terminal_user_id: 'term_1' } },
      { installId: 'install_1', terminalUserId: 'term_1' },
    ],
    [
      'no installation record',
      { installation_get_meta: null, terminal_get_config: { terminal_user_id: 'term_1' } },
      { installId: undefined, terminalUserId: 'term_1' },
    ],
    [
      'a failed read',
      { installation_get_meta: new Error('DB is locked'), terminal_get_config: { terminal_user_id: 'term_1' } },
      { installId: undefined, terminalUserId: undefined },
    ],
  ])('reads the ids from %s', async (_, answers, ids) => {
    const calls = [];
    const invoke = async (cmd) => {
      calls.push(cmd);
      const a = answers[cmd];
      if (a instanceof Error) throw a;
      return a;
    };
    expect(await loadEducatorIds(invoke)).toEqual(ids);
    expect(calls.sort()).toEqual(['installation_get_meta', 'terminal_get_config']);
  });
});
