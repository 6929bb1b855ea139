// Expert conclusions of a case: the focus (whole case or one participant),
// the situation synthesis, the expert panel that runs one protocol, and the
// case's expert documents.
import React, { useEffect, useId, useReducer, useRef, useState } from 'react';
import { Dialog } from '../../common/Dialog.jsx';
import { currentEdition, uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { aiChat, aiErrorText, aiLang } from '../../common/ai/aiClient.js';
import { loadCaseArtifacts, mergeCaseArtifacts, updateCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { listCaseParticipants } from '../../common/cases/caseRecords.js';
import { buildCaseContext, outgoingCaseText } from '../../common/cases/context/caseContext.js';
import { participantExpert } from '../../common/cases/context/expertResults.js';
import { isCommercial, markerFor } from '../../common/cases/model/roles.js';
import { exportCaseDocx } from './caseDocExport.js';
import ExpertPanel from './ExpertPanel.jsx';
import { expertDocumentContext, expertiseDocuments, expertiseProtocols, focusLabel, synthesisRequest, synthesisText } from './expertiseLogic.js';
import { expertResultPatch, expertiseReducer, initialExpertise } from './expertiseModel.js';
import { caseArtifactsKey, caseExpertiseKey } from '../../common/cases/api.js';

const NO_CASE = { artifacts: {}, participants: [], context: '' };

export function CaseExpertisePanel({ cfg, caseId, onSaved }) {
  const commercial = isCommercial(cfg);
  const [state, dispatch] = useReducer(expertiseReducer, initialExpertise);
  const { focus, synthesizing, confirm, error } = state;
  const tabsId = useId();
  const synthGuard = useRef(false);

  const caseData = useCommand(
    caseExpertiseKey(caseId, commercial),
    async () => {
      const [artifacts, participants, context] = await Promise.all([
        loadCaseArtifacts(caseId),
        listCaseParticipants(caseId),
        buildCaseContext(caseId, { commercial }),
      ]);
      return { artifacts, participants, context };
    },
    { initialData: NO_CASE },
  );
  const { artifacts, participants, context } = caseData.data;
  // Runs wait for the case's read to answer, so that none goes out without
  // the case's context while it is on its way (a failed read is on the
  // error line, and runs then go without it).
  const caseRead = caseData.data !== NO_CASE || caseData.error !== null;
  useEffect(() => {
    if (caseData.data !== NO_CASE) dispatch({ type: 'loaded', participants: caseData.data.participants });
  }, [caseData.data]);
  // A failed read shows on the panel's one error line, like a failed synthesis.
  useEffect(() => {
    if (caseData.error) dispatch({ type: 'failed', error: caseData.error });
  }, [caseData.error]);

  const several = participants.length > 1;
  const label = focusLabel(focus, participants, markerFor);

  const synthesize = async () => {
    if (synthGuard.current) return;
    synthGuard.current = true;
    dispatch({ type: 'synthStart' });
    try {
      const reply = await aiChat(synthesisRequest({ caseContext: context, terminalUserId: cfg?.terminal_user_id, lang: aiLang(currentEdition()) }));
      await mergeCaseArtifacts(caseId, {
        situation_synthesis: { text: synthesisText(reply), saved_at: new Date().toISOString() },
      });
      dispatch({ type: 'confirm', text: 'Синтез по ситуации сохранён в деле.' });
      await caseData.reload();
    } catch (err) {
      dispatch({ type: 'failed', error: aiErrorText(err) });
    } finally {
      synthGuard.current = false;
      dispatch({ type: 'synthEnd' });
    }
  };

  // The patch is made from the artifacts as stored when the write's turn
  // comes, not from the panel's last read: a read that failed (or another
  // screen's later write) would otherwise drop the other stored results.
  const saveResult = async (protocolId, result) => {
    await updateCaseArtifacts(caseId, (current) => expertResultPatch(current, focus, protocolId, result));
    dispatch({ type: 'confirm', text: `Экспертиза (${label}) сохранена в деле.` });
    onSaved?.();
    await caseData.reload();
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
          onSelect={(id) => dispatch({ type: 'focus', focus: id })}
        />
      ) : null}
      <TabPanel tabsId={several ? tabsId : null} selected={focus} className="expertise-focus-panel">
        {!commercial && several ? (
          <button type="button" className="secondary" disabled={synthesizing || !caseRead} onClick={synthesize}>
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
          ready={caseRead}
          subject={focus}
        />
      </TabPanel>
    </div>
  );
}

export default function ExpertiseView({ cfg, caseId }) {
  const docs = useCommand(caseArtifactsKey(caseId, 'expertiseDocs'), async () => expertiseDocuments(await loadCaseArtifacts(caseId)), { initialData: [] });
  const docError = docs.error;
  const [opened, setOpened] = useState(null);

  return (
    <div className="expertise-view">
      <CaseExpertisePanel cfg={cfg} caseId={caseId} onSaved={docs.reload} />
      {docs.data.length > 0 ? (
        <div className="expertise-docs">
          <h4>{uiText('Документы', 'Documents')}</h4>
          <ul>
            {docs.data.map((d) => (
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
