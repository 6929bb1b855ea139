// One opened plan: its title and status controls, the card editor, "Save
// IEP" and the Word download with their result lines.
import React from 'react';
import IprCardEditor from './IprCardEditor.jsx';
import { InfoCard } from './IprIntro.jsx';
import { IPR_STATUSES, IPR_STATUS_LABELS, IPR_STATUS_OPTIONS, planTitle } from './iprPlans.js';

export default function IprPlanView({
  plan,
  planCount,
  busy,
  card,
  onCardChange,
  visits,
  caseArtifacts,
  terminalUserId,
  sanitizeOutgoing,
  onBack,
  onStatus,
  onSave,
  onExport,
  word,
  exported,
}) {
  return (
    <>
      <InfoCard />
      <section className="card ipr-plan">
        <div className="ipr-plan-head">
          <h3>{planTitle(plan)}</h3>
          <button type="button" className="btn-ghost" onClick={onBack}>
            ← To list
          </button>
          {planCount > 1 ? (
            <label className="field inline">
              <span>Status:</span>
              <select value={plan.status} disabled={busy} onChange={(e) => onStatus(e.target.value)}>
                {IPR_STATUS_OPTIONS.map((o) => (
                  <option key={o.value} value={o.value}>
                    {o.label}
                  </option>
                ))}
              </select>
            </label>
          ) : null}
        </div>
        <p>Статус: {IPR_STATUS_LABELS[plan.status] ?? plan.status}</p>
        {String(plan.description ?? '') !== '' ? <p className="muted">{plan.description}</p> : null}
        <div className="ipr-status-chips">
          {IPR_STATUSES.map((s) => (
            <button
              key={s}
              type="button"
              className={s === plan.status ? 'ipr-chip active' : 'ipr-chip'}
              disabled={busy || s === plan.status}
              onClick={() => onStatus(s)}
            >
              {IPR_STATUS_LABELS[s]}
            </button>
          ))}
        </div>
        <IprCardEditor
          data={card}
          onChange={onCardChange}
          disabled={busy}
          caseVisits={visits}
          caseArtifacts={caseArtifacts}
          terminalUserId={terminalUserId}
          sanitizeOutgoing={sanitizeOutgoing}
        />
        <div className="ipr-save-row">
          <button type="button" className="primary" disabled={busy} onClick={onSave}>
            {busy ? '…' : 'Save IEP'}
          </button>
          <button type="button" className="secondary" disabled={word.busy} onClick={onExport}>
            {word.busy ? 'Сохранение…' : '💾 Скачать Word (.docx)'}
          </button>
        </div>
        {exported ? <p className="ok">Файл Word успешно сохранен!</p> : null}
        {word.error ? <p className="ai-error">{word.error}</p> : null}
      </section>
    </>
  );
}
