// The website-lead banner of an unsaved structured card: the open leads to
// choose from and the button that fills the card from the chosen one.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { canApplyLead, leadOptionLabel } from './receptionLogic.js';

export default function LeadBanner({ leads, chosenLead, leadMark, onChoose, onFill }) {
  return (
    <div className="lead-banner">
      <p>
        {uiText(
          'Заявка с виджета Ruvo: подставьте бриф в карточку (без копирования контактов в поля протокола).',
          'Request from Ruvo widget: insert brief into the card (without copying contacts into protocol fields).',
        )}
      </p>
      <div className="row">
        {leads.length > 0 ? (
          <label className="field">
            <span>{uiText('Заявка inbox', 'Inbox request')}</span>
            <select value={chosenLead} onChange={(e) => onChoose(e.target.value)}>
              <option value="">{uiText('Выберите заявку…', 'Select request…')}</option>
              {leads.map((l) => (
                <option key={l.id} value={String(l.id)}>
                  {leadOptionLabel(l)}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        <button type="button" className="secondary" disabled={!canApplyLead(chosenLead, leadMark)} onClick={onFill}>
          {uiText('Заполнить из заявки Ruvo', 'Fill from Ruvo request')}
        </button>
      </div>
    </div>
  );
}
