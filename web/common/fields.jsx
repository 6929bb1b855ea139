import React from 'react';

export function TextField({ label, value, onChange, placeholder, disabled, hint }) {
  return (
    <label className="field">
      <span>{label}</span>
      <input
        type="text"
        value={value ?? ''}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
      />
      {hint ? <span className="muted tiny">{hint}</span> : null}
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
