// Workspace screens of planning and records.
import React from 'react';
import ScreenCard from '../common/ScreenCard.jsx';
import { uiText } from '../common/edition.js';

export function CalendarScreen() {
  return <ScreenCard title={uiText('Календарь', 'Calendar')} />;
}

export function IprScreen() {
  return <ScreenCard title={uiText('ИПР', 'IPR')} />;
}

export function GroupWorkScreen() {
  return <ScreenCard title={uiText('Групповая работа', 'Group Work')} />;
}

export function WorkloadScreen({ orgName, specialistName }) {
  return (
    <ScreenCard title={uiText('Учет и выплаты', 'Accounting and Payments')}>
      <p className="muted">
        {specialistName} · {orgName}
      </p>
    </ScreenCard>
  );
}

export function AnnualReportScreen() {
  return <ScreenCard title={uiText('Годовой отчет', 'Annual Report')} />;
}

export function SafeEnvironmentScreen() {
  return <ScreenCard title={uiText('Безопасная среда', 'Safe Environment')} />;
}
