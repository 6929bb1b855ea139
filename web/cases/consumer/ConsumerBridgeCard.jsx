import React from 'react';
import { uiText } from '../../common/edition.js';

// Consumer-app bridge card; its content arrives with the consultation screens.
export default function ConsumerBridgeCard() {
  return (
    <section className="card">
      <h3>{uiText('Связь с пользовательским приложением', 'Consumer app bridge')}</h3>
    </section>
  );
}
