// The case summary: notes and results of each summary field, the AI report
// that fills them, and the report document.
import React, { useRef, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { invalidate, useCommand } from '../../common/useCommand.jsx';
import { RecordGate, useStoredRecord } from '../../common/useStoredRecord.jsx';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { appendDictated, buildCaseContext } from '../../common/cases/context/caseContext.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import { emptyConsultationSummary } from '../reception/summary.js';
import { loadConsultationSummary, saveConsultationSummary } from '../reception/consultationSummary.js';
import { exportCaseDocx } from './caseDocExport.js';
import { SUMMARY_FIELDS, reportStem, summaryWithReport } from './expertiseLogic.js';
import { consultationSummaryKey } from '../../common/cases/api.js';

export default function CaseSummaryView({ cfg, caseId }) {
  const commercial = isCommercial(cfg);
  const [saving, setSaving] = useState(false);
  const [confirm, setConfirm] = useState(null);
  const [error, setError] = useState(null);
  const [preview, setPreview] = useState(false);
  const guard = useRef(false);

  // The stored summary is the form: no field takes input and nothing is
  // saved before it has been read, so a save never writes a blank summary
  // over the stored one.
  const stored = useStoredRecord(consultationSummaryKey(caseId, 'form'), () => loadConsultationSummary(caseId));
  const context = useCommand(consultationSummaryKey(caseId, 'context', commercial), () => buildCaseContext(caseId, { commercial }), { initialData: '' });
  const summary = stored.record ?? emptyConsultationSummary();
  const latest = useRef(stored);
  latest.current = stored;
  // The summary here and the mark of its tab are read again after a save.
  const reread = () => invalidate(consultationSummaryKey(caseId));

  const edit = (key, value) => stored.update({ [key]: value });

  const save = async (e) => {
    e.preventDefault();
    const { record, saved } = latest.current;
    if (guard.current || record === null) return;
    guard.current = true;
    setSaving(true);
    // The line under the form tells of this save alone.
    setConfirm(null);
    setError(null);
    try {
      saved(await saveConsultationSummary(caseId, record));
      setConfirm(uiText('Сводка сохранена.', 'Summary saved.'));
      await reread();
    } catch (err) {
      setError(errorText(err));
    } finally {
      guard.current = false;
      setSaving(false);
    }
  };

  const applyReport = async (stage, text, segments) => {
    if (stage !== 'report') return;
    const { record, update, saved } = latest.current;
    if (record === null) throw new Error(uiText('Сводка ещё не прочитана.', 'The summary has not been read yet.'));
    const next = summaryWithReport(record, text, segments);
    update(next);
    setConfirm(null);
    setError(null);
    saved(await saveConsultationSummary(caseId, next));
    setConfirm(uiText('Отчёт создан и поля итогов заполнены.', 'Report created and summary fields filled.'));
    await reread();
  };

  const stem = reportStem(summary);
  const hasReport = String(summary.report_text ?? '').trim() !== '';
  return (
    <div className="case-summary-view">
      <h3>{uiText('Итог (Сводка)', 'Summary')}</h3>
      <p className="muted">
        {uiText(
          'Напишите или надиктуйте развёрнуто — затем «Заполнить с помощью ИИ». После автоматического заполнения поля ниже можно будет поправить вручную.',
          "Write or dictate in detail — then 'Fill with AI'. After automatic generation, the fields below can be edited manually.",
        )}{' '}
        {uiText(
          '(слева вносите заметки, либо используйте ИИ-чат ниже для автоматического заполнения).',
          '(add notes on the left, or use the AI chat below for auto-fill).',
        )}
      </p>
      <RecordGate of={stored}>
        <AiSectionPanel
          terminalUserId={cfg?.terminal_user_id}
          category="consultation"
          cardSaved
          documentContext={context.data ?? ''}
          showPlanButton={false}
          reportButtonLabel={uiText('Создать отчет и заполнить итоги', 'Create report and fill summary')}
          onApplyResult={applyReport}
        />
        {hasReport ? (
          <div className="case-summary-docs">
            <h4>{uiText('Сформированные документы', 'Generated documents')}</h4>
            <button type="button" className="linkish" onClick={() => setPreview(true)}>
              {stem}.docx
            </button>{' '}
            <button type="button" className="btn-ghost" onClick={() => exportCaseDocx('Отчёт по делу', stem, summary.report_text, null)}>
              Скачать
            </button>
            {preview ? (
              <div className="case-summary-preview">
                <strong>{stem}.docx · Отчёт</strong>
                <pre>{summary.report_text}</pre>
                <button type="button" className="btn-ghost" onClick={() => setPreview(false)}>
                  {uiText('Скрыть', 'Hide')}
                </button>
              </div>
            ) : null}
          </div>
        ) : null}
        <ErrorLine message={error ?? (stored.status === 'ready' ? stored.error : null) ?? context.error} />
        <form className="case-summary-form" onSubmit={save}>
          {SUMMARY_FIELDS.map((f) => (
            <div className="case-summary-field" key={f.id}>
              <label className="field">
                <span>
                  {uiText(...f.title)} {uiText('(заметки)', '(notes)')}
                </span>
                <textarea
                  rows={5}
                  value={summary[f.notesKey] ?? ''}
                  placeholder={uiText(...f.notesPlaceholder)}
                  onChange={(e) => edit(f.notesKey, e.target.value)}
                />
                <DictationButton disabled={saving} onText={(t) => stored.update((s) => ({ ...s, [f.notesKey]: appendDictated(s[f.notesKey] ?? '', t) }))} />
              </label>
              <label className="field">
                <span>
                  {uiText('Итог: ', 'Result: ')}
                  {uiText(...f.title)}
                </span>
                <textarea rows={5} value={summary[f.key] ?? ''} placeholder={uiText(...f.placeholder)} onChange={(e) => edit(f.key, e.target.value)} />
              </label>
            </div>
          ))}
          <button type="submit" disabled={saving}>
            {saving ? uiText('Сохраняем…', 'Saving...') : uiText('Сохранить сводку', 'Save summary')}
          </button>
        </form>
      </RecordGate>
      {confirm ? <p className="ok">{confirm}</p> : null}
    </div>
  );
}
