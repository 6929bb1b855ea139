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

export { default as GroupWorkScreen } from './groupwork/GroupWorkScreen.jsx';

export function WorkloadScreen({ orgName, specialistName }) {
  return (
    <ScreenCard title={uiText('Учет и выплаты', 'Accounting and Payments')}>
      <p className="muted">
        {specialistName} · {orgName}
      </p>
    </ScreenCard>
  );
}

export { default as AnnualReportScreen } from './annual/AnnualReportScreen.jsx';

export { default as SafeEnvironmentScreen } from './safety/SafeEnvironmentScreen.jsx';
