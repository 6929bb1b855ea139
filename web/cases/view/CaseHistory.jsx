// The history of a case's saved analyses and conclusions, newest first, each
// with a viewer and a Word export.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { localStamp } from './caseViewLogic.js';

export default function CaseHistory({ analyses, exportingAnalysis, onView, onExport }) {
  return (
    <div className="case-history">
      <h3>📋 {uiText('История анализов и заключений', 'History of Analyses & Conclusions')}</h3>
      <ul>
        {[...analyses].reverse().map((a) => (
          <li key={a.id} className="case-history-entry">
            <strong>{a.label}</strong> <span className="muted">{localStamp(a.saved_at)}</span>
            <button type="button" className="btn-ghost" onClick={() => onView(a)}>
              {uiText('👁 Просмотр', '👁 View')}
            </button>
            <button type="button" className="btn-ghost" disabled={exportingAnalysis === a.id} onClick={() => onExport(a)}>
              {exportingAnalysis === a.id ? '...' : '💾 .docx'}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
