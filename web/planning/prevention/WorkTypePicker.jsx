// The catalogue of prevention work kinds as one list of checkboxes.
import React from 'react';
import { WORK_TYPE_CATALOG } from './levels.js';
import { toggleWorkType, workTypesSummary } from './workTypes.js';

export default function WorkTypePicker({ value, onChange, disabled }) {
  const summary = workTypesSummary(value);
  return (
    <fieldset className="work-type-picker">
      <legend>Виды профилактической работы</legend>
      <p className="muted tiny">Отметьте один или несколько пунктов из справочника. Если нужного вида нет — добавьте свой.</p>
      <div className="work-type-options">
        {WORK_TYPE_CATALOG.map((w) => (
          <label key={w.id} className="field inline">
            <input type="checkbox" checked={value.catalog.includes(w.id)} disabled={disabled} onChange={() => onChange(toggleWorkType(value, w.id))} />
            <span>{w.label}</span>
          </label>
        ))}
      </div>
      {summary !== '' ? <p className="muted tiny">Выбрано: {summary}</p> : null}
    </fieldset>
  );
}
