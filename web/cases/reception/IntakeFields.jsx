// The choice fields of the structured reception card: a preset choice whose
// stored value is the option's label (or the user's own text), and the same
// choice with the case's participant markers offered above it.
import React, { useState } from 'react';
import { uiText } from '../../common/edition.js';
import { useCommand } from '../../common/useCommand.jsx';
import { listCaseParticipants } from '../../common/cases/caseRecords.js';
import { markerFor, participantRoleLabel } from '../../common/cases/model/roles.js';
import { CUSTOM_CHOICE, presetChoiceState, presetChoiceValue } from './intakeDraft.js';
import { caseParticipantsKey } from '../../common/cases/api.js';

export function PresetChoiceField({ label, hint, options, value, onChange, customPlaceholder, disabled }) {
  const shown = presetChoiceState(options, value);
  // The custom choice stays open while the user's text is still blank.
  const [customOpen, setCustomOpen] = useState(false);
  const choice = shown.choice === '' && customOpen ? CUSTOM_CHOICE : shown.choice;
  return (
    <div className="field preset-choice">
      <span>{label}</span>
      {hint ? <span className="muted tiny">{hint}</span> : null}
      <select
        aria-label={label}
        value={choice}
        disabled={disabled}
        onChange={(e) => {
          const id = e.target.value;
          setCustomOpen(id === CUSTOM_CHOICE);
          onChange(presetChoiceValue(options, id, ''));
        }}
      >
        <option value="">{uiText('Выберите…', 'Select…')}</option>
        {options.map((o) => (
          <option key={o.id} value={o.id}>
            {o.label}
          </option>
        ))}
      </select>
      {choice === CUSTOM_CHOICE ? (
        <input
          type="text"
          aria-label={`${label}: ${uiText('свой вариант', 'custom')}`}
          value={shown.customText}
          placeholder={customPlaceholder ?? uiText('Опишите свой вариант…', 'Describe your option…')}
          disabled={disabled}
          onChange={(e) => {
            setCustomOpen(true);
            onChange(presetChoiceValue(options, CUSTOM_CHOICE, e.target.value));
          }}
        />
      ) : null}
    </div>
  );
}

const NO_PARTICIPANTS = [];

export function ParticipantMarkerField({ caseId, commercial, ...choice }) {
  // The case's participants; none are offered while they are read or when
  // they cannot be.
  const hasCase = String(caseId ?? '').trim() !== '';
  const read = useCommand(caseParticipantsKey(caseId), () => listCaseParticipants(caseId), { enabled: hasCase });
  const participants = hasCase && !read.isLoading && Array.isArray(read.data) && read.error === null ? read.data : NO_PARTICIPANTS;
  return (
    <div className="participant-marker-field">
      {participants.length > 0 ? (
        <select
          className="small"
          aria-label={`${choice.label}: Из участников дела`}
          title="Из участников дела"
          value=""
          disabled={choice.disabled}
          onChange={(e) => {
            if (e.target.value !== '') choice.onChange(e.target.value);
          }}
        >
          <option value="">Выбрать участника…</option>
          {participants.map((p) => {
            const marker = markerFor(p.role, p.role_no);
            return (
              <option key={p.alias_id} value={marker}>
                {`${marker} (${participantRoleLabel(p.role, commercial)})`}
              </option>
            );
          })}
        </select>
      ) : null}
      <PresetChoiceField {...choice} />
    </div>
  );
}
