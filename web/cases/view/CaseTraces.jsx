// The participants of a case and their traces in the system: consultations,
// support plans and the expert protocols stored for each, plus the case's
// general protocols.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { protocolLabel } from './caseViewLogic.js';

export const GENERAL = () => uiText('Общее по делу', 'General Case Info');

export default function CaseTraces({ rows, generalProtocols, artifacts, onNavigate, onOpen }) {
  return (
    <div className="case-traces">
      <h3>👥 {uiText('Участники и следы по системе', 'Participants and Traces')}</h3>
      {generalProtocols.length > 0 ? (
        <div className="case-trace-row">
          <span>{GENERAL()}</span>
          {generalProtocols.map((p) => (
            <button key={p.id} type="button" className="btn-ghost" onClick={() => onOpen(p, GENERAL(), artifacts.expert[p.id].text)}>
              {protocolLabel(p)}
            </button>
          ))}
        </div>
      ) : null}
      {rows.map((r) => (
        <div className="case-trace-row" key={r.aliasId}>
          <span>
            <strong>{r.marker}</strong>
            {r.realName ? <span className="muted"> ({r.realName})</span> : null}
          </span>
          {r.consultations ? (
            <button type="button" className="btn-ghost" onClick={() => onNavigate?.('consultations')}>
              {uiText('Консультации', 'Consultations')}
            </button>
          ) : null}
          {r.ipr ? (
            <button type="button" className="btn-ghost" onClick={() => onNavigate?.('ipr')}>
              IPP
            </button>
          ) : null}
          {r.protocols.map((p) => (
            <button key={p.id} type="button" className="btn-ghost" onClick={() => onOpen(p, r.marker, artifacts.expert_by_participant[r.aliasId][p.id].text)}>
              {protocolLabel(p)}
            </button>
          ))}
        </div>
      ))}
    </div>
  );
}
