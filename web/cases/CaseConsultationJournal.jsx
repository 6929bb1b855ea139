import React from 'react';
import { uiText } from '../common/edition.js';

// Consultation journal of one case; filled by the consultation work.
export default function CaseConsultationJournal() {
  return (
    <section className="card">
      <h3>{uiText('Журнал ведения консультаций', 'Consultation case journal')}</h3>
    </section>
  );
}
