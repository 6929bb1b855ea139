import React from 'react';
import { uiText } from '../../common/edition.js';

// Network roll-up panel; its figures arrive with the network dashboards.
export default function RollupPanel() {
  return (
    <section className="card">
      <h3>{uiText('Сводка сети', 'Network rollup')}</h3>
    </section>
  );
}
