// The full history of the journal: its heading, the loading line and every
// saved record as a card.
import React from 'react';
import { uiText } from '../../common/edition.js';
import SessionRecordCard from './SessionRecordCard.jsx';
import { shownRecords } from './receptionLogic.js';

export default function RecordHistory({ records, loading, embedded, commercial }) {
  return (
    <>
      <header className="reception-head">
        <h3>{embedded ? uiText('Приём и динамика', 'Visit and Dynamics') : uiText('Приёмы и динамика', 'Visits and Dynamics')}</h3>
        <p className="muted">
          {uiText(
            'Карточка дела, жалобы, контекст и последующие встречи — отдельными записями. История не перезаписывается.',
            'Case card, complaints, context, and follow-up sessions — as separate records. History is not overwritten.',
          )}
        </p>
        {loading ? <p className="muted">{uiText('Загрузка…', 'Loading…')}</p> : null}
      </header>
      <div className="session-records">
        {shownRecords(records, false).map((r) => (
          <SessionRecordCard key={r.record_id} record={r} commercial={commercial} />
        ))}
        {records.length === 0 && !loading ? (
          <p className="muted">
            {uiText(
              'Приёмов пока нет. Сохраните карточку, чтобы начать историю сопровождения.',
              'No visits yet. Save the card to start the supervision history.',
            )}
          </p>
        ) : null}
      </div>
    </>
  );
}
