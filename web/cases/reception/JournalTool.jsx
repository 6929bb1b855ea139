// One collapsible tool of the journal: a neighbouring module, mounted (and
// reading, polling) only while it is open.
import React, { Suspense, useState } from 'react';
import { uiText } from '../../common/edition.js';

export default function JournalTool({ title, children }) {
  const [open, setOpen] = useState(false);
  return (
    <details className="reception-tool" open={open} onToggle={(e) => setOpen(e.currentTarget.open)}>
      <summary>{title}</summary>
      {open ? <Suspense fallback={<p className="muted">{uiText('Загрузка…', 'Loading…')}</p>}>{children}</Suspense> : null}
    </details>
  );
}
