// The case's visits as a list, newest first, with the new-session button and
// the total time.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { durationText } from './visitForm.js';

function VisitEntryCard({ entry, number, active, onOpen }) {
  return (
    <li>
      <button type="button" className={active ? 'visit-entry active' : 'visit-entry'} onClick={onOpen}>
        <strong>
          {uiText('Сессия', 'Session')} {number}
        </strong>{' '}
        <span className="muted small">{durationText(entry.minutes)}</span>
      </button>
    </li>
  );
}

export default function VisitJournalList({ visits, total, activeId, disabled, onNew, onOpen }) {
  return (
    <div className="visit-journal">
      <h4>{uiText('Журнал работы', 'Work Journal')}</h4>
      <button type="button" className="secondary" disabled={disabled} onClick={onNew}>
        {uiText('Новая сессия', 'New session')}
      </button>
      <p className="muted small">
        {uiText('Общее время:', 'Total time:')} {total}
      </p>
      {visits.length === 0 ? (
        <p className="muted">{uiText('Нет записей о консультациях.', 'No consultation records.')}</p>
      ) : (
        <ul className="visit-entries">
          {visits.map((v, i) => (
            <VisitEntryCard key={v.entry_id} entry={v} number={visits.length - i} active={v.entry_id === activeId} onOpen={() => onOpen(v)} />
          ))}
        </ul>
      )}
    </div>
  );
}
