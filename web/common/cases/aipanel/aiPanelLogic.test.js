import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { analysisLabel, firstMode, modeHint, panelRequest, panelSettings, panelTabs, resultStage, stripLeadingEmoji, withQuestion } from './aiPanelLogic.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

const tables = {
  architectDocKind: (category, stage) => `${category}_${stage}`,
  fillPrompt: () => 'FILL:\nТекст для разбора:\n',
};

function request(props, mode, input = '', extra = {}) {
  return panelRequest(
    {
      settings: panelSettings(props),
      mode,
      input,
      category: 'group',
      documentContext: ' карточка ',
      attachmentText: '',
      terminalUserId: 'u1',
      edition: 'ru',
      ...extra,
    },
    tables,
  );
}

const caseView = {
  showPlanButton: false,
  reportButtonLabel: '📄 Сформировать итоговое заключение',
  customActions: [
    { id: 'quick_synth', label: '🔍 Быстрый синтез ИИ', hint: 'синтез', prompt: 'СИНТЕЗ' },
    { id: 'role_analysis', label: '⚠️ Анализ ролей и рисков', hint: 'роли', prompt: 'РОЛИ' },
  ],
};

describe('tabs and the first mode', () => {
  it('opens in chat with every tab off', () => {
    const s = panelSettings({ showPlanButton: false, showReportButton: false });
    expect(panelTabs(s)).toEqual([]);
    expect(firstMode(s)).toBe('chat');
    expect(modeHint(s, 'chat')).toEqual(['Свободный диалог с ИИ-Консультантом по данному случаю.']);
    expect(request({ showPlanButton: false, showReportButton: false }, 'chat')).toMatchObject({
      mode: 'consultant',
      consultantSub: 'case',
      message: 'Проанализируй ситуацию.',
    });
  });

  it('orders plan, fill, expertise, custom actions, report', () => {
    const s = panelSettings({ showFillCardButton: true, showExpertiseButton: true, customActions: [{ id: 'x', label: 'X' }] });
    expect(panelTabs(s).map((t) => t.mode)).toEqual(['plan', 'fill', 'expertise', 'x', 'report']);
    expect(firstMode(panelSettings(caseView))).toBe('quick_synth');
  });
});

describe('what a run sends', () => {
  it.each([
    ['plan', '', { mode: 'architect', message: 'Сформируй план работы по данным карточки.', architectDocType: 'group_plan' }],
    ['plan', ' акцент ', { mode: 'architect', message: 'акцент', architectDocType: 'group_plan' }],
    ['report', '', { mode: 'architect', message: 'Сформируй итоговый отчет по делу.', architectDocType: 'group_report' }],
    // fill sends the category's prompt alone, or followed by the typed text
    ['fill', '', { mode: 'architect', message: 'FILL:\nТекст для разбора:\n', architectDocType: 'group_report' }],
    ['fill', 'текст', { message: 'FILL:\nТекст для разбора:\n\nтекст' }],
    ['expertise', '', { mode: 'expert', message: 'Проанализируй ситуацию.', expertProtocol: 'audit' }],
  ])('%s with %j', (mode, input, expected) => {
    expect(request({ showFillCardButton: true, showExpertiseButton: true }, mode, input)).toMatchObject(expected);
  });

  it('sends the host audit prompt instead of a typed comment', () => {
    const r = request({ showExpertiseButton: true, customExpertisePrompt: 'АУДИТ', expertProtocolId: 'program_audit' }, 'expertise', 'мой комментарий');
    expect(r).toMatchObject({ mode: 'expert', message: 'АУДИТ', expertProtocol: 'program_audit' });
  });

  it('sends a custom action as a consultant request', () => {
    expect(request(caseView, 'role_analysis', 'уточнение')).toMatchObject({
      mode: 'consultant',
      consultantSub: 'case',
      message: 'РОЛИ\nуточнение',
    });
  });

  it('joins context and attachment, trimmed, and sends the edition language', () => {
    const r = request(caseView, 'quick_synth', ' уточнение ', { attachmentText: '  файл  ', edition: 'intl' });
    expect(r.message).toBe('СИНТЕЗ\nуточнение');
    expect(r.context).toBe('карточка\n\nфайл');
    expect(r.lang).toBe('en');
    expect(r.terminalUserId).toBe('u1');
  });
});

describe('results and labels', () => {
  it.each([
    ['plan', 'plan'],
    ['report', 'report'],
    ['fill', 'fill'],
    ['expertise', null],
    ['quick_synth', null],
    ['chat', null],
  ])('%s answers become %s results', (mode, stage) => {
    expect(resultStage(mode)).toBe(stage);
  });

  it.each([
    ['📄 Сформировать итоговое заключение', 'Сформировать итоговое заключение'],
    ['⚠️ Анализ ролей и рисков', 'Анализ ролей и рисков'],
    ['🔍🤖  Два знака', 'Два знака'],
    ['📄🔍', '📄🔍'],
    ['План 📄', 'План 📄'],
  ])('label %j is kept as %j', (label, kept) => {
    expect(stripLeadingEmoji(label)).toBe(kept);
  });

  it('names answers by the action, the host label or the mode', () => {
    const s = panelSettings(caseView);
    expect(analysisLabel(s, 'report')).toBe('Сформировать итоговое заключение');
    expect(analysisLabel(s, 'quick_synth')).toBe('Быстрый синтез ИИ');
    expect(analysisLabel(panelSettings({}), 'report')).toBe('Отчет');
    expect(analysisLabel(panelSettings({}), 'plan')).toBe('План');
    expect(analysisLabel(s, 'expertise')).toBe('Анализ ИИ');
  });
});

describe('the conversation', () => {
  const answered = [
    { sender: 'user', text: 'Q1' },
    { sender: 'ai', text: 'A1' },
  ];
  it.each([
    ['a first question', [], [{ sender: 'user', text: 'Q1' }]],
    ['a retry of an unanswered question', [{ sender: 'user', text: 'Q1' }], [{ sender: 'user', text: 'Q1' }]],
    ['the same question after its answer', answered, [...answered, { sender: 'user', text: 'Q1' }]],
    [
      'another question after an unanswered one',
      [{ sender: 'user', text: 'Q0' }],
      [
        { sender: 'user', text: 'Q0' },
        { sender: 'user', text: 'Q1' },
      ],
    ],
  ])('shows the question once: %s', (_, before, after) => {
    expect(withQuestion(before, 'Q1')).toEqual(after);
  });
});
