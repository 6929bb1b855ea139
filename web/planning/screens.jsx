// Workspace screens of planning and records.
import React from 'react';
import ScreenCard from '../common/ScreenCard.jsx';
import { uiText } from '../common/edition.js';

export { default as CalendarScreen } from './calendar/CalendarScreen.jsx';

export function IprScreen() {
  return <ScreenCard title={uiText('ИПР', 'IPR')} />;
}

export { default as GroupWorkScreen } from './groupwork/GroupWorkScreen.jsx';

export { default as WorkloadScreen } from './workload/WorkloadScreen.jsx';

export { default as AnnualReportScreen } from './annual/AnnualReportScreen.jsx';

export { default as SafeEnvironmentScreen } from './safety/SafeEnvironmentScreen.jsx';
