// The expert panel of a case: pick a protocol, add a comment or a file, run
// the expertise, then download the reply or save it into the case card.
import React, { useEffect, useReducer, useRef } from 'react';
import { currentEdition } from '../../common/edition.js';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { aiChat, aiErrorText, aiLang } from '../../common/ai/aiClient.js';
import { WRONG_FILE_TEXT } from '../../common/ai/documentFiles.js';
import { expertPrompt } from '../../common/ai/protocols.js';
import { exportAiReply } from '../../common/word/wordExport.js';
import { expertProtocolLabel, toExpertResult } from '../../common/cases/context/expertResults.js';
import { useAttachment } from '../../common/cases/aipanel/useAttachment.jsx';
import { expertRequest, replyHasContent, savedCount } from './expertiseLogic.js';
import { expertPanelReducer, initialExpertPanel } from './expertiseModel.js';

// `ready`: the read of the case the context comes from has answered; until
// then a run would go out without it. `subject`: whom the context and the
// saved results are of (the participant in focus); another one drops the
// answer shown, and a run begun for the one before answers nothing.
export default function ExpertPanel({ terminalUserId, documentContext, protocols, saved, outgoing, onSave, ready = true, subject = '' }) {
  const [state, dispatch] = useReducer(expertPanelReducer, initialExpertPanel);
  const { protocol, comment, reply, error } = state;
  const shownSubject = useRef(subject);
  useEffect(() => {
    if (shownSubject.current === subject) return;
    shownSubject.current = subject;
    dispatch({ type: 'subjectChanged' });
  }, [subject]);
  const attachment = useAttachment({
    wrongType: WRONG_FILE_TEXT,
    statusOf: (name, text) => `«${name}» — ${text.length} симв., прочитано на этом компьютере`,
  });

  const [run, running] = useBusyAction(async () => {
    const runFor = protocol;
    const about = subject;
    dispatch({ type: 'runStart' });
    try {
      const [typed, context, attached] = await Promise.all([outgoing(comment), outgoing(documentContext), outgoing(attachment.text)]);
      const r = await aiChat(
        expertRequest({
          comment: typed,
          protocolId: runFor,
          documentContext: context,
          attachmentText: attached,
          terminalUserId,
          lang: aiLang(currentEdition()),
          defaultPrompt: expertPrompt,
        }),
      );
      if (shownSubject.current === about) dispatch({ type: 'replied', reply: r, protocol: runFor });
    } catch (err) {
      if (shownSubject.current === about) dispatch({ type: 'runFailed', error: aiErrorText(err), protocol: runFor });
    }
  });

  const label = protocol ? expertProtocolLabel(protocol) : '';
  const [download, downloading] = useBusyAction(async () => {
    dispatch({ type: 'actionStart' });
    try {
      await exportAiReply(reply, { fallbackTitle: label, kind: 'consultation_plan' });
    } catch (err) {
      dispatch({ type: 'failed', error: errorText(err) });
    }
  });
  const [save, saving] = useBusyAction(async () => {
    dispatch({ type: 'actionStart' });
    try {
      await onSave(protocol, toExpertResult(reply));
    } catch (err) {
      dispatch({ type: 'failed', error: errorText(err) });
    }
  });

  const count = savedCount(saved, protocols);
  const savedText = protocol ? String(saved?.[protocol]?.text ?? '') : '';
  return (
    <div className="expert-panel">
      {count > 0 ? <p className="muted">Сохранено заключений: {count}</p> : null}
      <div className="expert-protocols" role="group" aria-label="Протокол экспертизы">
        {protocols.map((p) => (
          <button
            key={p.id}
            type="button"
            title={p.tooltip}
            className={['expert-protocol', p.id === protocol ? 'active' : '', String(saved?.[p.id]?.text ?? '').trim() !== '' ? 'has-result' : '']
              .filter(Boolean)
              .join(' ')}
            aria-pressed={p.id === protocol}
            onClick={() => dispatch({ type: 'pick', protocol: p.id })}
          >
            {p.label}
          </button>
        ))}
      </div>
      {protocol ? (
        <div className="expert-work">
          <div className="expert-attach">
            <label className="ai-panel-file">
              <input type="file" accept=".docx,.pdf" className="sr-only" disabled={attachment.uploading} onChange={attachment.pick} />
              {attachment.uploading ? 'Загрузка…' : 'Прикрепить файл'}
            </label>
            {attachment.text !== '' ? (
              <button type="button" className="btn-ghost" onClick={attachment.clear}>
                Убрать файл
              </button>
            ) : null}
            {attachment.status ? <span className="muted">{attachment.status}</span> : null}
          </div>
          <label className="field">
            <span>Комментарий</span>
            <textarea
              rows={3}
              value={comment}
              placeholder="Комментарий к материалу (необязательно, если файл уже приложен)…"
              onChange={(e) => dispatch({ type: 'comment', text: e.target.value })}
            />
          </label>
          <div className="expert-actions">
            <button type="button" className="primary" disabled={running || !ready} onClick={() => run()}>
              {running ? '…' : 'Запустить экспертизу'}
            </button>
            {replyHasContent(reply) ? (
              <>
                <button type="button" className="secondary" disabled={downloading} onClick={() => download()}>
                  {downloading ? '…' : 'Скачать DOCX'}
                </button>
                <button type="button" className="secondary" disabled={saving} onClick={() => save()}>
                  {saving ? '…' : 'Сохранить в карточку'}
                </button>
              </>
            ) : null}
          </div>
          {savedText.trim() !== '' ? (
            <details>
              <summary>Сохранённый текст в карточке</summary>
              <pre className="expert-saved">{savedText}</pre>
            </details>
          ) : null}
          <ErrorLine message={error} />
          {reply?.reply ? <pre className="expert-reply">{reply.reply}</pre> : null}
        </div>
      ) : null}
    </div>
  );
}
