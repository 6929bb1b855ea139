// The full-name field with suggestions from the registry: typing drops the
// selection, two letters bring suggestions, leaving the field with a name
// typed in full selects that person.
import React, { useEffect, useId, useRef, useState } from 'react';
import { uiText } from '../../edition.js';
import { PICKER_BLUR_MS, PICKER_MIN_CHARS, exactSubject, pickerSuggestions, showsNotFound, subjectName, suggestionDetail } from './registryPicker.js';

export default function RegistryPersonPicker({ subjects, selectedCaseId, onSelect, label, hint, placeholder, disabled = false, showGradeClass = true }) {
  const selected = (subjects ?? []).find((s) => s.case_id === selectedCaseId) ?? null;
  const selectedName = selected ? subjectName(selected) : '';
  const [typed, setTyped] = useState(selectedName);
  const listId = useId();
  const selectedRef = useRef(selectedCaseId);
  selectedRef.current = selectedCaseId;
  const blurTimer = useRef(null);
  // A selection dropped by typing keeps the typed text.
  const keepTyped = useRef(false);

  useEffect(() => {
    if (keepTyped.current) keepTyped.current = false;
    else setTyped(selectedName);
  }, [selectedCaseId, selectedName]);
  useEffect(() => () => clearTimeout(blurTimer.current), []);

  const choose = (subject) => {
    setTyped(subjectName(subject));
    onSelect?.(subject);
  };

  const change = (value) => {
    if (selectedRef.current) {
      keepTyped.current = true;
      selectedRef.current = null;
      onSelect?.(null);
    }
    setTyped(value);
  };

  const leave = (value) => {
    const hadSelection = Boolean(selectedRef.current);
    clearTimeout(blurTimer.current);
    blurTimer.current = setTimeout(() => {
      if (hadSelection || value.trim() === '') return;
      const hit = exactSubject(subjects, value);
      if (hit) choose(hit);
    }, PICKER_BLUR_MS);
  };

  const suggestions = pickerSuggestions(subjects, typed, selectedCaseId);
  const open = !disabled && typed.trim().length >= PICKER_MIN_CHARS && suggestions.length > 0;
  return (
    <div className="registry-person-picker">
      <label className="field">
        <span>{label ?? uiText('ФИО', 'Full Name')}</span>
        <input
          type="text"
          value={typed}
          disabled={disabled}
          autoComplete="off"
          role="combobox"
          aria-expanded={open}
          aria-controls={listId}
          placeholder={placeholder ?? uiText('Иванова Мария Петровна', 'Jane Smith')}
          onChange={(e) => change(e.target.value)}
          onBlur={(e) => leave(e.target.value)}
        />
      </label>
      {open ? (
        <ul className="registry-suggestions" id={listId} role="listbox">
          {suggestions.map((s) => {
            const detail = suggestionDetail(s.profile, showGradeClass);
            return (
              <li key={s.case_id} role="option" aria-selected={false}>
                <button type="button" className="registry-suggestion" onMouseDown={(e) => e.preventDefault()} onClick={() => choose(s)}>
                  <span>{subjectName(s)}</span>
                  {detail ? <span className="muted small"> {detail}</span> : null}
                </button>
              </li>
            );
          })}
        </ul>
      ) : null}
      {showsNotFound(typed, suggestions, selectedCaseId) ? (
        <p className="muted small registry-not-found">
          {uiText('В реестре нет такого ФИО — добавьте человека в разделе «Реестр».', "No such name in registry — add this person under 'Registry'.")}
        </p>
      ) : null}
      <p className="muted tiny">
        {hint ?? uiText('Начните вводить фамилию — выберите человека из реестра.', 'Start typing a last name — choose a person from the registry.')}
      </p>
    </div>
  );
}
