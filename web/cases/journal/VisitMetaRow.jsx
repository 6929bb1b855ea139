// The visit's meta row: date, duration, modality and risk level, and with
// pair work the pair block.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { CONSULTATION_MODALITIES, MODALITY_LABELS, RISK_LABELS, RISK_LEVELS } from '../../common/cases/consultation/sessionNote.js';

export default function VisitMetaRow({ form, disabled, onChange, onModality, onRisk, onPair }) {
  return (
    <>
      <div className="visit-meta">
        <label className="field">
          <span>{uiText('Дата визита', 'Visit date')}</span>
          <input type="date" value={form.visitDate} disabled={disabled} onChange={(e) => onChange({ visitDate: e.target.value })} />
        </label>
        <label className="field">
          <span>{uiText('Длительность (мин)', 'Duration (min)')}</span>
          <input type="number" min={5} step={5} value={form.minutes} disabled={disabled} onChange={(e) => onChange({ minutes: e.target.value })} />
        </label>
        <label className="field">
          <span>{uiText('Модальность работы *', 'Work modality *')}</span>
          <select value={form.draft.modality} disabled={disabled} onChange={(e) => onModality(e.target.value)}>
            {CONSULTATION_MODALITIES.map((m) => (
              <option key={m} value={m}>
                {MODALITY_LABELS[m]}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>{uiText('Уровень риска *', 'Risk level *')}</span>
          <select value={form.draft.riskLevel} disabled={disabled} onChange={(e) => onRisk(e.target.value)}>
            {RISK_LEVELS.map((r) => (
              <option key={r} value={r}>
                {RISK_LABELS[r]}
              </option>
            ))}
          </select>
        </label>
      </div>
      {form.draft.modality === 'pair' && form.pairMeta ? (
        <div className="visit-meta">
          <label className="field">
            <span>{uiText('Тип парной работы', 'Pair work type')}</span>
            <select value={form.pairMeta.mode === 'joint' ? 'joint' : 'split'} disabled={disabled} onChange={(e) => onPair({ mode: e.target.value })}>
              <option value="joint">{uiText('Совместная (пара одновременно)', 'Joint (both partners together)')}</option>
              <option value="split">{uiText('Раздельная (с одним из пары)', 'Separate (with one partner)')}</option>
            </select>
          </label>
          <label className="field">
            <span>{uiText('ФИО / Роль второго участника', 'Name / Role of second participant')}</span>
            <input
              type="text"
              value={form.pairMeta.coParticipant ?? ''}
              disabled={disabled}
              placeholder={uiText('Например: супруг, Петров А. В.', 'For example: spouse, J. Smith')}
              onChange={(e) => onPair({ coParticipant: e.target.value })}
            />
          </label>
        </div>
      ) : null}
    </>
  );
}
