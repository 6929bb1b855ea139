// Workspace screens of the case, consultation and reception work.
import React from 'react';
import ConsultationJournal from './journal/ConsultationJournal.jsx';
import CaseList from './list/CaseList.jsx';
import './cases.css';

export function CaseWorkspaceScreen({ cfg, activeCaseId, onCaseSelect, onCaseSaved, onNavigate }) {
  return <CaseList cfg={cfg} activeCaseId={activeCaseId} onCaseSelect={onCaseSelect} onCaseSaved={onCaseSaved} onNavigate={onNavigate} />;
}

export function ConsultationJournalScreen(props) {
  return <ConsultationJournal {...props} />;
}
