// The small pieces the IPR card editor is drawn from: a collapsible section,
// one card field, the strip of linked case traces, the risk-index pill and
// the table of planned support actions.
import React from 'react';
import { ACTION_COLUMNS, RISK_LEVEL_TEXT, expertBadges, visitBadges } from './iprCard.js';

export function Section({ id, title, badge, open, onToggle, children }) {
  return (
    <section className={open ? 'ipr-section open' : 'ipr-section'}>
      <button type="button" className="ipr-section-head" aria-expanded={open} onClick={() => onToggle(id)}>
        <span>
          {open ? '▾' : '▸'} {title}
        </span>
        {badge}
      </button>
      {open ? <div className="ipr-section-body">{children}</div> : null}
    </section>
  );
}

export function CardField({ field, value, disabled, onChange }) {
  const common = { value: value ?? '', disabled, placeholder: field.placeholder, onChange: (e) => onChange(e.target.value) };
  let control;
  if (field.kind === 'select') {
    control = (
      <select value={value ?? ''} disabled={disabled} onChange={(e) => onChange(e.target.value)}>
        {field.options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    );
  } else if (field.kind === 'lines') {
    control = <textarea rows={2} {...common} />;
  } else {
    control = <input type={field.kind === 'date' ? 'date' : 'text'} {...common} />;
  }
  return (
    <label className="field ipr-field">
      <span>{field.label}</span>
      {control}
    </label>
  );
}

export function TracesStrip({ visits, artifacts }) {
  const sessions = visitBadges(visits);
  return (
    <div className="ipr-traces">
      <span className="muted">Linked case traces:</span>
      {sessions.length === 0 ? <span className="muted">No consultations.</span> : null}
      {sessions.map((b) => (
        <span key={b.key} className="ipr-badge">
          {b.label}
        </span>
      ))}
      {expertBadges(artifacts).map((b) => (
        <span key={b.id} className="ipr-badge expert" title={b.title}>
          {b.label}
        </span>
      ))}
    </div>
  );
}

export function RiskPill({ index, level }) {
  return (
    <span className="ipr-risk-index">
      Cumulative Risk Index:{' '}
      <span className={`ipr-pill risk-${level}`}>
        {index} {RISK_LEVEL_TEXT[level]}
      </span>
    </span>
  );
}

export function ActionsTable({ actions, disabled, onEdit, onRemove }) {
  return (
    <table className="ipr-actions-table">
      <thead>
        <tr>
          {ACTION_COLUMNS.map((c) => (
            <th key={c.key}>{c.label}</th>
          ))}
          <th aria-label="" />
        </tr>
      </thead>
      <tbody>
        {actions.map((a) => (
          <tr key={a.id}>
            {ACTION_COLUMNS.map((c) => (
              <td key={c.key}>
                <input
                  type={c.kind === 'date' ? 'date' : 'text'}
                  aria-label={c.label}
                  value={a[c.key] ?? ''}
                  placeholder={c.placeholder}
                  disabled={disabled}
                  onChange={(e) => onEdit(a.id, c.key, e.target.value)}
                />
              </td>
            ))}
            <td>
              <button type="button" className="btn-ghost" aria-label="✕" disabled={disabled} onClick={() => onRemove(a.id)}>
                ✕
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
