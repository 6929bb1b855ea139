// The AI section panel's rules apart from drawing: which tabs it shows, the
// hint and placeholder of each mode, the request a run sends, the text of an
// answer, the label under which an answer is kept, and the attachment checks.
import { uiText } from '../../edition.js';

const DEFAULT_LABELS = Object.freeze({
  plan: ['Сделать план', 'Make plan'],
  fill: ['Внести в карточку', 'Fill into card'],
  expertise: ['Экспертиза', 'Expertise'],
  report: ['Сформировать отчет', 'Form report'],
});

function given(value) {
  return typeof value === 'string' && value !== '';
}

// The panel's settings with their defaults filled in.
export function panelSettings(props) {
  return {
    showPlan: props.showPlanButton !== false,
    showFill: props.showFillCardButton === true,
    showExpertise: props.showExpertiseButton === true,
    showReport: props.showReportButton !== false,
    planLabel: given(props.planButtonLabel) ? props.planButtonLabel : uiText(...DEFAULT_LABELS.plan),
    fillLabel: given(props.fillCardButtonLabel) ? props.fillCardButtonLabel : uiText(...DEFAULT_LABELS.fill),
    expertiseLabel: given(props.expertiseButtonLabel) ? props.expertiseButtonLabel : uiText(...DEFAULT_LABELS.expertise),
    reportLabel: given(props.reportButtonLabel) ? props.reportButtonLabel : uiText(...DEFAULT_LABELS.report),
    expertProtocolId: given(props.expertProtocolId) ? props.expertProtocolId : 'audit',
    customExpertisePrompt: given(props.customExpertisePrompt) ? props.customExpertisePrompt : null,
    customActions: Array.isArray(props.customActions) ? props.customActions : [],
    hostPlanLabel: given(props.planButtonLabel) ? props.planButtonLabel : null,
    hostReportLabel: given(props.reportButtonLabel) ? props.reportButtonLabel : null,
  };
}

// Tabs in bar order: plan, fill, expertise, the custom actions, report.
export function panelTabs(s) {
  const tabs = [];
  if (s.showPlan) tabs.push({ mode: 'plan', label: s.planLabel });
  if (s.showFill) tabs.push({ mode: 'fill', label: s.fillLabel });
  if (s.showExpertise) tabs.push({ mode: 'expertise', label: s.expertiseLabel });
  for (const a of s.customActions) tabs.push({ mode: a.id, label: a.label, custom: a });
  if (s.showReport) tabs.push({ mode: 'report', label: s.reportLabel });
  return tabs;
}

export function firstMode(s) {
  if (s.showPlan) return 'plan';
  if (s.showFill) return 'fill';
  if (s.customActions.length > 0) return s.customActions[0].id;
  if (s.showReport) return 'report';
  return 'chat';
}

function customAction(s, mode) {
  return s.customActions.find((a) => a.id === mode) ?? null;
}

const CHAT_HINT = ['Свободный диалог с ИИ-Консультантом по данному случаю.', 'Free dialogue with AI Consultant on this case.'];

// The hint under the tab bar, as lines.
export function modeHint(s, mode) {
  switch (mode) {
    case 'plan':
      return [
        uiText(
          'Сформирует план работы или ИПР на основе данных карточки. Напишите пожелания или нажмите «Запустить».',
          'Generates a work plan or IDP based on card data. Add notes or press «Run».',
        ),
      ];
    case 'fill':
      return [
        uiText('Проанализирует ваш текст и разложит его по полям визита:', 'Analyzes your text and fills visit fields:'),
        uiText('• Что было на встрече (наблюдения, жалобы)', '• What happened (observations, complaints)'),
        uiText('• Что делали (техники, упражнения)', '• What was done (techniques, exercises)'),
        uiText('• Текущие выводы (оценка, динамика)', '• Current conclusions (assessment, dynamics)'),
        uiText('• Рекомендации и задания (план до следующего визита)', '• Recommendations & tasks (plan until next visit)'),
        uiText('Расскажите или надиктуйте — ИИ разнесёт по полям.', 'Dictate or paste — AI will populate the fields.'),
      ];
    case 'report':
      return [
        uiText('Сформирует итоговый отчёт или официальный документ по текущему делу.', 'Generates a final report or official document for the current case.'),
      ];
    case 'expertise':
      return [uiText('Проведёт методический анализ или функциональную оценку (ФАП/FBA).', 'Runs methodological analysis or functional assessment (FBA).')];
    default: {
      const a = customAction(s, mode);
      return [given(a?.hint) ? a.hint : uiText(...CHAT_HINT)];
    }
  }
}

