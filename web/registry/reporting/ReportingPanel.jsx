import React from 'react';
import { uiText } from '../../common/edition.js';
import { moduleCatalogue } from '../../common/catalogue/modules.js';

// Reporting panel module; its figures arrive with the dashboards.
export default function ReportingPanel() {
  const m = moduleCatalogue.reporting_panel;
  return (
    <section className="card">
      <h3>{uiText(m.title_ru, m.title_en)}</h3>
    </section>
  );
}
