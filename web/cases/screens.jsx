// Workspace screens of the case, consultation and reception work.
import React from 'react';
import ScreenCard from '../common/ScreenCard.jsx';
import { uiText } from '../common/edition.js';
import CaseList from './list/CaseList.jsx';
import './cases.css';

export function CaseWorkspaceScreen({ cfg, activeCaseId, onCaseSelect, onCaseSaved, onNavigate }) {
  return (
    <CaseList
      cfg={cfg}
      activeCaseId={activeCaseId}
      onCaseSelect={onCaseSelect}
      onCaseSaved={onCaseSaved}
      onNavigate={onNavigate}
    />
  );
}

export function ConsultationJournalScreen() {
  return <ScreenCard title={uiText('Консультации', 'Consultations')} />;
}
