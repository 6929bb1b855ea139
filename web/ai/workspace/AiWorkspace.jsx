import React from 'react';
import { uiText } from '../../common/edition.js';

// AI workspace module; filled by the assistant work.
export default function AiWorkspace() {
  return (
    <section className="card">
      <h3>{uiText('ИИ-Помощник', 'AI Assistant')}</h3>
    </section>
  );
}
