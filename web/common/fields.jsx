// Small form pieces shared by every screen: text and copy fields, the error
// line, the loading card and a button that is busy while its action runs.
import React, { useCallback, useEffect, useRef, useState } from 'react';
import { dateValidationMessage } from './dateField.js';
import { currentEdition } from './edition.js';

export function TextField({ label, value, onChange, placeholder, disabled, hint }) {
  return (
    <label className="field">
      <span>{label}</span>
      <input type="text" value={value ?? ''} placeholder={placeholder} disabled={disabled} onChange={(e) => onChange(e.target.value)} />
      {hint ? <span className="muted tiny">{hint}</span> : null}
    </label>
  );
}

// A select over [value, label] pairs.
export function SelectField({ label, value, options, onChange, disabled }) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={value ?? ''} disabled={disabled} onChange={(e) => onChange(e.target.value)}>
        {options.map(([id, text]) => (
          <option key={id} value={id}>
            {text}
          </option>
        ))}
      </select>
    </label>
  );
}

export function CopyField({ label, value }) {
  return (
    <label className="field">
      <span>{label}</span>
      <span className="copy-row">
        <input type="text" readOnly value={value ?? ''} />
        <button
          type="button"
          className="secondary"
          onClick={() => {
            globalThis.navigator?.clipboard?.writeText(value ?? '').catch(() => {});
          }}
        >
          Копировать
        </button>
      </span>
    </label>
  );
}

// One error line under a form or a card; nothing while there is no message.
export function ErrorLine({ message, className = 'error' }) {
  return message ? <p className={className}>{message}</p> : null;
}

// A card that says what is being loaded.
export function LoadingCard({ text }) {
  return (
    <section className="card">
      <p className="muted">{text}</p>
    </section>
  );
}

// Runs an async action at most once at a time: a call while it runs is
// ignored. Returns [run, busy].
export function useBusyAction(action) {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const latest = useRef(action);
  useEffect(() => {
    latest.current = action;
  });
  const run = useCallback(async (...args) => {
    if (running.current) return undefined;
    running.current = true;
    setBusy(true);
    try {
      return await latest.current(...args);
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);
  return [run, busy];
}

// A click handler that a double click runs once: the second click of it
// (the event's detail counts the clicks in a row) does nothing, however soon
// the first one's work ended. Keys (detail 0) always run it.
export function onFirstClick(handler) {
  return (e) => {
    if (e?.detail > 1) return undefined;
    return handler(e);
  };
}

// A button that is disabled and shows busyLabel while its action runs; a
// second click meanwhile does nothing.
export function BusyButton({ onClick, busyLabel, children, disabled, type = 'button', className, ...rest }) {
  const [run, busy] = useBusyAction(onClick);
  return (
    <button {...rest} type={type} className={className} disabled={disabled || busy} onClick={(e) => run(e)}>
      {busy && busyLabel ? busyLabel : children}
    </button>
  );
}

// A native date field whose refusals speak the edition's language (see
// dateField.js): the message is set when the field turns out invalid and
// cleared as soon as its value changes.
export function DateInput({ onChange, min, max, ...rest }) {
  return (
    <input
      type="date"
      min={min}
      max={max}
      {...rest}
      onInvalid={(e) => {
        e.target.setCustomValidity('');
        const message = dateValidationMessage(e.target.validity, { min, max }, currentEdition());
        if (message !== '') e.target.setCustomValidity(message);
      }}
      onChange={(e) => {
        e.target.setCustomValidity('');
        onChange?.(e);
      }}
    />
  );
}
