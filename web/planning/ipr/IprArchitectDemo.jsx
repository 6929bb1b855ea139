import React from 'react';

// IPR document builder of a case; filled by the planning work.
export default function IprArchitectDemo() {
  return (
    <section className="card">
      <h3>ИПР</h3>
    </section>
  );
}
