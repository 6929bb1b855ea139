// The AI workspace: Ask (consultant sub-modes), Expert (a protocol over the
// attached material) and Architect (a document kind), with the architect
// hand-off and Word saving; narrowed to the educator and supervisor forms.
// Its state and steps are in aiWorkspaceModel.js.
import React, { useId, useReducer } from 'react';
import { currentEdition, uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import { useAttachment } from '../../common/cases/aipanel/useAttachment.jsx';
import { outgoingFreeText } from '../../common/privacy/outgoing.js';
import { aiChat, aiErrorText, requestArchitectHandoff } from '../../common/ai/aiClient.js';
import { attachmentStatusText, wrongFileText } from '../../common/ai/documentFiles.js';
import { CASE_EXPERTISE_PROTOCOLS, CONSULTANT_SUBMODES, EDUCATOR_MODE_HINTS, EDUCATOR_MODE_LABELS } from '../../common/ai/protocols.js';
import { useRequestGuard } from '../useRequestGuard.jsx';
import { useWordExport } from '../../common/word/useWordExport.jsx';
import { EDUCATOR_SIDES, educatorSideOf, initialWorkspaceState, workspaceReducer } from './aiWorkspaceModel.js';
import ArchitectPicker from './ArchitectPicker.jsx';
import AttachmentRow from './AttachmentRow.jsx';
import Chips from './Chips.jsx';
import { replyActions, saveKind, workspaceRequest, workspaceView } from './workspaceLogic.js';
import { heading, hint, messageTexts } from './workspaceTexts.js';

export default function AiWorkspace(props) {
  const { enabled = true, installId, terminalUserId, onAiError, onHandoffToArchitect } = props;
  // What the user typed or attached leaves the machine pseudonymised: by the
  // host's rule (a case's marker map) or, without one, the profile's people
  // by their markers and phones, e-mail addresses and the like replaced.
  const outgoing = props.sanitizeOutgoing ?? outgoingFreeText;
  const lock = props.architectCategoryLock ?? null;
  const [state, dispatch] = useReducer(workspaceReducer, { fixedMode: props.fixedMode, lock }, initialWorkspaceState);
  const { tab, subMode, protocol, category, stage, reply, message, sending, handingOff, error } = state;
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

  // A reset, a category or a stage voids a request under way (the model
  // says what each of them keeps).
  const voiding = (action) => {
    guard.void();
    dispatch(action);
  };
  const resetDocument = (action = { type: 'resetDocument' }) => {
    voiding({ ...action, lock });
    word.clearError();
  };

  const send = async () => {
    if (sending || workspaceRequest(full, { message, protocol, subMode }) === null) return;
    const current = guard.begin();
    dispatch({ type: 'sendStart' });
    word.clearError();
    try {
      const attachedText = attachment.text ? await outgoing(attachment.text) : '';
      const view = workspaceView(props, { tab, category, stage, attachedText }, edition);
      const typed = message.trim() ? await outgoing(message) : message;
      const options = workspaceRequest(view, { message: typed, protocol, subMode, installId, terminalUserId });
      if (!current()) return;
      const answer = await aiChat(options);
      if (!current()) return;
      dispatch({ type: 'sendDone', reply: answer });
    } catch (e) {
      if (!current()) return;
      const code = errorText(e) || 'ai_error';
      onAiError?.(code);
      dispatch({ type: 'sendFailed', error: aiErrorText(new Error(code)) });
    } finally {
      if (current()) dispatch({ type: 'sendEnd' });
    }
  };

  const handoff = async () => {
    if (handingOff) return;
    dispatch({ type: 'handoffStart' });
    try {
      const result = await requestArchitectHandoff(full.lang);
      onHandoffToArchitect?.(result.reply);
    } catch (e) {
      dispatch({ type: 'handoffFailed', error: errorText(e) });
    } finally {
      dispatch({ type: 'handoffEnd' });
    }
  };

  const save = () => {
    dispatch({ type: 'clearError' });
    word.exportReply(reply, { fallbackTitle: uiText('Документ ИИ', 'AI Document'), kind: saveKind(full) });
  };

  const actions = replyActions(full, reply);
  const showMessage = !(full.mode === 'architect' && full.documentKind === null);
  const [messageLabel, placeholder] = messageTexts(full);
  const hintText = hint(props, full);
  const educatorSide = educatorSideOf(full.mode);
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
          onSelect={(side) => resetDocument({ type: 'educatorSide', side })}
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
          onSelect={(next) => dispatch({ type: 'tab', tab: next })}
          tabClassName={(_, active) => (active ? 'ai-tab active' : 'ai-tab')}
        />
      ) : null}
      <TabPanel tabsId={hasTabRow ? tabsId : null} selected={full.educator ? educatorSide : tab} className="ai-workspace-body">
        {full.educator ? <p className="muted ai-educator-hint">{EDUCATOR_MODE_HINTS[educatorSide]}</p> : null}
        {full.fullForm && full.mode === 'expert' ? (
          <Chips
            label={uiText('Протокол экспертизы', 'Expertise protocol')}
            items={CASE_EXPERTISE_PROTOCOLS}
            selected={protocol}
            onChoose={(id) => dispatch({ type: 'protocol', protocol: id })}
          />
        ) : null}
        {full.fullForm && full.mode === 'architect' ? (
          <ArchitectPicker
            lock={lock}
            category={category}
            stage={stage}
            documentKind={full.documentKind}
            onCategory={(id) => voiding({ type: 'category', category: id })}
            onStage={(id) => voiding({ type: 'stage', stage: id })}
            onOtherCategory={() => dispatch({ type: 'otherCategory' })}
            onReset={() => resetDocument()}
          />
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
          <Chips
            label={uiText('Режим консультанта', 'Consultant mode')}
            items={CONSULTANT_SUBMODES}
            selected={subMode}
            onChoose={(id) => dispatch({ type: 'subMode', subMode: id })}
          />
        ) : null}
        {full.fullForm && (full.mode === 'expert' || full.mode === 'architect') ? <AttachmentRow attachment={attachment} /> : null}
        {showMessage ? (
          <label className="field">
            <span>{messageLabel}</span>
            <textarea rows={3} value={message} placeholder={placeholder} onChange={(e) => dispatch({ type: 'message', message: e.target.value })} />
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
