// The AI workspace: Ask (consultant sub-modes), Expert (a protocol over the
// attached material) and Architect (a document kind), with the architect
// hand-off and Word saving; narrowed to the educator and supervisor forms.
import React, { useId, useState } from 'react';
import { documentKindLabel } from '../../common/documentKinds.js';
import { currentEdition, uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import { useAttachment } from '../../common/cases/aipanel/useAttachment.jsx';
import { outgoingFreeText } from '../../common/privacy/outgoing.js';
import { aiChat, aiErrorText, requestArchitectHandoff } from '../../common/ai/aiClient.js';
import { attachmentStatusText, wrongFileText } from '../../common/ai/documentFiles.js';
import {
  AI_MODE_DESCRIPTIONS,
  AI_MODE_TITLES,
  CASE_EXPERTISE_PROTOCOLS,
  CONSULTANT_SUBMODES,
  DOCUMENT_CATEGORIES,
  DOCUMENT_STAGES,
  EDUCATOR_MODE_HINTS,
  EDUCATOR_MODE_LABELS,
} from '../../common/ai/protocols.js';
import { useRequestGuard } from '../../common/ai/useRequestGuard.jsx';
import { useWordExport } from '../../common/word/useWordExport.jsx';
import { replyActions, saveKind, workspaceRequest, workspaceView } from './workspaceLogic.js';

function heading(props, view) {
  const lock = props.architectCategoryLock;
  if (lock === 'safety') return uiText('Безопасная среда', 'Safe environment');
  if (lock === 'ipr' || lock === 'ipr_report') return uiText('ИИ: план и отчёт IPP', 'AI: IPP plan and report');
  if (view.supervisor) return uiText('ИИ-супервизор', 'AI Supervisor');
  if (view.educator) return uiText('ИИ-помощник педагога', 'AI Educator Assistant');
  if (view.fixedDisplay) return AI_MODE_TITLES[props.fixedMode];
  return uiText('ИИ-помощник', 'AI Assistant');
}

function hint(props, view) {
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

function stageQuestion(lock, category) {
  if (lock === 'safety') return uiText('Профилактическая программа организации: план или отчёт?', "Organization's preventive program: plan or report?");
  if (lock === 'ipr') return uiText('ИПР: план или отчёт о реализации?', 'IDP: plan or implementation report?');
  const label = DOCUMENT_CATEGORIES.find((c) => c.id === category)?.label ?? '';
  return `${label}: ${uiText('план или отчёт?', 'plan or report?')}`;
}

function messageTexts(view) {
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

// The two sides of the educator switch and the mode each selects.
const EDUCATOR_SIDES = [
  ['case', 'consultant'],
  ['groupPlan', 'architect'],
];

function Chips({ label, items, selected, onChoose }) {
  return (
    <div className="ai-chips" role="group" aria-label={label}>
      {items.map((item) => (
        <button
          key={item.id}
          type="button"
          title={item.hint}
          aria-pressed={item.id === selected}
          className={item.id === selected ? 'ai-chip active' : 'ai-chip'}
          onClick={() => onChoose(item.id)}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}

export default function AiWorkspace(props) {
  const { enabled = true, installId, terminalUserId, onAiError, onHandoffToArchitect } = props;
  // What the user typed or attached leaves the machine pseudonymised: by the
  // host's rule (a case's marker map) or, without one, the profile's people
  // by their markers and phones, e-mail addresses and the like replaced.
  const outgoing = props.sanitizeOutgoing ?? outgoingFreeText;
  const lock = props.architectCategoryLock ?? null;
  const [tab, setTab] = useState(props.fixedMode ?? 'consultant');
  const [subMode, setSubMode] = useState('case');
  const [protocol, setProtocol] = useState('audit');
  const [category, setCategory] = useState(lock);
  const [stage, setStage] = useState(null);
  const [reply, setReply] = useState(null);
  const [message, setMessage] = useState('');
  const [sending, setSending] = useState(false);
  const [handingOff, setHandingOff] = useState(false);
  const [error, setError] = useState('');
  const guard = useRequestGuard();
  const tabsId = useId();
  const word = useWordExport();
  const edition = currentEdition();
  const view = workspaceView(props, { tab, category, stage, attachedText: '' }, edition);
  const auditHint = view.mode === 'expert' && protocol === 'audit';
  const attachment = useAttachment({
    wrongType: wrongFileText(),
    statusOf: (name, text) =>
      attachmentStatusText(name, text) +
      (auditHint
        ? ` ${uiText('Выберите «Методический аудит» и нажмите «Запустить экспертизу», если ещё не отправляли.', "Select «Methodological audit» and press «Run expertise» if you haven't sent it yet.")}`
        : ''),
  });
  const full = workspaceView(props, { tab, category, stage, attachedText: attachment.text }, edition);
  if (!enabled) return null;

  // A reset voids a request under way, so its answer is not shown on the
  // side the user has left. A tab of the tab row, a protocol chip or a
  // sub-mode chip is no reset: the reply, its buttons, the error line and a
  // request under way stay (an expert reply can be saved from the architect
  // tab).
  const moveOn = () => {
    guard.void();
    setSending(false);
  };
  const resetDocument = () => {
    moveOn();
    setCategory(lock);
    setStage(null);
    setReply(null);
    setError('');
    word.clearError();
  };

  const send = async () => {
    if (sending || workspaceRequest(full, { message, protocol, subMode }) === null) return;
    const current = guard.begin();
    setSending(true);
    setError('');
    word.clearError();
    try {
      const attachedText = attachment.text ? await outgoing(attachment.text) : '';
      const view = workspaceView(props, { tab, category, stage, attachedText }, edition);
      const typed = message.trim() ? await outgoing(message) : message;
      const options = workspaceRequest(view, { message: typed, protocol, subMode, installId, terminalUserId });
      if (!current()) return;
      const answer = await aiChat(options);
      if (!current()) return;
      setReply(answer);
      setMessage('');
    } catch (e) {
      if (!current()) return;
      const code = errorText(e) || 'ai_error';
      onAiError?.(code);
      setReply(null);
      setError(aiErrorText(new Error(code)));
    } finally {
      if (current()) setSending(false);
    }
  };

  const handoff = async () => {
    if (handingOff) return;
    setHandingOff(true);
    setError('');
    try {
      const result = await requestArchitectHandoff(full.lang);
      onHandoffToArchitect?.(result.reply);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setHandingOff(false);
    }
  };

  const save = () => {
    setError('');
    word.exportReply(reply, { fallbackTitle: uiText('Документ ИИ', 'AI Document'), kind: saveKind(full) });
  };

  const actions = replyActions(full, reply);
  const showMessage = !(full.mode === 'architect' && full.documentKind === null);
  const [messageLabel, placeholder] = messageTexts(full);
  const hintText = hint(props, full);
  const educatorSide = full.mode === 'architect' ? 'groupPlan' : 'case';
  const hasTabRow = full.educator || (full.fullForm && !full.fixedDisplay);

  return (
    <section className="card ai-workspace">
      <h3>{heading(props, full)}</h3>
      {hintText ? <p className="muted">{hintText}</p> : null}
      {props.handoffNotice && full.mode === 'architect' ? (
        <div className="ai-handoff-banner" role="status">
          <span>{props.handoffNotice}</span>
          {props.onHandoffConsumed ? (
            <button type="button" className="secondary" onClick={props.onHandoffConsumed}>
              {uiText('Понятно', 'Got it')}
            </button>
          ) : null}
        </div>
      ) : null}
      {full.educator ? (
        <Tabs
          id={tabsId}
          className={`ai-educator-switch side-${educatorSide}`}
          label={uiText('Режим педагога', 'Educator mode')}
          items={EDUCATOR_SIDES.map(([side]) => ({ id: side, label: EDUCATOR_MODE_LABELS[side] }))}
          selected={educatorSide}
          onSelect={(side) => {
            setTab(EDUCATOR_SIDES.find(([s]) => s === side)[1]);
            resetDocument();
          }}
          tabClassName={(_, active) => (active ? 'ai-educator-option active' : 'ai-educator-option')}
        >
          <span className="ai-educator-marker" aria-hidden="true" />
        </Tabs>
      ) : null}
      {full.fullForm && !full.fixedDisplay ? (
        <Tabs
          id={tabsId}
          className="ai-tabs"
          label={uiText('Режим ИИ', 'AI mode')}
          items={[
            { id: 'consultant', label: uiText('Спросить', 'Ask') },
            { id: 'expert', label: uiText('Эксперт', 'Expert') },
            { id: 'architect', label: uiText('Архитектор', 'Architect') },
          ]}
          selected={tab}
          onSelect={setTab}
          tabClassName={(_, active) => (active ? 'ai-tab active' : 'ai-tab')}
        />
      ) : null}
      <TabPanel tabsId={hasTabRow ? tabsId : null} selected={full.educator ? educatorSide : tab} className="ai-workspace-body">
        {full.educator ? <p className="muted ai-educator-hint">{EDUCATOR_MODE_HINTS[educatorSide]}</p> : null}
        {full.fullForm && full.mode === 'expert' ? (
          <Chips label={uiText('Протокол экспертизы', 'Expertise protocol')} items={CASE_EXPERTISE_PROTOCOLS} selected={protocol} onChoose={setProtocol} />
        ) : null}
        {full.fullForm && full.mode === 'architect' ? (
          <div className="ai-architect-picker">
            {!category ? (
              <>
                <span className="muted">{uiText('Категория документа', 'Document category')}</span>
                <Chips
                  label={uiText('Категория документа', 'Document category')}
                  items={DOCUMENT_CATEGORIES}
                  selected={null}
                  onChoose={(id) => {
                    moveOn();
                    setCategory(id);
                    setStage(null);
                    setReply(null);
                  }}
                />
              </>
            ) : !stage ? (
              <>
                <span>{stageQuestion(lock, category)}</span>
                <Chips
                  label={uiText('Формат документа', 'Document format')}
                  items={DOCUMENT_STAGES}
                  selected={null}
                  onChoose={(id) => {
                    moveOn();
                    setStage(id);
                    setReply(null);
                  }}
                />
                {!lock ? (
                  <button type="button" className="linkish" onClick={() => setCategory(null)}>
                    {'← '}
                    {uiText('Другая категория', 'Another category')}
                  </button>
                ) : null}
              </>
            ) : (
              <div className="ai-row">
                <strong>{documentKindLabel(full.documentKind)}</strong>
                <button type="button" className="secondary" onClick={resetDocument}>
                  {uiText('Сменить тип документа', 'Change document type')}
                </button>
              </div>
            )}
          </div>
        ) : null}
        {full.supervisor ? (
          <p className="muted">
            {uiText(
              'Контекст дашборда (без персональных данных). Спросите о нагрузке, приоритетах или интерпретации сводки.',
              'Dashboard context (without personal data). Ask about workload, priorities, or summary interpretation.',
            )}
          </p>
        ) : null}
        {full.fullForm && full.mode === 'consultant' ? (
          <Chips label={uiText('Режим консультанта', 'Consultant mode')} items={CONSULTANT_SUBMODES} selected={subMode} onChoose={setSubMode} />
        ) : null}
        {full.fullForm && (full.mode === 'expert' || full.mode === 'architect') ? (
          <div className="ai-attach">
            <label className={attachment.uploading ? 'ai-file disabled' : 'ai-file'}>
              <input type="file" accept=".docx,.pdf" className="sr-only" disabled={attachment.uploading} onChange={attachment.pick} />
              <span>{attachment.uploading ? uiText('Загрузка…', 'Loading...') : uiText('Прикрепить файл', 'Attach file')}</span>
            </label>
            {attachment.text ? (
              <button type="button" className="secondary" onClick={attachment.clear}>
                {uiText('Убрать файл', 'Remove file')}
              </button>
            ) : null}
            {attachment.status ? <span className="muted ai-attach-status">{attachment.status}</span> : null}
          </div>
        ) : null}
        {showMessage ? (
          <label className="field">
            <span>{messageLabel}</span>
            <textarea rows={3} value={message} placeholder={placeholder} onChange={(e) => setMessage(e.target.value)} />
          </label>
        ) : null}
        <div className="ai-row">
          <button type="button" className="primary" disabled={sending || workspaceRequest(full, { message, protocol, subMode }) === null} onClick={send}>
            {sending ? '…' : full.mode === 'expert' ? uiText('Запустить экспертизу', 'Run expertise') : uiText('Отправить', 'Send')}
          </button>
          {actions.handoff ? (
            <button type="button" className="secondary" disabled={handingOff} onClick={handoff}>
              {handingOff ? '…' : uiText('Создать документ на основе экспертизы', 'Create a document based on expertise')}
            </button>
          ) : null}
          {actions.save ? (
            <button type="button" className="secondary" disabled={word.busy} onClick={save}>
              {word.busy ? '…' : uiText('Сохранить DOCX', 'Save DOCX')}
            </button>
          ) : null}
        </div>
        <ErrorLine message={error || word.error} />
        {reply?.reply ? <pre className="ai-answer">{reply.reply}</pre> : null}
      </TabPanel>
    </section>
  );
}
