// Parts of the consultation case view: the mode tabs, the visit strip and
// the collapsible step of the visit form.
import React, { useEffect, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { Tabs } from '../../common/Tabs.jsx';
import { CONSULTATION_MODES, visitTileDate, visitTileMinutes } from './journal.js';

export function ConsultationModeNav({ id, mode, onChange, summaryFilled = false }) {
  return (
    <Tabs
      id={id}
      className="consultation-modes"
      label={uiText('Раздел консультации', 'Consultation section')}
      items={CONSULTATION_MODES.map((m) => ({
        id: m.id,
        label: (
          <>
            <strong>{uiText(...m.label)}</strong>
            <span className="muted small">{uiText(...m.hint)}</span>
          </>
        ),
      }))}
      selected={mode}
      onSelect={onChange}
      tabClassName={(m, active) => ['consultation-mode', active ? 'active' : '', m.id === 'summary' && summaryFilled ? 'filled' : ''].filter(Boolean).join(' ')}
    />
  );
}

export function VisitStrip({ visits, selection, onSelect }) {
  const isNew = selection.kind === 'new-visit';
  return (
    <div className="visit-strip" role="group" aria-label={uiText('Приёмы', 'Visits')}>
      {visits.map((v) => {
        const active = !isNew && selection.entryId === v.entry_id;
        return (
          <button
            key={v.entry_id}
            type="button"
            className={active ? 'visit-tile active' : 'visit-tile'}
            aria-current={active ? 'true' : undefined}
            onClick={() => onSelect({ kind: 'visit', entryId: v.entry_id })}
          >
            <strong>{visitTileDate(v)}</strong>
            <span className="muted small">{visitTileMinutes(v)}</span>
          </button>
        );
      })}
      <button
        type="button"
        className={isNew ? 'visit-tile visit-tile-add active' : 'visit-tile visit-tile-add'}
        aria-current={isNew ? 'true' : undefined}
        onClick={() => onSelect({ kind: 'new-visit' })}
      >
        <strong>+</strong>
        <span className="small">{uiText('Приём', 'Visit')}</span>
      </button>
    </div>
  );
}

// A titled section that opens and closes; it opens by itself when it
// becomes open-worthy (initiallyOpen turning true).
export function CollapsibleStep({ title, filled = false, initiallyOpen = false, children }) {
  const [open, setOpen] = useState(initiallyOpen);
  useEffect(() => {
    if (initiallyOpen) setOpen(true);
  }, [initiallyOpen]);
  return (
    <section className={filled ? 'visit-step filled' : 'visit-step'}>
      <button type="button" className="visit-step-head" aria-expanded={open} onClick={() => setOpen((v) => !v)}>
        <span>{open ? '▾' : '▸'}</span> <strong>{title}</strong>
        {filled ? <span className="visit-step-mark"> ✓</span> : null}
      </button>
      {open ? <div className="visit-step-body">{children}</div> : null}
    </section>
  );
}
