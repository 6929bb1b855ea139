import React from 'react';

// Frame of a workspace screen whose content another part of the page fills.
export default function ScreenCard({ title, children }) {
  return (
    <section className="card workspace-panel">
      <h2>{title}</h2>
      {children}
    </section>
  );
}
