// Expert conclusions of a case: the focus (whole case or one participant),
// the situation synthesis, the expert panel that runs one protocol, and the
// case's expert documents.
import React, { useCallback, useEffect, useId, useRef, useState } from 'react';
import { Dialog } from '../../common/Dialog.jsx';
import { currentEdition, uiText } from '../../common/edition.js';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import { aiChat, aiErrorText, aiLang } from '../../common/ai/aiClient.js';
import { WRONG_FILE_TEXT } from '../../common/ai/documentFiles.js';
import { expertPrompt } from '../../common/ai/protocols.js';
import { exportAiReply } from '../../common/word/wordExport.js';
import { loadCaseArtifacts, mergeCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { listCaseParticipants } from '../../common/cases/caseRecords.js';
import { buildCaseContext, outgoingCaseText } from '../../common/cases/context/caseContext.js';
import { expertProtocolLabel, participantExpert, setParticipantExpert, toExpertResult } from '../../common/cases/context/expertResults.js';
import { isCommercial, markerFor } from '../../common/cases/model/roles.js';
import { useAttachment } from '../../common/cases/aipanel/useAttachment.jsx';
import { exportCaseDocx } from './caseDocExport.js';
import {
  expertDocumentContext,
  expertRequest,
  expertiseDocuments,
  expertiseProtocols,
  focusLabel,
  keptFocus,
  replyHasContent,
  savedCount,
  synthesisRequest,
  synthesisText,
} from './expertiseLogic.js';

function ExpertPanel({ terminalUserId, documentContext, protocols, saved, outgoing, onSave }) {
  const [protocol, setProtocol] = useState(null);
  const [comment, setComment] = useState('');
  const attachment = useAttachment({
    wrongType: WRONG_FILE_TEXT,
    statusOf: (name, text) => `«${name}» — ${text.length} симв., прочитано на этом компьютере`,
  });
  const [reply, setReply] = useState(null);
  const [error, setError] = useState(null);

  const [run, running] = useBusyAction(async () => {
    setError(null);
    try {
      const [typed, context, attached] = await Promise.all([outgoing(comment), outgoing(documentContext), outgoing(attachment.text)]);
      const r = await aiChat(
        expertRequest({
          comment: typed,
          protocolId: protocol,
          documentContext: context,
          attachmentText: attached,
          terminalUserId,
          lang: aiLang(currentEdition()),
          defaultPrompt: expertPrompt,
        }),
      );
      setReply(r);
      setComment('');
    } catch (err) {
      setError(aiErrorText(err));
      setReply(null);
    }
  });

  const label = protocol ? expertProtocolLabel(protocol) : '';
  const [download, downloading] = useBusyAction(async () => {
    try {
      await exportAiReply(reply, { fallbackTitle: label, kind: 'consultation_plan' });
    } catch (err) {
      setError(errorText(err));
    }
  });
  const [save, saving] = useBusyAction(async () => {
    try {
      await onSave(protocol, toExpertResult(reply));
    } catch (err) {
      setError(errorText(err));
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
            onClick={() => {
              setProtocol(p.id);
              setReply(null);
              setComment('');
              setError(null);
            }}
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
              onChange={(e) => setComment(e.target.value)}
            />
          </label>
          <div className="expert-actions">
            <button type="button" className="primary" disabled={running} onClick={() => run()}>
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

export function CaseExpertisePanel({ cfg, caseId, onSaved }) {
  const commercial = isCommercial(cfg);
  const [artifacts, setArtifacts] = useState({});
  const [participants, setParticipants] = useState([]);
  const [context, setContext] = useState('');
  const [focus, setFocus] = useState('');
  const tabsId = useId();
  const [synthesizing, setSynthesizing] = useState(false);
  const [confirm, setConfirm] = useState(null);
  const [error, setError] = useState(null);
  const focusRef = useRef('');
  focusRef.current = focus;
  const synthGuard = useRef(false);

  const load = useCallback(async () => {
    try {
      const [a, p, c] = await Promise.all([loadCaseArtifacts(caseId), listCaseParticipants(caseId), buildCaseContext(caseId, { commercial })]);
      setArtifacts(a);
      setParticipants(p);
      setContext(c);
      setFocus(keptFocus(focusRef.current, p));
    } catch (err) {
      setError(errorText(err));
    }
  }, [caseId, commercial]);

  useEffect(() => {
    load();
  }, [load]);

  const several = participants.length > 1;
  const label = focusLabel(focus, participants, markerFor);

  const synthesize = async () => {
    if (synthGuard.current) return;
    synthGuard.current = true;
    setSynthesizing(true);
    try {
      const reply = await aiChat(synthesisRequest({ caseContext: context, terminalUserId: cfg?.terminal_user_id, lang: aiLang(currentEdition()) }));
      await mergeCaseArtifacts(caseId, {
        situation_synthesis: { text: synthesisText(reply), saved_at: new Date().toISOString() },
      });
      setConfirm('Синтез по ситуации сохранён в деле.');
      await load();
    } catch (err) {
      setError(aiErrorText(err));
    } finally {
      synthGuard.current = false;
      setSynthesizing(false);
    }
  };

  const saveResult = async (protocolId, result) => {
    const patch = focus
      ? { expert_by_participant: setParticipantExpert(artifacts, focus, protocolId, result).expert_by_participant }
      : { expert: { ...(artifacts.expert ?? {}), [protocolId]: result } };
    await mergeCaseArtifacts(caseId, patch);
    setConfirm(`Экспертиза (${label}) сохранена в деле.`);
    onSaved?.();
    await load();
  };

  return (
    <div className="case-expertise-panel">
      {several ? (
        <Tabs
          id={tabsId}
          className="expertise-focus"
          label="Фокус экспертизы"
          items={[{ id: '', label: 'Общее по делу' }, ...participants.map((p) => ({ id: p.alias_id, label: markerFor(p.role, p.role_no) }))]}
          selected={focus}
          onSelect={setFocus}
        />
      ) : null}
      <TabPanel tabsId={several ? tabsId : null} selected={focus} className="expertise-focus-panel">
        {!commercial && several ? (
          <button type="button" className="secondary" disabled={synthesizing} onClick={synthesize}>
            {synthesizing ? 'ИИ анализирует…' : 'Синтез по ситуации (ИИ)'}
          </button>
        ) : null}
        {several && String(artifacts.situation_synthesis?.text ?? '').trim() !== '' ? (
          <details>
            <summary>Сохранённый синтез по ситуации</summary>
            <pre>{artifacts.situation_synthesis.text}</pre>
          </details>
        ) : null}
        {confirm ? <p className="ok">{confirm}</p> : null}
        <ErrorLine message={error} />
        <ExpertPanel
          terminalUserId={cfg?.terminal_user_id}
          documentContext={expertDocumentContext(context, label)}
          protocols={expertiseProtocols(commercial)}
          saved={focus ? participantExpert(artifacts, focus) : (artifacts.expert ?? {})}
          outgoing={(text) => outgoingCaseText(caseId, text)}
          onSave={saveResult}
        />
      </TabPanel>
    </div>
  );
}

export default function ExpertiseView({ cfg, caseId }) {
  const [docs, setDocs] = useState([]);
  const [docError, setDocError] = useState(null);
  const [opened, setOpened] = useState(null);

  const loadDocs = useCallback(async () => {
    try {
      setDocs(expertiseDocuments(await loadCaseArtifacts(caseId)));
      setDocError(null);
    } catch (err) {
      setDocError(errorText(err));
    }
  }, [caseId]);

  useEffect(() => {
    loadDocs();
  }, [loadDocs]);

  return (
    <div className="expertise-view">
      <CaseExpertisePanel cfg={cfg} caseId={caseId} onSaved={loadDocs} />
      {docs.length > 0 ? (
        <div className="expertise-docs">
          <h4>{uiText('Документы', 'Documents')}</h4>
          <ul>
            {docs.map((d) => (
              <li key={d.protocol}>
                <button type="button" className="linkish" onClick={() => setOpened(d)}>
                  {d.stem}.docx
                </button>{' '}
                <button type="button" className="btn-ghost" onClick={() => exportCaseDocx(d.title, d.stem, d.result.text, d.result.segments)}>
                  {uiText('Скачать', 'Download')}
                </button>
              </li>
            ))}
          </ul>
        </div>
      ) : null}
      {docError ? <p className="error">{docError}</p> : null}
      {opened ? (
        <Dialog className="case-window" label={`${opened.stem}.docx · ${opened.title}`} onClose={() => setOpened(null)} closeOnBackdrop>
          <div className="case-window-body">
            <div className="case-window-head">
              <h3>
                {opened.stem}.docx · {opened.title}
              </h3>
              <button type="button" className="btn-ghost" onClick={() => setOpened(null)}>
                ✕
              </button>
            </div>
            <div className="case-window-text">{opened.result.text}</div>
            <div className="case-window-actions">
              <button type="button" className="secondary" onClick={() => setOpened(null)}>
                {uiText('Закрыть', 'Close')}
              </button>
            </div>
          </div>
        </Dialog>
      ) : null}
    </div>
  );
}
