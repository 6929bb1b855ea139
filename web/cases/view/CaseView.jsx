// One situation case: its participants and their traces, the context notes,
// the AI copilot, the final conclusion with its Word export, the history of
// analyses and the supervision token.
import React, { useEffect, useMemo, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { isModuleOn } from '../../common/catalogue/modules.js';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import { exportAiDocument } from '../../common/word/wordExport.js';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { listIprs, listSessionRecords } from '../../common/cases/api.js';
import { createLatestValueMerge, loadCaseArtifacts, mergeCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { listCaseAliases } from '../../common/cases/caseRecords.js';
import { appendDictated, buildCaseContext, outgoingCaseText } from '../../common/cases/context/caseContext.js';
import { buildSupervisionToken } from '../../common/cases/context/supervisionToken.js';
import { newAiAnalysisEntry, situationNotesPatch, situationReportPatch } from '../../common/cases/model/artifacts.js';
import { caseKindLabel } from '../../common/cases/model/caseKinds.js';
import { isCommercial, markerFor, storedAliasMarkerMap } from '../../common/cases/model/roles.js';
import { sanitizeNotes } from '../../common/privacy/sanitize.js';
import { TextWindow, TokenWindow } from './CaseWindows.jsx';
import { copilotContext, isFreshCase, localStamp, participantRows, protocolLabel, protocolsWithText } from './caseViewLogic.js';

const GENERAL = () => uiText('Общее по делу', 'General Case Info');

const CUSTOM_ACTIONS = () => [
  {
    id: 'quick_synth',
    label: uiText('🔍 Быстрый синтез ИИ', '🔍 Quick AI Synthesis'),
    hint: uiText('Профессиональный психологический синтез ситуации', 'Professional psychological synthesis of the situation'),
    prompt:
      'Сделай профессиональный психологический синтез ситуации на основе всех имеющихся следов (консультации, ИПР, экспертизы). Выдели 5-7 приоритетных направлений работы и конкретных шагов.',
  },
  {
    id: 'role_analysis',
    label: uiText('⚠️ Анализ ролей и рисков', '⚠️ Analysis of Roles & Risks'),
    hint: uiText('Глубокий клинический анализ ролей и скрытых рисков', 'Deep clinical analysis of roles and hidden risks'),
    prompt:
      'Проведи глубокий клинический анализ ролей участников ситуации (жертва, агрессор, преследователь, защитник, наблюдатели) и выяви потенциальные скрытые риски (деструктивное поведение, социальные риски, психологическое неблагополучие).',
  },
];

export default function CaseView({ cfg, caseId, titleHint, kindHint, onBack, onNavigate }) {
  const commercial = isCommercial(cfg);
  const [artifacts, setArtifacts] = useState({});
  const [title, setTitle] = useState(titleHint ?? '');
  const [kind, setKind] = useState(kindHint ?? '');
  const [notes, setNotes] = useState('');
  const [report, setReport] = useState('');
  const [analyses, setAnalyses] = useState([]);
  const [participants, setParticipants] = useState([]);
  const [hasSessions, setHasSessions] = useState(false);
  const [hasPlans, setHasPlans] = useState(false);
  const [caseContext, setCaseContext] = useState('');
  const [success, setSuccess] = useState(null);
  const [error, setError] = useState(null);
  const [exportingAnalysis, setExportingAnalysis] = useState(null);
  const [token, setToken] = useState(null);
  const [viewer, setViewer] = useState(null);

  const merge = (patch) => mergeCaseArtifacts(caseId, patch);
  // The conclusion is stored as it is typed: each edit merged at once through the case's queue.
  const saver = useMemo(() => createLatestValueMerge(caseId, (text) => situationReportPatch(text)), [caseId]);
  useEffect(() => () => void saver.dispose(), [saver]);

  useEffect(() => {
    let live = true;
    setTitle(titleHint ?? '');
    setKind(kindHint ?? '');
    loadCaseArtifacts(caseId)
      .then((a) => {
        if (!live) return;
        setArtifacts(a);
        setTitle(a.situation_title || titleHint || '');
        setKind(String(a.situation_kind || kindHint || ''));
        setNotes(a.situation_notes_append || '');
        setReport(a.situation_report?.text || '');
        setAnalyses(Array.isArray(a.ai_analyses) ? a.ai_analyses : []);
      })
      .catch(() => {});
    listSessionRecords(caseId)
      .then((list) => live && setHasSessions(Array.isArray(list) && list.length > 0))
      .catch(() => live && setHasSessions(false));
    listIprs(caseId)
      .then((list) => live && setHasPlans(Array.isArray(list) && list.length > 0))
      .catch(() => live && setHasPlans(false));
    listCaseAliases(caseId)
      .then((list) => live && setParticipants(list))
      .catch(() => live && setParticipants([]));
    return () => {
      live = false;
    };
  }, [caseId, titleHint, kindHint]);

  useEffect(() => {
    let live = true;
    setCaseContext('');
    buildCaseContext(caseId, { commercial })
      .then((text) => live && setCaseContext(text))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [caseId, commercial]);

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

  const saveNotes = async () => {
    const sanitized = sanitizeNotes(notes, markers).sanitizedText.trim();
    try {
      const written = await merge(situationNotesPatch(sanitized));
      if (written) setArtifacts(written);
      setNotes(sanitized);
      setSuccess(uiText('Контекст дела сохранён (ПДн в заметках очищены).', 'Case context saved (PII in notes cleared).'));
    } catch (err) {
      setError(errorText(err));
    }
  };

  const changeReport = (text) => {
    setReport(text);
    saver.push(text);
  };

  // Each export runs once at a time; a press while it runs does nothing.
  const [exportReport, exportingReport] = useBusyAction(async () => {
    if (report.trim() === '') return;
    setError(null);
    try {
      await saver.flush();
      const { saved } = await exportAiDocument({
        title: uiText('Итоговое заключение по делу', 'Final case conclusion'),
        segments: {},
        rawFallback: report,
        kind: 'case_report',
      });
      if (saved) setSuccess(uiText('Файл Word успешно сохранен!', 'Word file saved successfully!'));
    } catch (err) {
      setError(errorText(err));
    }
  });

  const [exportAnalysis] = useBusyAction(async (entry) => {
    setExportingAnalysis(entry.id);
    try {
      await exportAiDocument({ title: entry.label, segments: {}, rawFallback: entry.text, kind: 'case_analysis' });
    } catch (err) {
      setError(errorText(err));
    } finally {
      setExportingAnalysis(null);
    }
  });

  const [shareToken, exportingToken] = useBusyAction(async () => {
    setSuccess(null);
    setError(null);
    try {
      const text = await buildSupervisionToken(caseId, title);
      try {
        await navigator.clipboard.writeText(text);
        setSuccess(uiText('Обезличенный токен супервизии скопирован в буфер обмена!', 'Anonymous supervision token copied to clipboard!'));
      } catch {
        setToken(text);
      }
    } catch (err) {
      setError(uiText('Не удалось экспортировать кейс: ', 'Failed to export case: ') + errorText(err));
    }
  });

  const applyResult = async (stage, text) => {
    if (stage !== 'report') return;
    setReport(text);
    saver.push(text);
    await saver.flush();
  };

  const analysisSaved = (label, text) => {
    const entry = newAiAnalysisEntry(label, text);
    setAnalyses((list) => [...list, entry]);
    merge({ ai_analyses: [entry] }).catch((err) => console.warn('analysis not stored', err));
  };

  const openProtocol = (p, owner, text) => setViewer({ title: `${protocolLabel(p)} — ${owner}`, text });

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
        <div className="case-traces">
          <h3>👥 {uiText('Участники и следы по системе', 'Participants and Traces')}</h3>
          {generalProtocols.length > 0 ? (
            <div className="case-trace-row">
              <span>{GENERAL()}</span>
              {generalProtocols.map((p) => (
                <button key={p.id} type="button" className="btn-ghost" onClick={() => openProtocol(p, GENERAL(), artifacts.expert[p.id].text)}>
                  {protocolLabel(p)}
                </button>
              ))}
            </div>
          ) : null}
          {rows.map((r) => (
            <div className="case-trace-row" key={r.aliasId}>
              <span>
                <strong>{r.marker}</strong>
                {r.realName ? <span className="muted"> ({r.realName})</span> : null}
              </span>
              {r.consultations ? (
                <button type="button" className="btn-ghost" onClick={() => onNavigate?.('consultations')}>
                  {uiText('Консультации', 'Consultations')}
                </button>
              ) : null}
              {r.ipr ? (
                <button type="button" className="btn-ghost" onClick={() => onNavigate?.('ipr')}>
                  IPP
                </button>
              ) : null}
              {r.protocols.map((p) => (
                <button
                  key={p.id}
                  type="button"
                  className="btn-ghost"
                  onClick={() => openProtocol(p, r.marker, artifacts.expert_by_participant[r.aliasId][p.id].text)}
                >
                  {protocolLabel(p)}
                </button>
              ))}
            </div>
          ))}
        </div>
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
          aria-label={uiText('Заметки по делу', 'Case notes')}
          placeholder={uiText('Контекст кейса, наблюдения по участникам, что уже сделано…', 'Case context, participant observations, actions taken so far...')}
          onChange={(e) => setNotes(e.target.value)}
        />
        <div className="case-notes-actions">
          <DictationButton onText={(t) => setNotes((cur) => appendDictated(cur, t))} />
          <button type="button" className="secondary" onClick={saveNotes}>
            {uiText('Сохранить заметки', 'Save notes')}
          </button>
        </div>
      </div>

      <div className="case-copilot">
        <h3>🤖 {uiText('ИИ-Копилот дела', 'AI Case Copilot')}</h3>
        {success ? <p className="ok">{success}</p> : null}
        <ErrorLine message={error} />
        <AiSectionPanel
          terminalUserId={cfg?.terminal_user_id}
          category="consultation"
          cardSaved
          documentContext={copilotContext(caseContext, sanitizedNotes)}
          sanitizeOutgoing={(text) => outgoingCaseText(caseId, text)}
          showPlanButton={false}
          showFillCardButton={false}
          reportButtonLabel={uiText('📄 Сформировать итоговое заключение', '📄 Generate final conclusion')}
          customActions={CUSTOM_ACTIONS()}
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
        <div className="case-history">
          <h3>📋 {uiText('История анализов и заключений', 'History of Analyses & Conclusions')}</h3>
          <ul>
            {[...analyses].reverse().map((a) => (
              <li key={a.id} className="case-history-entry">
                <strong>{a.label}</strong> <span className="muted">{localStamp(a.saved_at)}</span>
                <button type="button" className="btn-ghost" onClick={() => setViewer({ title: a.label, text: a.text })}>
                  {uiText('👁 Просмотр', '👁 View')}
                </button>
                <button type="button" className="btn-ghost" disabled={exportingAnalysis === a.id} onClick={() => exportAnalysis(a)}>
                  {exportingAnalysis === a.id ? '...' : '💾 .docx'}
                </button>
              </li>
            ))}
          </ul>
        </div>
      ) : null}

      {token !== null ? <TokenWindow token={token} onClose={() => setToken(null)} /> : null}
      {viewer !== null ? <TextWindow title={viewer.title} text={viewer.text} onClose={() => setViewer(null)} /> : null}
    </section>
  );
}
