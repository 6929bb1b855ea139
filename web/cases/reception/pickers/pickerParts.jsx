// Parts the catalogue pickers share: the heading, the search field, the
// custom-wording input with its list, the summary line, the groups toolbar
// and the grouped checkbox list.
import React, { useEffect, useState } from 'react';
import { uiText } from '../../../common/edition.js';
import { readGroupsMode, visibleGroups, writeGroupsMode } from './groupsMode.js';

export function PickerHead({ title, hint, aside }) {
  return (
    <div className="picker-head">
      <div>
        <strong>{title}</strong>
        {hint ? <p className="muted">{hint}</p> : null}
      </div>
      {aside ?? null}
    </div>
  );
}

export function SearchField({ label, placeholder, value, onChange, disabled }) {
  return (
    <label className="field picker-search">
      <span>{label}</span>
      <input type="search" value={value} placeholder={placeholder} disabled={disabled} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

// The own wordings: an input that adds on Enter or on its button, and the
// list of wordings, each with its remove button.
export function CustomItems({ items, label, buttonLabel, placeholder, removeName, onAdd, onRemove, disabled }) {
  const [text, setText] = useState('');
  const add = () => {
    if (text.trim() === '') return;
    if (onAdd(text)) setText('');
  };
  return (
    <div className="picker-custom">
      <label className="field">
        <span>{label}</span>
        <input
          type="text"
          value={text}
          placeholder={placeholder}
          disabled={disabled}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              add();
            }
          }}
        />
      </label>
      <button type="button" className="secondary" disabled={disabled || text.trim() === ''} onClick={add}>
        {buttonLabel}
      </button>
      {items.length > 0 ? (
        <ul className="picker-custom-list">
          {items.map((item, i) => (
            <li key={`${item}-${i}`}>
              {item}{' '}
              <button type="button" className="btn-ghost" aria-label={removeName(item)} disabled={disabled} onClick={() => onRemove(i)}>
                ×
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

export function PickerSummary({ label, text }) {
  if (!text) return null;
  return (
    <p className="picker-summary">
      {label}
      {text}
    </p>
  );
}

export function TaxonomyGroupsToolbar({ mode, onExpandAll, onCollapseAll, disabled }) {
  return (
    <div className="taxonomy-toolbar" role="group" aria-label={uiText('Группы классификатора', 'Taxonomy groups')}>
      <button
        type="button"
        className={mode === 'expanded' ? 'btn-ghost active' : 'btn-ghost'}
        aria-pressed={mode === 'expanded'}
        disabled={disabled}
        onClick={onExpandAll}
      >
        {uiText('Все открыть', 'Expand all')}
      </button>
      <button
        type="button"
        className={mode === 'collapsed' ? 'btn-ghost active' : 'btn-ghost'}
        aria-pressed={mode === 'collapsed'}
        disabled={disabled}
        onClick={onCollapseAll}
      >
        {uiText('Все закрыть', 'Collapse all')}
      </button>
    </div>
  );
}

// Groups of checkboxes with the shared open/closed display rules. `groups`
// are {id, label, entries: [{id, label}]}.
export function GroupedChecklist({ groups, query, matches, isChecked, onToggle, noMatch, selectedText, disabled }) {
  const [mode, setMode] = useState(() => readGroupsMode());
  const [open, setOpen] = useState(() => new Set(mode === 'expanded' ? groups.map((g) => g.id) : []));
  const searching = String(query ?? '').trim() !== '';
  const shown = visibleGroups(groups, query, matches);
  const groupKey = groups.map((g) => g.id).join('|');

  useEffect(() => {
    if (mode === 'expanded') setOpen(new Set(groups.map((g) => g.id)));
    else if (!searching) setOpen(new Set());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [groupKey, mode, searching]);

  const setAll = (m) => {
    setMode(m);
    writeGroupsMode(m);
    setOpen(new Set(m === 'expanded' ? groups.map((g) => g.id) : []));
  };

  return (
    <div className="grouped-checklist">
      <TaxonomyGroupsToolbar mode={mode} disabled={disabled} onExpandAll={() => setAll('expanded')} onCollapseAll={() => setAll('collapsed')} />
      {shown.length === 0 && searching ? <p className="muted">{noMatch}</p> : null}
      {shown.map((g) => {
        const isOpen = searching || open.has(g.id);
        const chosen = g.entries.filter((e) => isChecked(e.id)).length;
        return (
          <div className="picker-group" key={g.id}>
            <button
              type="button"
              className="picker-group-head"
              aria-expanded={isOpen}
              disabled={disabled}
              onClick={() => {
                if (searching) return;
                setOpen((s) => {
                  const next = new Set(s);
                  if (next.has(g.id)) next.delete(g.id);
                  else next.add(g.id);
                  return next;
                });
              }}
            >
              {g.label}
              {chosen > 0 ? selectedText(chosen) : ''}
            </button>
            {isOpen ? (
              <div className="picker-options">
                {g.entries.map((e) => (
                  <label key={e.id} className="picker-option">
                    <input type="checkbox" checked={isChecked(e.id)} disabled={disabled} onChange={() => onToggle(e.id)} /> {e.label}
                  </label>
                ))}
              </div>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}
