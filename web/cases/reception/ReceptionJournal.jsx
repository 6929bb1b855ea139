import React from 'react';
import { uiText } from '../../common/edition.js';

// Reception journal module; its screens arrive with the reception work.
export default function ReceptionJournal() {
  return (
    <section className="card">
      <h3>{uiText('Журнал приёма', 'Reception journal')}</h3>
    </section>
  );
}
