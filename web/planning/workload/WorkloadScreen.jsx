// The workload section: sessions accounting and payouts for a commercial
// organisation, the workload journals for every other.
import React from 'react';
import { isCommercial } from '../../common/cases/model/roles.js';
import PayoutsView from './PayoutsView.jsx';
import SchoolWorkload from './SchoolWorkload.jsx';
import './workload.css';

export default function WorkloadScreen({ orgName, specialistName, cfg }) {
  return isCommercial(cfg) ? <PayoutsView /> : <SchoolWorkload orgName={orgName ?? ''} specialistName={specialistName ?? ''} />;
}
