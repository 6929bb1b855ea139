import React from 'react';
import { uiText } from '../../common/edition.js';

// Website leads panel; the lead list arrives with the inbox screens.
export default function InboxPanel() {
  return (
    <section className="card inbox-panel">
      <h3>{uiText('Заявки', 'Leads')}</h3>
    </section>
  );
}
