// Workspace screens of the registry and the dashboards.
export { default as RegistryScreen } from './list/RegistryScreen.jsx';
export { default as SpecialistDashboardScreen } from './dashboards/SpecialistDashboard.jsx';
export { default as ManagerDashboardScreen } from './dashboards/ManagerDashboard.jsx';
