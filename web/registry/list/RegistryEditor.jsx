// The registry card editor: the fields of one person, the name suggestions
// from the list, save, and the full deletion behind its warning.
import React, { useState } from 'react';
import { DateInput, ErrorLine } from '../../common/fields.jsx';
import { uiText } from '../../common/edition.js';
import { genderLabel, genderOptions } from '../../common/cases/model/registry.js';
import { isWrittenBirthDate } from '../csv/birthDates.js';
import { registryCardLabel } from './cardLabels.js';
import RegistryDeleteConfirm from './RegistryDeleteConfirm.jsx';
import { ageFromField, suggestionDetail } from './registryList.js';

export default function RegistryEditor({ state, error, suggestions, commercial, locale, busy, dispatch, onSave, onOpenEntry, onRemove }) {
  const { profile, editingId, editorNotice, confirmOpen } = state;
  const schoolLike = !commercial;
  const set = (field) => (e) => dispatch({ type: 'field', field, value: e.target.value });
  const isNew = editingId === null;
  const trimmed = profile.full_name.trim();
  // A birth date kept as the imported file wrote it stays a text field for
  // as long as this card is open, so typing in it never swaps the field.
  const [dateShape, setDateShape] = useState(() => ({ id: editingId, written: isWrittenBirthDate(profile.birth_date) }));
  if (dateShape.id !== editingId) setDateShape({ id: editingId, written: isWrittenBirthDate(profile.birth_date) });
  return (
    <section className="card workspace-panel registry-screen registry-editor">
      <div className="registry-head">
        <h2>{isNew ? uiText('Новая запись реестра', 'New Registry Entry') : uiText('Карточка реестра', 'Registry Card')}</h2>
        <button type="button" className="secondary" onClick={() => dispatch({ type: 'closeEditor' })}>
          {uiText('← К списку', '← Back to list')}
        </button>
      </div>
      <ErrorLine message={editorNotice} className="ok" />
      <ErrorLine message={error} />
      {confirmOpen ? (
        <RegistryDeleteConfirm name={profile.full_name} busy={busy} onConfirm={onRemove} onCancel={() => dispatch({ type: 'confirm', open: false })} />
      ) : null}
      <form className="registry-form" onSubmit={onSave}>
        <label className="field">
          <span>{registryCardLabel('full_name')}</span>
          <input required autoComplete="off" placeholder="Иванов Иван Иванович" value={profile.full_name} onChange={set('full_name')} />
        </label>
        {suggestions.length > 0 ? (
          <ul className="registry-suggestions" role="listbox">
            {suggestions.map((s) => {
              const detail = suggestionDetail(s.profile, schoolLike);
              return (
                <li key={s.case_id} role="option" aria-selected="false">
                  <button type="button" onClick={() => onOpenEntry(s)}>
                    <strong>{s.profile.full_name}</strong>
                    {detail ? <span className="muted tiny">{detail}</span> : null}
                  </button>
                </li>
              );
            })}
          </ul>
        ) : isNew && trimmed.length >= 2 ? (
          <p className="muted tiny">{uiText('Совпадений нет — будет новая запись.', 'No matches – a new entry will be created.')}</p>
        ) : null}
        <label className="field">
          <span>{registryCardLabel('gender')}</span>
          <select value={profile.gender} onChange={set('gender')}>
            {genderOptions(locale).map((g) => (
              <option key={g} value={g}>
                {genderLabel(g, locale)}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>{registryCardLabel('age_years')}</span>
          <input
            type="number"
            min={0}
            max={120}
            value={profile.age_years ?? ''}
            onChange={(e) => dispatch({ type: 'field', field: 'age_years', value: ageFromField(e.target.value) })}
          />
        </label>
        {schoolLike ? (
          <label className="field">
            <span>{registryCardLabel('grade_class')}</span>
            <input placeholder="7А" value={profile.grade_class} onChange={set('grade_class')} />
          </label>
        ) : null}
        {dateShape.written ? (
          <label className="field">
            <span>{registryCardLabel('birth_date')}</span>
            <input value={profile.birth_date} onChange={set('birth_date')} aria-describedby="registry-written-date" />
            <span id="registry-written-date" className="muted tiny">
              {uiText(
                'Дата записана так, как в импортированном файле. Впишите её как ДД.ММ.ГГГГ — карточка сохранит её датой.',
                'The date is kept as written in the imported file. Type it as DD.MM.YYYY and the card stores it as a date.',
              )}
            </span>
          </label>
        ) : (
          <label className="field">
            <span>{registryCardLabel('birth_date')}</span>
            <DateInput value={profile.birth_date} onChange={set('birth_date')} />
          </label>
        )}
        <label className="field">
          <span>{registryCardLabel('phone')}</span>
          <input type="tel" placeholder="+7 900 000-00-00" value={profile.phone} onChange={set('phone')} />
        </label>
        <label className="field">
          <span>{registryCardLabel('email')}</span>
          <input type="email" placeholder="name@example.org" value={profile.email} onChange={set('email')} />
        </label>
        <label className="field">
          <span>{registryCardLabel('address')}</span>
          <input placeholder="Город, улица, дом" value={profile.address} onChange={set('address')} />
        </label>
        <label className="field">
          <span>{registryCardLabel('contact_person', { commercial })}</span>
          <input
            placeholder={commercial ? uiText('ФИО или роль', 'Full name or role') : uiText('ФИО родителя / опекуна', 'Parent/guardian full name')}
            value={profile.contact_person}
            onChange={set('contact_person')}
          />
        </label>
        <div className="registry-form-actions">
          <button type="submit" className="primary" disabled={busy}>
            {busy ? '…' : isNew ? uiText('Добавить в реестр', 'Add to Registry') : uiText('Сохранить', 'Save')}
          </button>
          {isNew ? null : (
            <button type="button" className="danger" disabled={busy} onClick={() => dispatch({ type: 'confirm', open: true })}>
              {uiText('Удалить карточку', 'Delete Card')}
            </button>
          )}
        </div>
      </form>
    </section>
  );
}
