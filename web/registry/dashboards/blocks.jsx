// What both dashboards draw: the loading and error cards, label-count rows,
// the three coloured tier columns and the analyst box.
import React from 'react';
import { uiText } from '../../common/edition.js';

// The card shown while a dashboard loads, and the one naming why it failed.
export function LoadState({ loading, loadingText, error, loadingClass = '' }) {
  return (
    <>
      {loading ? (
        <section className={`card ${loadingClass}`.trim()}>
          <p className="muted">{loadingText}</p>
        </section>
      ) : null}
      {error ? (
        <section className="card">
          <p className="error">
            {uiText('Не удалось загрузить дашборд: ', 'Failed to load dashboard: ')}
            {error}
          </p>
        </section>
      ) : null}
    </>
  );
}

export function CountRows({ rows }) {
  return (
    <dl className="dashboard-rows">
      {rows.map((r) => (
        <div key={r.key} className={r.alert ? 'dashboard-row dashboard-row--alert' : 'dashboard-row'}>
          <dt>{r.label}</dt>
          <dd>{String(r.count)}</dd>
        </div>
      ))}
    </dl>
  );
}

const TONES = ['green', 'yellow', 'red'];

// columns: [{heading, sub, rows}] in green, yellow, red order.
export function TierColumns({ columns, empty }) {
  return (
    <div className="dashboard-tiers">
      {columns.map((c, i) => (
        <div key={TONES[i]} className={`dashboard-tier dashboard-tier--${TONES[i]}`}>
          <h4>{c.heading}</h4>
          <p className="muted tiny">{c.sub}</p>
          {c.rows.length === 0 && empty ? <p className="muted">{empty}</p> : <CountRows rows={c.rows} />}
        </div>
      ))}
    </div>
  );
}

// The analyst box of the manager dashboard; an example text is labelled
// as such.
export function AnalystBox({ heading, paragraph, example, buttons }) {
  return (
    <div className="dashboard-analyst">
      <span className="dashboard-analyst-tag">{example.tag}</span>
      {example.label ? <span className="dashboard-example-badge">{example.label}</span> : null}
      <h4>{heading}</h4>
      <p>{paragraph}</p>
      <div className="dashboard-analyst-actions">
        {buttons.map((b) => (
          <button key={b} type="button" className="secondary" disabled title={example.disabledHint}>
            {b}
          </button>
        ))}
      </div>
    </div>
  );
}
