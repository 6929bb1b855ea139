// The visit's outcome: the current conclusions and the recommendations, each
// marked while it holds the AI's text.
import React from 'react';
import { uiText } from '../../common/edition.js';

export default function VisitOutcomeFields({ draft: d, aiFilledKeys, disabled, onClean }) {
  return (
    <>
      <label className={aiFilledKeys.includes('assessmentResponse') ? 'field ai-filled' : 'field'}>
        <span>{uiText('Текущие выводы', 'Current Conclusions')}</span>
        <span className="muted tiny">
          {uiText('Клиническая или профилактическая картина по итогам встречи.', 'Clinical or preventive picture following the meeting.')}
        </span>
        <textarea rows={4} value={d.assessmentResponse} disabled={disabled} onChange={(e) => onClean('assessmentResponse', e.target.value)} />
      </label>
      <label className={aiFilledKeys.includes('plan') ? 'field ai-filled' : 'field'}>
        <span>{uiText('Рекомендации и задания', 'Recommendations and Tasks')}</span>
        <span className="muted tiny">
          {uiText('Клиенту до следующего визита, домашнее задание, договорённости.', 'To the client until the next visit, homework, agreements.')}
        </span>
        <textarea rows={4} value={d.plan} disabled={disabled} onChange={(e) => onClean('plan', e.target.value)} />
      </label>
    </>
  );
}
