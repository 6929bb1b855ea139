// Workspace screens of planning and records.
import React from 'react';
import ScreenCard from '../common/ScreenCard.jsx';
import { uiText } from '../common/edition.js';

export { default as CalendarScreen } from './calendar/CalendarScreen.jsx';

export function IprScreen() {
  return <ScreenCard title={uiText('ИПР', 'IPR')} />;
}

export function GroupWorkScreen() {
  return <ScreenCard title={uiText('Групповая работа', 'Group Work')} />;
}

export { default as WorkloadScreen } from './workload/WorkloadScreen.jsx';

export function AnnualReportScreen() {
  return <ScreenCard title={uiText('Годовой отчет', 'Annual Report')} />;
}

export function SafeEnvironmentScreen() {
  return <ScreenCard title={uiText('Безопасная среда', 'Safe Environment')} />;
}
