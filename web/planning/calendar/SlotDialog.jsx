// The slot dialog of the calendar (Russian in both editions): a new slot or
// series, or the edit of one stored slot.
import React from 'react';
import { Dialog } from '../../common/Dialog.jsx';
import { DateInput, ErrorLine, SelectField, useBusyAction } from '../../common/fields.jsx';
import { canSave, CONSULTATION_STATUSES, dialogStatus, MAX_REPEAT_WEEKS, priceFieldLabel, SLOT_TYPES } from './calendarLogic.js';

function NumberField({ label, value, onChange, min, max, required, placeholder }) {
  return (
    <label className="field">
      <span>{label}</span>
      <input type="number" value={value} min={min} max={max} required={required} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

export default function SlotDialog({ editing, fields, cases, error, onChange, onSave, onDelete, onGoToCase, onClose }) {
  const [save, saving] = useBusyAction(onSave);
  const [remove, removing] = useBusyAction(onDelete);
  const consultation = fields.type === 'consultation';
  const submit = (e) => {
    e.preventDefault();
    if (canSave(fields)) save();
  };
  return (
    <Dialog className="calendar-dialog-window" label={editing ? 'Редактировать сеанс' : 'Запланировать новый сеанс'} onClose={onClose}>
      <form className="calendar-dialog" onSubmit={submit}>
        <div className="calendar-dialog-head">
          <h3>{editing ? 'Редактировать сеанс' : 'Запланировать новый сеанс'}</h3>
          <button type="button" className="btn-ghost" aria-label="Закрыть" onClick={onClose}>
            ×
          </button>
        </div>
        <SelectField label="Тип события" value={fields.type} options={SLOT_TYPES} onChange={(type) => onChange({ type })} />
        {consultation ? (
          <SelectField
            label="Связанный кейс (из Реестра)"
            value={fields.caseId}
            options={[['', '-- Выберите кейс (или введите имя ниже) --'], ...cases.map((c) => [c.case_id, `${c.situation_title} (Кейс)`])]}
            onChange={(caseId) => onChange({ caseId })}
          />
        ) : null}
        <label className="field">
          <span>{consultation ? 'Имя клиента (если нет в Реестре или для уточнения)' : 'Название события / Дело'}</span>
          <input
            type="text"
            value={fields.clientName}
            required={!consultation}
            placeholder={consultation ? 'Например: Анна Смирнова' : 'Например: Групповое занятие по буллингу'}
            onChange={(e) => onChange({ clientName: e.target.value })}
          />
        </label>
        <div className="calendar-dialog-row">
          <label className="field">
            <span>Дата</span>
            <DateInput value={fields.date} required onChange={(e) => onChange({ date: e.target.value })} />
          </label>
          <label className="field">
            <span>Время начала</span>
            <input type="time" value={fields.time} required onChange={(e) => onChange({ time: e.target.value })} />
          </label>
        </div>
        <div className="calendar-dialog-row">
          <NumberField label="Длительность (мин)" value={fields.duration} min={0} required onChange={(v) => onChange({ duration: v })} />
          <NumberField label="Баффер перерыва (мин)" value={fields.buffer} min={0} onChange={(v) => onChange({ buffer: v })} />
          {editing ? null : (
            <NumberField label="Повторять (недель)" value={fields.repeat} min={1} max={MAX_REPEAT_WEEKS} onChange={(v) => onChange({ repeat: v })} />
          )}
        </div>
        <div className="calendar-dialog-row">
          <NumberField label={priceFieldLabel()} value={fields.price} min={0} placeholder="3000" onChange={(v) => onChange({ price: v })} />
          {consultation ? (
            <SelectField label="Статус посещения" value={dialogStatus(fields)} options={CONSULTATION_STATUSES} onChange={(status) => onChange({ status })} />
          ) : null}
        </div>
        <label className="field">
          <span>Заметки / примечания</span>
          <textarea rows={3} value={fields.notes} placeholder="Дополнительная информация о встрече..." onChange={(e) => onChange({ notes: e.target.value })} />
        </label>
        <ErrorLine message={error} />
        <div className="calendar-dialog-foot">
          {editing && editing.case_id ? (
            <button type="button" className="secondary" onClick={onGoToCase}>
              Перейти к делу
            </button>
          ) : null}
          {editing ? (
            <button type="button" className="btn-ghost danger-link" disabled={removing} onClick={() => remove()}>
              Удалить
            </button>
          ) : null}
          <span className="calendar-dialog-spacer" />
          <button type="button" className="btn-ghost" onClick={onClose}>
            Отмена
          </button>
          <button type="submit" disabled={saving}>
            Сохранить
          </button>
        </div>
      </form>
    </Dialog>
  );
}
