// The participant rows of the new-case form: role, local name, the marker
// that will stand for the name, and removal.
import React from 'react';
import { markerPreview, participantRoleLabel } from '../../common/cases/model/roles.js';

export default function ParticipantAliasList({ participants, commercial, roles, onAdd, onUpdate, onRemove, disabled }) {
  return (
    <div className="case-participants">
      {participants.length === 0 ? (
        <p className="muted">
          Участники не добавлены — нажмите «+ Участник» или выберите тип кейса. Можно указать имена из карточек консультаций: их ПДн в запрос к ИИ не попадут —
          в заметках имена автоматически очищаются и заменяются маркерами.
        </p>
      ) : (
        participants.map((p, i) => (
          <div className="case-participant-row" key={p.aliasId}>
            <label className="field">
              <span>Роль</span>
              <select value={p.role} disabled={disabled} onChange={(e) => onUpdate(p.aliasId, { role: e.target.value })}>
                {(roles.includes(p.role) ? roles : [p.role, ...roles]).map((r) => (
                  <option key={r} value={r}>
                    {participantRoleLabel(r, commercial)}
                  </option>
                ))}
              </select>
            </label>
            <label className="field">
              <span>ФИО / имя</span>
              <input
                type="text"
                value={p.realName}
                placeholder="Только локально"
                autoComplete="off"
                disabled={disabled}
                onChange={(e) => onUpdate(p.aliasId, { realName: e.target.value })}
              />
            </label>
            <div className="case-participant-marker">
              <span className="muted">Маркер</span> <code>{markerPreview(participants, i)}</code>
            </div>
            <button type="button" className="btn-ghost" disabled={disabled} onClick={() => onRemove(p.aliasId)}>
              Удалить
            </button>
          </div>
        ))
      )}
      <button type="button" className="secondary" disabled={disabled} onClick={onAdd}>
        + Участник
      </button>
    </div>
  );
}
