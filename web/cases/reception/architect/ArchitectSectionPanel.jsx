// The document constructor under a saved card: plan or report drafted by the
// assistant from the card's context, exported to Word or stored in the card,
// or typed by hand and stored without the assistant.
import React, { useState } from 'react';
import { documentKindFor } from '../../../common/documentKinds.js';
import { currentEdition } from '../../../common/edition.js';
import { useBusyAction, ErrorLine } from '../../../common/fields.jsx';
import { errorText } from '../../../common/invoke.js';
import { aiChat, aiReplyText, requestArchitectHandoff } from '../../../common/ai/aiClient.js';
import { architectPrompt } from '../../../common/ai/protocols.js';
import { useWordExport } from '../../../common/word/useWordExport.jsx';
import { hasReplyContent, introText, lockedReason, sectionHint } from './architectTexts.js';

export default function ArchitectSectionPanel({
  terminalUserId,
  category,
  documentContext,
  architectContext,
  planButtonLabel,
  reportButtonLabel,
  cardSaved,
  savedPlanText = '',
  savedReportText = '',
  manualPlanText,
  manualReportText,
  onManualPlanChange,
  onManualReportChange,
  onSaveToCard,
  handoffNotice,
  onHandoffConsumed,
  bridgeMode = 'expert',
  showPlanSection = true,
  showReportSection = true,
  hideBranding = false,
  panelIntro,
  emphasizeModeButtons = false,
  aiLockedReason,
  // Makes a typed message safe to send (the host's pseudonymisation).
  prepareMessage = (t) => t,
}) {
  const [mode, setMode] = useState(null);
  const [message, setMessage] = useState('');
  const [reply, setReply] = useState(null);
  const [error, setError] = useState('');
  const word = useWordExport();
  const lang = currentEdition() === 'ru' ? 'ru' : 'en';
  const locked = lockedReason({ aiLockedReason, hideBranding });
  const context = architectContext || documentContext || '';
  const kind = mode ? documentKindFor(category, mode) : null;
  const modeLabel = mode === 'report' ? reportButtonLabel : planButtonLabel;

  const choose = (next) => {
    if (!cardSaved) {
      setError(locked);
      return;
    }
    setError('');
    setMode(next);
    setReply(null);
    setMessage('');
    if (bridgeMode === 'expert') requestArchitectHandoff(lang).catch(() => {});
  };

  const [send, sending] = useBusyAction(async () => {
    if (!mode) return;
    const typed = message.trim();
    setError('');
    try {
      const text = typed === '' ? architectPrompt(category, mode) : await prepareMessage(typed);
      const answer = await aiChat({ mode: 'architect', message: text, context, architectDocType: kind, terminalUserId, lang });
      setReply(answer);
      setMessage('');
    } catch (e) {
      setError(errorText(e));
      setReply(null);
    }
  });

  const [saveReply, savingReply] = useBusyAction(async () => {
    const held = reply;
    try {
      await onSaveToCard(mode, aiReplyText(held), held?.segments);
    } catch (e) {
      setError(errorText(e));
    }
  });

  const [saveManual, savingManual] = useBusyAction(async (which) => {
    const value = which === 'plan' ? manualPlanText : manualReportText;
    if (String(value ?? '').trim() === '') {
      setError('Введите текст для сохранения.');
      return;
    }
    setError('');
    try {
      await onSaveToCard(which, String(value).trim());
    } catch (e) {
      setError(errorText(e));
    }
  });

  const exportDocx = async () => {
    const held = reply;
    await word.exportReply(held, { fallbackTitle: modeLabel, kind });
  };

  const modeButton = (id, label) => (
    <button
      type="button"
      className={`${emphasizeModeButtons ? 'ob-btn primary' : 'secondary'}${mode === id ? ' active' : ''}`}
      aria-pressed={mode === id}
      disabled={!cardSaved}
      title={cardSaved ? undefined : locked}
      onClick={() => choose(id)}
    >
      {label}
    </button>
  );

  const planField = showPlanSection && onManualPlanChange;
  const reportField = showReportSection && onManualReportChange;
  const errorLine = <ErrorLine message={error || word.error} />;
  const savedHint = [savedPlanText ? 'План сохранён в карточке. ' : '', savedReportText ? 'Отчёт сохранён в карточке.' : ''].join('');

  return (
    <div className="architect-panel">
      {!hideBranding ? <h4>Архитектор</h4> : null}
      <p className="muted">{introText({ panelIntro, bridgeMode })}</p>
      {bridgeMode === 'expert' && cardSaved && !hideBranding ? (
        <p className="muted tiny">При открытии плана или отчёта подставляются все сохранённые экспертизы по делу.</p>
      ) : null}
      {handoffNotice ? (
        <div className="status-banner">
          <span>{handoffNotice}</span>
          {onHandoffConsumed ? (
            <button type="button" className="secondary" onClick={onHandoffConsumed}>
              Понятно
            </button>
          ) : null}
        </div>
      ) : null}
      <div className="architect-modes row">
        {showPlanSection ? modeButton('plan', planButtonLabel) : null}
        {showReportSection ? modeButton('report', reportButtonLabel) : null}
      </div>
      {savedHint ? <p className="muted tiny">{savedHint}</p> : null}
      {cardSaved && (planField || reportField) ? (
        <div className="architect-manual">
          {planField ? (
            <ManualField
              label="План в карточке (вручную, без ИИ)"
              placeholder="Вставьте или напишите план…"
              value={manualPlanText}
              onChange={onManualPlanChange}
              button="Сохранить план"
              busy={savingManual}
              onSave={() => saveManual('plan')}
            />
          ) : null}
          {reportField ? (
            <ManualField
              label="Отчёт в карточке (вручную, без ИИ)"
              placeholder="Вставьте или напишите отчёт…"
              value={manualReportText}
              onChange={onManualReportChange}
              button="Сохранить отчёт"
              busy={savingManual}
              onSave={() => saveManual('report')}
            />
          ) : null}
        </div>
      ) : null}
      {!cardSaved ? (
        <p className="muted">
          {hideBranding ? 'Сохраните паспорт плана выше, чтобы открыть генерацию с ИИ.' : 'Сохраните карточку выше, чтобы открыть конструктор.'}
        </p>
      ) : null}
      {mode && cardSaved ? (
        <div className="architect-chat">
          <p className="muted">{sectionHint(category, mode)}</p>
          <label className="field">
            <span>Сообщение</span>
            <textarea
              rows={3}
              value={message}
              placeholder={mode === 'plan' ? 'Опишите задачу, контекст, ограничения…' : 'Что включить в отчёт: факты, динамика, следующий шаг…'}
              onChange={(e) => setMessage(e.target.value)}
            />
          </label>
          <div className="row">
            <button type="button" className="ob-btn primary" disabled={sending} onClick={() => send()}>
              {sending ? '…' : 'Отправить'}
            </button>
            {hasReplyContent(reply) ? (
              <>
                <button type="button" className="secondary" disabled={word.busy} onClick={exportDocx}>
                  {word.busy ? '…' : 'Скачать DOCX'}
                </button>
                <button type="button" className="secondary" disabled={savingReply} onClick={() => saveReply()}>
                  {savingReply ? '…' : 'Сохранить в карточку'}
                </button>
              </>
            ) : null}
          </div>
          {errorLine}
          {reply?.reply ? <pre className="architect-reply">{reply.reply}</pre> : null}
        </div>
      ) : (
        errorLine
      )}
    </div>
  );
}

function ManualField({ label, placeholder, value, onChange, button, busy, onSave }) {
  return (
    <div className="architect-manual-field">
      <label className="field">
        <span>{label}</span>
        <textarea rows={3} value={value ?? ''} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
      </label>
      <button type="button" className="secondary" disabled={busy} onClick={onSave}>
        {button}
      </button>
    </div>
  );
}
