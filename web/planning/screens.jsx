// Workspace screens of planning and records.
export { default as CalendarScreen } from './calendar/CalendarScreen.jsx';

export { default as IprScreen } from './individual/IprScreen.jsx';

export { default as GroupWorkScreen } from './groupwork/GroupWorkScreen.jsx';

export { default as WorkloadScreen } from './workload/WorkloadScreen.jsx';

export { default as AnnualReportScreen } from './annual/AnnualReportScreen.jsx';

export { default as SafeEnvironmentScreen } from './safety/SafeEnvironmentScreen.jsx';
