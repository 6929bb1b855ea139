// One situation case: its participants and their traces, the context notes,
// the AI copilot, the final conclusion with its Word export, the history of
// analyses and the supervision token.
import React, { useEffect, useMemo, useReducer, useRef } from 'react';
import { onBeforeClose } from '../../common/beforeClose.js';
import { uiText } from '../../common/edition.js';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { useCommand } from '../../common/useCommand.jsx';
import { isModuleOn } from '../../common/catalogue/modules.js';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import { exportAiDocument } from '../../common/word/wordExport.js';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { caseAliasesKey, caseArtifactsKey, caseContextKey, casePlansKey, listIprs, listSessionRecords, sessionRecordsKey } from '../../common/cases/api.js';
import { createLatestValueMerge, loadCaseArtifacts, mergeCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { listCaseAliases } from '../../common/cases/caseRecords.js';
import { appendDictated, buildCaseContext, outgoingCaseText } from '../../common/cases/context/caseContext.js';
import { buildSupervisionToken } from './supervisionToken.js';
import { newAiAnalysisEntry, situationNotesPatch, situationReportPatch } from '../../common/cases/model/artifacts.js';
import { caseKindLabel } from '../../common/cases/model/caseKinds.js';
import { isCommercial, markerFor, storedAliasMarkerMap } from '../../common/cases/model/roles.js';
import { sanitizeNotes } from '../../common/privacy/sanitize.js';
import CaseHistory from './CaseHistory.jsx';
import CaseTraces from './CaseTraces.jsx';
import { TextWindow, TokenWindow } from './CaseWindows.jsx';
import { copilotContext, isFreshCase, participantRows, protocolLabel, protocolsWithText } from './caseViewLogic.js';
import { REPORT_NOT_SAVED, REPORT_NOT_STORED, canSave, caseViewReducer, errorLine, hasEntries, initialCaseView } from './caseViewModel.js';
import { caseCopilotActions } from './copilotActions.js';

export default function CaseView({ cfg, caseId, titleHint, kindHint, onBack, onNavigate }) {
  const commercial = isCommercial(cfg);
  const [state, dispatch] = useReducer(caseViewReducer, { titleHint, kindHint }, initialCaseView);
  const { artifacts, title, kind, notes, report, analyses, success, exportingAnalysis, token, viewer } = state;

  const merge = (patch) => mergeCaseArtifacts(caseId, patch);
  // The conclusion is stored as it is typed: each edit merged at once through
  // the case's queue. A failed merge is on the error line until one is stored.
  const saver = useMemo(
    () =>
      createLatestValueMerge(caseId, (text) => situationReportPatch(text), {
        onSaved: () => dispatch({ type: 'reportStored' }),
        onError: (err) => dispatch({ type: 'reportFailed', text: uiText('Заключение не сохранено: ', 'Conclusion not saved: ') + errorText(err) }),
      }),
    [caseId],
  );
  useEffect(() => () => void saver.dispose(), [saver]);
  // Closing the window waits for the conclusion's last merge.
  useEffect(() => onBeforeClose(() => saver.flush()), [saver]);

  // Another case shows the hinted title and kind until its artifacts arrive;
  // the case's reads are keyed by the case alone, so hints that change while
  // it is open (the list reads itself anew) read nothing again and leave
  // what is typed as it is.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useEffect(() => dispatch({ type: 'opened', titleHint, kindHint }), [caseId]);
  useEffect(() => dispatch({ type: 'hinted', titleHint, kindHint }), [titleHint, kindHint]);
  // The read answers with its failure as a value, so that every answer, a
  // failure as well, reaches the screen once (an overtaken one never does).
  const stored = useCommand(caseArtifactsKey(caseId), () =>
    loadCaseArtifacts(caseId).then(
      (read) => ({ artifacts: read }),
      (err) => ({ failure: errorText(err) }),
    ),
  );
  const sessions = useCommand(sessionRecordsKey(caseId), () => listSessionRecords(caseId).then(hasEntries, () => false), {
    initialData: false,
  });
  const plans = useCommand(casePlansKey(caseId), () => listIprs(caseId).then(hasEntries, () => false), { initialData: false });
  const aliases = useCommand(caseAliasesKey(caseId), () => listCaseAliases(caseId).catch(() => []), { initialData: [] });
  const context = useCommand(caseContextKey(caseId, commercial), () => buildCaseContext(caseId, { commercial }), { initialData: '' });
  // Another case's context is not shown while this one's is read: the data
  // hook shows a key's own answer only.
  useEffect(() => {
    const answer = stored.data;
    if (answer?.failure !== undefined) dispatch({ type: 'readFailed', text: answer.failure });
    else if (answer) dispatch({ type: 'loaded', artifacts: answer.artifacts, titleHint, kindHint });
    // Only a fresh answer fills the screen; the hints are those it was read with.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [stored.data]);

  const hasSessions = sessions.data;
  const hasPlans = plans.data;
  const participants = aliases.data;
  const caseContext = context.data;
  const markers = useMemo(() => storedAliasMarkerMap(participants), [participants]);
  const rows = participantRows({
    participants,
    artifacts,
    hasSessions,
    hasPlans,
    iprEnabled: isModuleOn(cfg, 'ipr'),
    markerFor,
  });
  const generalProtocols = protocolsWithText(artifacts.expert);
  const sanitizedNotes = sanitizeNotes(notes, markers).sanitizedText;
  const savable = canSave(state);

  const saveNotes = async () => {
    if (!savable) return;
    const typed = notes;
    const sanitized = sanitizeNotes(typed, markers).sanitizedText.trim();
    try {
      const written = await merge(situationNotesPatch(sanitized));
      const message = uiText('Контекст дела сохранён (ПДн в заметках очищены).', 'Case context saved (PII in notes cleared).');
      dispatch({ type: 'notesSaved', artifacts: written, notes: sanitized, typed, message });
    } catch (err) {
      dispatch({ type: 'error', text: errorText(err) });
    }
  };

  // The conclusion is stored as it is typed, so it is edited only while it
  // can be stored (the field is read-only until the case is read).
  const changeReport = (text) => {
    if (!savable) return;
    dispatch({ type: 'report', text });
    saver.push(text);
  };

  // Each export runs once at a time; a press while it runs does nothing.
  const [exportReport, exportingReport] = useBusyAction(async () => {
    if (report.trim() === '') return;
    dispatch({ type: 'clearError' });
    try {
      await saver.flush();
      const { saved } = await exportAiDocument({
        title: uiText('Итоговое заключение по делу', 'Final case conclusion'),
        segments: {},
        rawFallback: report,
        kind: 'case_report',
      });
      if (saved) dispatch({ type: 'success', text: uiText('Файл Word успешно сохранен!', 'Word file saved successfully!') });
    } catch (err) {
      dispatch({ type: 'error', text: errorText(err) });
    }
  });

  const [exportAnalysis] = useBusyAction(async (entry) => {
    dispatch({ type: 'exportingAnalysis', id: entry.id });
    try {
      await exportAiDocument({ title: entry.label, segments: {}, rawFallback: entry.text, kind: 'case_analysis' });
    } catch (err) {
      dispatch({ type: 'error', text: errorText(err) });
    } finally {
      dispatch({ type: 'exportingAnalysis', id: null });
    }
  });

  // The share button is disabled while the token is made, so the focus
  // leaves it: the token window gives the focus back to it by name.
  const shareButton = useRef(null);
  const [shareToken, exportingToken] = useBusyAction(async () => {
    dispatch({ type: 'clearLines' });
    try {
      const text = await buildSupervisionToken(caseId, title);
      try {
        await navigator.clipboard.writeText(text);
        dispatch({
          type: 'success',
          text: uiText('Обезличенный токен супервизии скопирован в буфер обмена!', 'Anonymous supervision token copied to clipboard!'),
        });
      } catch {
        dispatch({ type: 'token', text });
      }
    } catch (err) {
      dispatch({ type: 'error', text: uiText('Не удалось экспортировать кейс: ', 'Failed to export case: ') + errorText(err) });
    }
  });

  // A conclusion that could not be stored is refused: the panel shows why
  // and keeps the answer. A failed merge stays pending.
  const applyResult = async (stage, text) => {
    if (stage !== 'report') return;
    if (!savable) throw new Error(uiText(...REPORT_NOT_SAVED));
    dispatch({ type: 'report', text });
    saver.push(text);
    await saver.flush();
    if (saver.pending) throw new Error(uiText(...REPORT_NOT_STORED));
  };

  const analysisSaved = (label, text) => {
    const entry = newAiAnalysisEntry(label, text);
    dispatch({ type: 'analysisAdded', entry });
    merge({ ai_analyses: [entry] }).catch((err) =>
      dispatch({
        type: 'analysisFailed',
        id: entry.id,
        text: uiText('Анализ не сохранён в истории дела: ', 'Analysis not saved to the case history: ') + errorText(err),
      }),
    );
  };

  const openProtocol = (p, owner, text) => dispatch({ type: 'viewer', window: { title: `${protocolLabel(p)} — ${owner}`, text } });

  return (
    <section className="card workspace-panel case-view">
      <header className="case-view-head">
        <div>
          <h2>{title || uiText('Кейс', 'Case')}</h2>
          {kind ? <p className="subtitle">{caseKindLabel(kind, commercial)}</p> : null}
        </div>
        <div className="case-view-head-actions">
          <button type="button" className="btn-ghost" onClick={onBack}>
            {uiText('← К списку', '← Back to list')}
          </button>
          <button
            ref={shareButton}
            type="button"
            className="secondary"
            disabled={exportingToken}
            title={uiText('Скопировать анонимный токен кейса для супервизии', 'Copy anonymous case token for supervision')}
            onClick={() => shareToken()}
          >
            {exportingToken ? uiText('Экспорт...', 'Exporting...') : `🔗 ${uiText('Поделиться (Супервизия)', 'Share (Supervision)')}`}
          </button>
        </div>
      </header>

      {rows.length > 0 ? (
        <CaseTraces rows={rows} generalProtocols={generalProtocols} artifacts={artifacts} onNavigate={onNavigate} onOpen={openProtocol} />
      ) : null}

      {isFreshCase({ artifacts, hasSessions, hasPlans }) ? (
        <p className="case-fresh-note">
          🌱 <strong>{uiText('Начало работы по делу:', 'Starting case:')}</strong>{' '}
          {uiText('у участников пока нет сессий, планов сопровождения или экспертиз.', "participants don't have sessions, support plans, or assessments yet.")}
        </p>
      ) : null}

      <div className="case-notes">
        <p className="muted">
          {uiText(
            'Напишите или надиктуйте развёрнуто — затем «Сформировать отчет». Отчёт учитывает уже сделанные экспертизы и сводки из карточек участников (если имена совпали). После заполнения текст можно поправить вручную.',
            "Write or dictate in detail — then 'Generate report'. The report takes into account already completed assessments and participant summaries (if names match). After generation, the text can be edited manually.",
          )}
        </p>
        <textarea
          rows={5}
          value={notes}
          readOnly={!savable}
          aria-label={uiText('Заметки по делу', 'Case notes')}
          placeholder={uiText('Контекст кейса, наблюдения по участникам, что уже сделано…', 'Case context, participant observations, actions taken so far...')}
          onChange={(e) => dispatch({ type: 'notes', update: e.target.value })}
        />
        <div className="case-notes-actions">
          <DictationButton disabled={!savable} onText={(t) => dispatch({ type: 'notes', update: (cur) => appendDictated(cur, t) })} />
          <button type="button" className="secondary" disabled={!savable} onClick={saveNotes}>
            {uiText('Сохранить заметки', 'Save notes')}
          </button>
        </div>
      </div>

      <div className="case-copilot">
        <h3>🤖 {uiText('ИИ-Копилот дела', 'AI Case Copilot')}</h3>
        {success ? <p className="ok">{success}</p> : null}
        <ErrorLine message={errorLine(state)} />
        <AiSectionPanel
          terminalUserId={cfg?.terminal_user_id}
          category="consultation"
          cardSaved
          documentContext={copilotContext(caseContext, sanitizedNotes)}
          sanitizeOutgoing={(text) => outgoingCaseText(caseId, text)}
          showPlanButton={false}
          showFillCardButton={false}
          reportButtonLabel={uiText('📄 Сформировать итоговое заключение', '📄 Generate final conclusion')}
          customActions={caseCopilotActions()}
          onApplyResult={applyResult}
          onAnalysisSaved={analysisSaved}
        />
      </div>

      {report !== '' ? (
        <div className="case-report">
          <h3>📝 {uiText('Итоговое заключение по делу (предпросмотр)', 'Final case conclusion (preview)')}</h3>
          <textarea
            className="mono"
            rows={15}
            value={report}
            readOnly={!savable}
            aria-label={uiText('Итоговое заключение', 'Final conclusion')}
            onChange={(e) => changeReport(e.target.value)}
          />
          <div className="case-report-actions">
            <button type="button" className="primary" disabled={exportingReport} onClick={() => exportReport()}>
              {exportingReport ? uiText('Экспорт...', 'Exporting...') : uiText('💾 Скачать Word (.docx)', '💾 Download Word (.docx)')}
            </button>
          </div>
          <p className="muted">
            {uiText(
              'Вы можете отредактировать текст перед экспортом или попросить ИИ в чате изменить формулировки.',
              'You can edit the text before exporting or ask the AI in the chat to rephrase it.',
            )}
          </p>
        </div>
      ) : null}

      {analyses.length > 0 ? (
        <CaseHistory
          analyses={analyses}
          exportingAnalysis={exportingAnalysis}
          onView={(a) => dispatch({ type: 'viewer', window: { title: a.label, text: a.text } })}
          onExport={exportAnalysis}
        />
      ) : null}

      {token !== null ? <TokenWindow token={token} returnFocus={shareButton} onClose={() => dispatch({ type: 'token', text: null })} /> : null}
      {viewer !== null ? <TextWindow title={viewer.title} text={viewer.text} onClose={() => dispatch({ type: 'viewer', window: null })} /> : null}
    </section>
  );
}
