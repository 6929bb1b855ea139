// The result of the support on an IPR card: the conclusion, its extension or
// closing reason, the offense assessment and the notes with dictation.
import React from 'react';
import { appendDictated } from '../../common/cases/context/caseContext.js';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import { CardField, Section } from './IprCardParts.jsx';
import { CLOSE_REASON_OPTIONS, CONCLUSION_LABELS, CONCLUSION_STATUS_OPTIONS, OFFENSE_FIELDS, SOP_LABEL, setCardField, setMonthsExtension } from './iprCard.js';

export default function IprConclusions({ card, conclusions, offense, disabled, open, onToggle, onChange }) {
  const toggle = onToggle;
  const set = (memberKey, key) => (value) => onChange(setCardField(card, memberKey, key, value));
  return (
    <section className="card ipr-conclusions">
      <h4>Результат социального сопровождения (Форма № 3)</h4>
      <CardField
        field={{ kind: 'select', label: CONCLUSION_LABELS.status, options: CONCLUSION_STATUS_OPTIONS }}
        value={conclusions.status}
        disabled={disabled}
        onChange={set('conclusions', 'status')}
      />
      {conclusions.status === 'extended' ? (
        <label className="field ipr-field">
          <span>{CONCLUSION_LABELS.monthsExtension}</span>
          <input
            type="number"
            min={1}
            value={conclusions.monthsExtension ?? ''}
            disabled={disabled}
            onChange={(e) => onChange(setMonthsExtension(card, e.target.value))}
          />
        </label>
      ) : null}
      {conclusions.status === 'cancelled_other' ? (
        <CardField
          field={{ kind: 'select', label: CONCLUSION_LABELS.closeReason, options: CLOSE_REASON_OPTIONS }}
          value={conclusions.closeReason}
          disabled={disabled}
          onChange={set('conclusions', 'closeReason')}
        />
      ) : null}
      <Section id="offense" title="1.2. Оценка правонарушения / проблемы (статьи АУ и УК, учеты)" open={open.offense === true} onToggle={toggle}>
        <div className="ipr-fields">
          {OFFENSE_FIELDS.map((f) => (
            <CardField key={f.key} field={f} value={offense[f.key]} disabled={disabled} onChange={set('offense', f.key)} />
          ))}
          <div className="ipr-sop">
            <label className="ipr-check">
              <input
                type="checkbox"
                checked={offense.isSop === true}
                disabled={disabled}
                onChange={(e) => onChange(setCardField(card, 'offense', 'isSop', e.target.checked))}
              />
              {SOP_LABEL}
            </label>
            {offense.isSop === true ? (
              <span className="ipr-sop-dates">
                <input
                  type="date"
                  aria-label="Дата постановки"
                  placeholder="Дата постановки"
                  value={offense.sopDateStart ?? ''}
                  disabled={disabled}
                  onChange={(e) => onChange(setCardField(card, 'offense', 'sopDateStart', e.target.value))}
                />
                {' — '}
                <input
                  type="date"
                  aria-label="Дата снятия"
                  placeholder="Дата снятия"
                  value={offense.sopDateEnd ?? ''}
                  disabled={disabled}
                  onChange={(e) => onChange(setCardField(card, 'offense', 'sopDateEnd', e.target.value))}
                />
              </span>
            ) : null}
          </div>
        </div>
      </Section>
      <label className="field ipr-field">
        <span>{CONCLUSION_LABELS.notes}</span>
        <textarea
          rows={4}
          value={conclusions.notes ?? ''}
          disabled={disabled}
          placeholder="Краткое описание динамики, реализованных мероприятий и итоговых эффектов реабилитации..."
          onChange={(e) => onChange(setCardField(card, 'conclusions', 'notes', e.target.value))}
        />
      </label>
      <DictationButton
        disabled={disabled}
        onText={(dictated) => {
          const next = appendDictated(conclusions.notes ?? '', dictated);
          if (next !== (conclusions.notes ?? '')) onChange(setCardField(card, 'conclusions', 'notes', next));
        }}
      />
    </section>
  );
}
