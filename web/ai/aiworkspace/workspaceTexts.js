// The headings, hints and message labels of the AI workspace, by host lock,
// form and mode.
import { uiText } from '../../common/edition.js';
import { AI_MODE_DESCRIPTIONS, AI_MODE_TITLES, DOCUMENT_CATEGORIES } from '../../common/ai/protocols.js';

export function heading(props, view) {
  const lock = props.architectCategoryLock;
  if (lock === 'safety') return uiText('Безопасная среда', 'Safe environment');
  if (lock === 'ipr' || lock === 'ipr_report') return uiText('ИИ: план и отчёт IPP', 'AI: IPP plan and report');
  if (view.supervisor) return uiText('ИИ-супервизор', 'AI Supervisor');
  if (view.educator) return uiText('ИИ-помощник педагога', 'AI Educator Assistant');
  if (view.fixedDisplay) return AI_MODE_TITLES[props.fixedMode];
  return uiText('ИИ-помощник', 'AI Assistant');
}

export function hint(props, view) {
  const lock = props.architectCategoryLock;
  if (lock === 'safety') {
    return uiText(
      'План или отчёт профилактической программы организации. Приложите черновик (.docx / .pdf) или опишите задачу.',
      "Plan or report of the organization's preventive program. Attach a draft (.docx / .pdf) or describe the task.",
    );
  }
  if (lock === 'ipr' || lock === 'ipr_report') {
    return uiText(
      'План IPP или отчёт о реализации. Приложите черновик (.docx / .pdf) или опишите контекст кейса.',
      'IPP plan or implementation report. Attach a draft (.docx / .pdf) or describe the context of the case.',
    );
  }
  if (view.fixedDisplay) return AI_MODE_DESCRIPTIONS[props.fixedMode];
  return null;
}

export function stageQuestion(lock, category) {
  if (lock === 'safety') return uiText('Профилактическая программа организации: план или отчёт?', "Organization's preventive program: plan or report?");
  if (lock === 'ipr') return uiText('ИПР: план или отчёт о реализации?', 'IDP: plan or implementation report?');
  const label = DOCUMENT_CATEGORIES.find((c) => c.id === category)?.label ?? '';
  return `${label}: ${uiText('план или отчёт?', 'plan or report?')}`;
}

export function messageTexts(view) {
  if (view.educator && view.planSide) {
    return [
      uiText('Задача для плана', 'Task for the plan'),
      uiText(
        'Например: профилактическая группа 5–7 кл., тревожность перед контрольными, 90 минут…',
        'For example: preventive group 5-7 grades, anxiety before tests, 90 minutes...',
      ),
    ];
  }
  if (view.educator) {
    return [
      uiText('Ваш случай', 'Your case'),
      uiText(
        'Опишите ситуацию без имён: что происходит, что уже пробовали…',
        'Describe the situation without names: what is happening, what have you tried...',
      ),
    ];
  }
  if (view.mode === 'expert') {
    return [
      uiText('Комментарий', 'Comment'),
      uiText('Комментарий к материалу (необязательно, если файл уже приложен)…', 'Comment on the material (optional if file is already attached)...'),
    ];
  }
  if (view.mode === 'architect') {
    return [uiText('Сообщение', 'Message'), uiText('Опишите задачу, тему или уточните черновик…', 'Describe the task, theme, or clarify the draft...')];
  }
  return [uiText('Сообщение', 'Message'), uiText('Вопрос или задача…', 'Question or task...')];
}
