// The website request matched to the case's contact person, with a copy
// button.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { leadSummary } from './visitForm.js';

export default function VisitLeadBar({ lead }) {
  const summary = leadSummary(lead, uiText('Без описания', 'No description'));
  const copy = () => {
    const line = `${uiText('Заявка от', 'Request from')} ${lead.name} (${lead.contact}): ${summary}`;
    globalThis.navigator?.clipboard?.writeText(line).catch(() => {});
    window.alert(uiText('Информация скопирована в буфер обмена!', 'Information copied to clipboard!'));
  };
  return (
    <div className="visit-lead-bar">
      <span>
        🌐 {uiText('Найдена заявка с сайта от этого клиента/родителя:', 'Found website request from this client/parent:')} <strong>{lead.name}</strong> (
        {lead.contact}) — {summary}
      </span>
      <button type="button" className="secondary" onClick={copy}>
        📋 {uiText('Копировать', 'Copy')}
      </button>
    </div>
  );
}
