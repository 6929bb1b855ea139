// The passport of a group-session plan: title, start date, duration, the
// prevention work types (state edition) and the theme.
import React from 'react';
import { uiText } from '../../common/edition.js';
import WorkTypePicker from '../prevention/WorkTypePicker.jsx';
import { serializeWorkTypes } from '../prevention/workTypes.js';

export default function GroupPassport({ form, commercial, busy, onChange }) {
  return (
    <div className="planning-block gw-passport">
      <h3>{uiText('Паспорт', 'Passport')}</h3>
      <label className="field">
        <span>{uiText('Название плана', 'Plan title')}</span>
        <input
          type="text"
          value={form.title}
          placeholder={
            commercial
              ? uiText('Например: Группа поддержки, весна', 'e.g. Support group, Spring')
              : uiText('Например: Профилактика тревожности, 7А', 'e.g. Anxiety prevention, 7A')
          }
          onChange={(e) => onChange({ title: e.target.value })}
        />
      </label>
      <div className="planning-row">
        <label className="field">
          <span>{uiText('Дата начала (ориентир)', 'Start date (estimate)')}</span>
          <input type="date" value={form.session_date} onChange={(e) => onChange({ session_date: e.target.value })} />
        </label>
        <label className="field">
          <span>{uiText('Длительность (мин)', 'Duration (min)')}</span>
          <input
            type="number"
            min={1}
            value={form.duration_minutes}
            onChange={(e) => onChange({ duration_minutes: Number.parseInt(e.target.value, 10) || 0 })}
          />
        </label>
      </div>
      {!commercial ? (
        <WorkTypePicker
          value={form.workTypes}
          disabled={busy}
          onChange={(workTypes) => onChange({ workTypes, prevention_work_types_json: serializeWorkTypes(workTypes) })}
        />
      ) : null}
      <label className="field">
        <span>{uiText('Тема / фокус', 'Theme / Focus')}</span>
        <input
          type="text"
          value={form.theme}
          placeholder={uiText('Кратко: цель занятия', 'Briefly: session goal')}
          onChange={(e) => onChange({ theme: e.target.value })}
        />
      </label>
    </div>
  );
}
