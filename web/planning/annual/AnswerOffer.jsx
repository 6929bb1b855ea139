// A declined AI answer of the annual report, shown until it is put in or
// discarded.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { offerSections } from './annualModel.js';
import { SECTIONS } from './annualReport.js';

export default function AnswerOffer({ offer, busy, onApply, onDismiss }) {
  return (
    <div className="annual-offer" role="group" aria-label={uiText('Ответ ИИ', 'AI answer')}>
      <p>{uiText('Ответ ИИ ждёт здесь, пока вы его не подставите или не отклоните:', 'The AI answer waits here until you apply or discard it:')}</p>
      {offerSections(offer).map(({ number, text }) => (
        <div key={number} className="annual-offer-section">
          <strong>{`${number}. ${uiText(...SECTIONS[number - 1].label)}`}</strong>
          <div className="annual-offer-text">{text}</div>
        </div>
      ))}
      <div className="annual-offer-actions">
        <button type="button" className="primary" disabled={busy} onClick={onApply}>
          {uiText('Подставить ответ ИИ', 'Apply the AI answer')}
        </button>
        <button type="button" className="btn-ghost" disabled={busy} onClick={onDismiss}>
          {uiText('Отклонить ответ', 'Discard the answer')}
        </button>
      </div>
    </div>
  );
}
