// The report block of a group-session plan: group description and notes,
// outcomes and resolutions.
import React from 'react';
import { uiText } from '../../common/edition.js';

export default function GroupReport({ form, onChange }) {
  return (
    <div className="planning-block">
      <h3>{uiText('Отчёт', 'Report')}</h3>
      <p className="muted tiny">
        {uiText(
          'Характеристика группы, заметки и результаты. Поля заполняются автоматически при генерации отчета.',
          'Group description, notes, and results. Fields are populated automatically during report generation.',
        )}
      </p>
      <div className="planning-row">
        <label className="field">
          <span>{uiText('Характеристика группы и заметки', 'Group description and notes')}</span>
          <textarea
            rows={8}
            value={form.notes}
            placeholder={uiText('Например: Группа была активна, но двое участников...', 'e.g. The group was active, but two participants...')}
            onChange={(e) => onChange({ notes: e.target.value })}
          />
        </label>
        <label className="field">
          <span>{uiText('Итоги и решения (результат)', 'Outcomes and resolutions (results)')}</span>
          <textarea
            rows={8}
            value={form.report_text}
            placeholder={uiText('Например: Цель достигнута, рекомендована повторная встреча...', 'e.g. Goal achieved, follow-up session recommended...')}
            onChange={(e) => onChange({ report_text: e.target.value })}
          />
        </label>
      </div>
    </div>
  );
}