export function modePlaceholder(s, mode) {
  switch (mode) {
    case 'plan':
      return uiText(
        'Укажите особые пожелания к плану (акценты, длительность), или оставьте пустым для автогенерации…',
        'Specify special requirements for the plan, or leave blank for auto-generation...',
      );
    case 'fill':
      return uiText(
        'Расскажите, что было на встрече: кто пришёл, с чем, что делали, какой результат, что дальше…',
        "Describe the session: who came, what happened, what you did, the result, what's next...",
      );
    case 'report':
      return uiText('Уточните требования к отчету (на что обратить внимание) или оставьте пустым…', 'Specify report requirements or leave blank...');
    case 'expertise':
      return uiText('Комментарий к материалам экспертизы (необязательно, если файл уже приложен)…', 'Comment on materials (optional if file attached)...');
    case 'chat':
      return uiText('Напишите вопрос или опишите ситуацию…', 'Write a question or describe the situation...');
    default:
      return customAction(s, mode)
        ? uiText('Напишите уточнение или запрос для ИИ…', 'Write a clarification or request for AI...')
        : uiText('Напишите вопрос или опишите ситуацию…', 'Write a question or describe the situation...');
  }
}

export function joinContext(...parts) {
  return parts
    .map((p) => String(p ?? '').trim())
    .filter((p) => p !== '')
    .join('\n\n');
}

// The options of the chat call for one run (texts already pseudonymised by
// the caller). `tables` holds the document-kind and fill-prompt rules of the
// AI tables ({architectDocKind, fillPrompt}).
export function panelRequest({ settings: s, mode, input, category, documentContext, attachmentText, terminalUserId, edition }, tables) {
  const typed = String(input ?? '').trim();
  const out = {
    context: joinContext(documentContext, attachmentText),
    lang: edition === 'ru' ? 'ru' : 'en',
    terminalUserId,
  };
  const analyze = uiText('Проанализируй ситуацию.', 'Analyze situation.');
  if (mode === 'plan') {
    out.mode = 'architect';
    out.message = typed || uiText('Сформируй план работы по данным карточки.', 'Create work plan based on card data.');
    out.architectDocType = tables.architectDocKind(category, 'plan');
  } else if (mode === 'report') {
    out.mode = 'architect';
    out.message = typed || uiText('Сформируй итоговый отчет по делу.', 'Create final case report.');
    out.architectDocType = tables.architectDocKind(category, 'report');
  } else if (mode === 'fill') {
    out.mode = 'architect';
    out.message = tables.fillPrompt(category) + (typed ? `\n${typed}` : '');
    out.architectDocType = tables.architectDocKind(category, 'report');
  } else if (mode === 'expertise') {
    out.mode = 'expert';
    out.message = s.customExpertisePrompt ?? (typed || analyze);
    out.expertProtocol = s.expertProtocolId;
  } else {
    const a = customAction(s, mode);
    out.mode = 'consultant';
    out.consultantSub = 'case';
    out.message = a ? a.prompt + (typed ? `\n${typed}` : '') : typed || analyze;
  }
  return out;
}

// The stage of the pending result a mode's answer becomes, or null. The fill
// keeps its own stage, so a host never takes a report for a protocol fill.
export function resultStage(mode) {
  if (mode === 'plan' || mode === 'report' || mode === 'fill') return mode;
  return null;
}

// The document kind's stage of a pending result: a fill is saved as a report.
export const exportStage = (stage) => (stage === 'fill' ? 'report' : stage);

const LEADING_PICTOGRAPHS = /^[\p{Extended_Pictographic}\p{Emoji_Modifier}\uFE0E\uFE0F\u200D\s]+/u;

export function stripLeadingEmoji(label) {
  const text = String(label ?? '');
  const out = text.replace(LEADING_PICTOGRAPHS, '');
  return out === '' ? text : out;
}

// The label under which an answer of a mode is kept as an analysis.
export function analysisLabel(s, mode) {
  const a = customAction(s, mode);
  let label;
  if (a) label = a.label;
  else if (mode === 'report') label = s.hostReportLabel ?? uiText('Отчет', 'Report');
  else if (mode === 'plan') label = s.hostPlanLabel ?? uiText('План', 'Plan');
  else label = uiText('Анализ ИИ', 'AI Analysis');
  return stripLeadingEmoji(label);
}

export const CARD_NOT_SAVED = ['Сначала сохраните черновик карточки — затем откроется ассистент.', 'Save card draft first — then assistant will unlock.'];

// The conversation with the question sent: a retry of a question that got
// no answer (the last entry, the same text) stands once, not twice.
export function withQuestion(conversation, text) {
  const c = conversation ?? [];
  const last = c[c.length - 1];
  const kept = last?.sender === 'user' && last.text === text ? c.slice(0, -1) : c;
  return [...kept, { sender: 'user', text }];
}
