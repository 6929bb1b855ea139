import React from 'react';
import { uiText } from '../../common/edition.js';

// Document upload and dictation card; filled by the documents work.
export default function DocumentUploadCard() {
  return (
    <section className="card">
      <h3>{uiText('Документы', 'Documents')}</h3>
    </section>
  );
}
