// One saved record of the journal as a card: its title, its time and the
// label and value rows it shows.
import React from 'react';
import { recordCardRows, recordTitle, recordedTimeText } from './receptionLogic.js';

export default function SessionRecordCard({ record, expanded = false, commercial = false }) {
  const rows = recordCardRows(record, { expanded, commercial });
  return (
    <article className="session-record-card">
      <header className="row">
        <strong>{recordTitle(record)}</strong>
        <span className="muted tiny">{recordedTimeText(record?.recorded_at)}</span>
      </header>
      {rows.length > 0 ? (
        <dl>
          {rows.map((r) => (
            <div key={r.label} className="record-row">
              <dt>{r.label}</dt>
              <dd>{r.value}</dd>
            </div>
          ))}
        </dl>
      ) : null}
    </article>
  );
}
