// Workspace screens of the case, consultation and reception work.
import React from 'react';
import ScreenCard from '../common/ScreenCard.jsx';
import { uiText } from '../common/edition.js';

export function CaseWorkspaceScreen() {
  return <ScreenCard title={uiText('Кейсы', 'Cases')} />;
}

export function ConsultationJournalScreen() {
  return <ScreenCard title={uiText('Консультации', 'Consultations')} />;
}
