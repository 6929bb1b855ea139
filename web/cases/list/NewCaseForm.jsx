// The form that creates a situation case: title, kind, participants with
// their local names, and the context notes with their pseudonymised preview.
import React, { useMemo, useRef, useState } from 'react';
import { ErrorLine } from '../../common/fields.jsx';
import { createCase } from '../../common/cases/caseRecords.js';
import { buildParticipantLinks } from '../../common/cases/context/caseContext.js';
import { caseKinds, defaultCaseKind, seedParticipants } from '../../common/cases/model/caseKinds.js';
import { EXECUTOR_ROLES, ORG_SCALES, initialPassportDraft, taxonomyPassportJson } from '../../common/cases/model/passport.js';
import { PII_TYPE_LABELS, aliasMarkerMap, aliasRows, defaultParticipantRole, newId, newParticipant, participantRoles } from '../../common/cases/model/roles.js';
import { sanitizeNotes } from '../../common/privacy/sanitize.js';
import ParticipantAliasList from './ParticipantAliasList.jsx';
import { newCaseProblem, newCasePatch, newCaseRow, saveFailureText, savedText } from './caseListLogic.js';

const IDLE = { kind: 'idle' };

export default function NewCaseForm({ commercial, onSaved, onCancel }) {
  const [title, setTitle] = useState('');
  const [kind, setKind] = useState(() => defaultCaseKind(commercial));
  const [draft, setDraft] = useState(() => initialPassportDraft());
  const [notes, setNotes] = useState('');
  const [status, setStatus] = useState(IDLE);
  const busy = useRef(false);

  const kinds = caseKinds(commercial);
  const kindRecord = kinds.find((k) => k.id === kind) ?? null;
  const roles = participantRoles(commercial);
  const participants = draft.aliases;
  const markers = useMemo(() => aliasMarkerMap(participants), [participants]);
  const preview = useMemo(() => sanitizeNotes(notes, markers), [notes, markers]);

  const edited = () => setStatus(IDLE);
  const setParticipants = (list) => {
    setDraft((d) => ({ ...d, aliases: list }));
    edited();
  };

  const chooseKind = (id) => {
    setKind(id);
    if (!participants.some((p) => String(p.realName ?? '').trim() !== '')) {
      setDraft((d) => ({ ...d, aliases: seedParticipants(id, commercial) }));
    }
  };

  const submit = async (e) => {
    e.preventDefault();
    if (busy.current) return;
    const problem = newCaseProblem({ title, participants, sanitizedText: preview.sanitizedText });
    if (problem) {
      setStatus({ kind: 'error', message: problem });
      return;
    }
    busy.current = true;
    setStatus({ kind: 'saving' });
    try {
      const rows = aliasRows(participants);
      // The participant links come from the card list; the case is stored
      // with them, its first artifacts and all, by one command. A failure is
      // taken up where the links are awaited.
      const links = buildParticipantLinks(rows);
      links.catch(() => {});
      const caseId = await createCase({
        caseId: newId(),
        passportJson: taxonomyPassportJson(draft),
        notesSanitized: preview.sanitizedText,
        aliases: rows,
        artifacts: async () =>
          newCasePatch({
            title,
            kind,
            sanitizedText: preview.sanitizedText,
            links: await links,
          }),
      });
      setStatus({
        kind: 'saved',
        message: savedText({ title: title.trim(), caseId, preview, typeLabels: PII_TYPE_LABELS }),
      });
      onSaved?.(caseId, newCaseRow({ caseId, title, kind, participantCount: rows.length, passport: draft }));
    } catch (err) {
      setStatus({ kind: 'error', message: saveFailureText(err?.message ?? String(err)) });
    } finally {
      busy.current = false;
    }
  };

  const saving = status.kind === 'saving';
  return (
    <form className="card case-new-form" onSubmit={submit}>
      <h3>Новый кейс</h3>
      <label className="field">
        <span>Название дела</span>
        <input
          type="text"
          value={title}
          placeholder={kindRecord?.example || 'Краткое рабочее название'}
          onChange={(e) => {
            setTitle(e.target.value);
            edited();
          }}
        />
      </label>

      <fieldset className="case-kinds">
        <legend>Тип кейса</legend>
        <div className="case-kind-buttons">
          {kinds.map((k) => (
            <button
              key={k.id}
              type="button"
              className={k.id === kind ? 'case-kind active' : 'case-kind'}
              aria-pressed={k.id === kind}
              onClick={() => chooseKind(k.id)}
            >
              <strong>{k.label}</strong>
              <span className="muted">{k.hint}</span>
            </button>
          ))}
        </div>
        {kindRecord?.example ? <p className="muted">Пример: {kindRecord.example}</p> : null}
      </fieldset>

      <fieldset className="case-participants-group">
        <legend>Участники (локально, без облака)</legend>
        <p className="muted">
          Добавьте всех, кого нужно учитывать в анализе. Можно указать имена из карточек консультаций — это правильно: ФИО хранятся только на этом компьютере и
          в запрос к ИИ не уходят. В заметках и отчётах они автоматически заменяются маркерами [Ученик №1] / [Клиент №1].
        </p>
        <ParticipantAliasList
          participants={participants}
          commercial={commercial}
          roles={roles}
          onAdd={() => setParticipants([...participants, newParticipant(defaultParticipantRole(commercial))])}
          onUpdate={(id, change) => setParticipants(participants.map((p) => (p.aliasId === id ? { ...p, ...change } : p)))}
          onRemove={(id) => setParticipants(participants.filter((p) => p.aliasId !== id))}
        />
      </fieldset>

      <fieldset className="case-context-group">
        <legend>Контекст кейса</legend>
        <p className="muted">Напишите или надиктуйте развёрнуто. После создания дела отчёт можно сформировать по всем материалам и карточкам участников.</p>
        <textarea
          rows={5}
          value={notes}
          placeholder="Кратко: что произошло, кто вовлечён, что уже сделано…"
          aria-label="Контекст кейса"
          onChange={(e) => {
            setNotes(e.target.value);
            edited();
          }}
        />
        {notes.trim() !== '' ? (
          <details className="case-notes-preview" open={preview.hasMatches}>
            <summary>Превью очищенного текста</summary>
            <pre>{preview.sanitizedText}</pre>
          </details>
        ) : null}
      </fieldset>

      {!commercial ? (
        <div className="case-passport-fields">
          <label className="field">
            <span>Роль специалиста</span>
            <select value={draft.executorRole} onChange={(e) => setDraft((d) => ({ ...d, executorRole: e.target.value }))}>
              {EXECUTOR_ROLES.map((r) => (
                <option key={r} value={r}>
                  {r}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>Масштаб</span>
            <select value={draft.orgScale} onChange={(e) => setDraft((d) => ({ ...d, orgScale: e.target.value }))}>
              {ORG_SCALES.map((r) => (
                <option key={r} value={r}>
                  {r}
                </option>
              ))}
            </select>
          </label>
        </div>
      ) : null}

      <div className="case-form-actions">
        <button type="submit" disabled={saving}>
          {saving ? 'Сохраняем…' : 'Создать дело'}
        </button>
        {onCancel ? (
          <button type="button" className="btn-ghost" onClick={onCancel}>
            Отмена
          </button>
        ) : null}
      </div>
      <ErrorLine message={status.kind === 'error' ? status.message : null} />
      {status.kind === 'saved' ? <p className="ok">{status.message}</p> : null}
    </form>
  );
}
