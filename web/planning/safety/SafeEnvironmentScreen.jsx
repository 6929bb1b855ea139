// The journal of the organisation's safe-environment programmes and the card
// of one programme: its actions by prevention level, plan, report and the AI
// panel. The screen's texts are Russian in both editions.
import React, { useEffect, useRef, useState } from 'react';
import { ErrorLine } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { useCommandList } from '../../common/useCommand.jsx';
import { RecordGate } from '../../common/useStoredRecord.jsx';
import { addOrganizationProgram, listOrganizationPrograms, newOrganizationProgramId, organizationProgramsKey, updateOrganizationProgram } from './api.js';
import { SAFE_ENVIRONMENT_CATALOG } from './catalog.js';
import {
  actionsOf,
  appliedProgram,
  changeAction,
  newAction,
  newProgramForm,
  programCard,
  programChanges,
  programContext,
  removeAction,
  saveProblem,
} from './program.js';
import '../planning.css';

const EXPERTISE_PROMPT =
  'Ты — эксперт по безопасной образовательной среде. Проведи методический аудит предложенных материалов (планов, программ, концепций). Выдели риски нарушения безопасности в ОО, соответствие современным требованиям, дай конкретные тестовые рекомендации по переделкам и исправлению ошибок.';

export default function SafeEnvironmentScreen({ terminalUserId }) {
  const [editorOpen, setEditorOpen] = useState(false);
  const [card, setCard] = useState(null);
  const [savedId, setSavedId] = useState(null);
  // The journal is read on arrival and on each return to it; a read clears
  // the error line and shows its own failure there.
  const list = useCommandList(organizationProgramsKey(), listOrganizationPrograms, { idOf: (p) => p.program_id });
  const programs = list.items;
  const readList = list.reload;
  const [saving, setSaving] = useState(false);
  const busy = saving || list.isLoading;
  const [saveError, setError] = useState(null);
  const error = saveError ?? list.error;
  useEffect(() => {
    if (list.isLoading) setError(null);
  }, [list.isLoading]);
  const [info, setInfo] = useState(null);
  const running = useRef(false);
  const cardRef = useRef(card);
  cardRef.current = card;
  const cardSaved = card !== null && savedId !== null && savedId === card.program_id;

  const open = (next, id) => {
    setCard(next);
    setSavedId(id);
    setError(null);
    setInfo(null);
    setEditorOpen(true);
  };

  const backToList = () => {
    setEditorOpen(false);
    setSavedId(null);
    setInfo(null);
    readList();
  };

  // Saves the card as it stands (or the one given, for an applied answer).
  const save = async (given) => {
    if (running.current) return;
    const current = given ?? cardRef.current;
    const problem = saveProblem(current);
    if (problem) {
      setError(problem);
      setInfo(null);
      return;
    }
    running.current = true;
    setSaving(true);
    setError(null);
    setInfo(null);
    const stored = savedId !== null && savedId === current.program_id;
    // The answer tells of this programme: once the user has opened another,
    // it changes nothing of the card shown.
    const shown = () => cardRef.current?.program_id === current.program_id;
    try {
      if (stored) await updateOrganizationProgram(current.program_id, programChanges(current));
      else await addOrganizationProgram({ ...current, artifacts: programChanges(current).artifacts });
      if (shown()) {
        setSavedId(current.program_id);
        setInfo('Сохранено успешно.');
      }
      running.current = false;
      await readList();
    } catch (err) {
      if (shown()) {
        // A programme whose insert went through stands: later saves update it.
        if (err?.stored) setSavedId(current.program_id);
        setError(errorText(err));
      }
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  const applyResult = async (stage, answer, segments) => {
    const next = appliedProgram(cardRef.current, stage, answer, segments);
    setCard(next);
    await new Promise((r) => setTimeout(r, 50));
    await save(next);
  };

  const edit = (patch) => setCard((c) => ({ ...c, ...patch }));

  if (!editorOpen || card === null) {
    return (
      <div className="safe-environment">
        <section className="card workspace-panel">
          <h2>Безопасная среда</h2>
          <p className="subtitle">Разработка, экспертиза и отчётность по комплексным профилактическим программам образовательных организаций.</p>
        </section>
        {/* Nothing is opened or created before the journal has answered. */}
        <RecordGate of={list}>
          <section className="card workspace-panel">
            <div className="planning-list-head">
              <h3>Журнал программ</h3>
              <button type="button" className="primary" onClick={() => open(newProgramForm(newOrganizationProgramId()), null)}>
                Новая программа
              </button>
            </div>
            {busy && programs.length === 0 ? <p className="muted">Загрузка…</p> : null}
            {!busy && programs.length === 0 ? <p className="muted">Пока нет сохранённых программ — нажмите «Новая программа».</p> : null}
            <ul className="case-rows">
              {programs.map((p) => (
                <li key={p.program_id}>
                  <button type="button" className="program-row" onClick={() => open(programCard(p), p.program_id)}>
                    <strong>{String(p.title ?? '') === '' ? '(Без названия)' : p.title}</strong>
                    <small className="muted">{p.program_year}</small>
                    {p.plan_text || p.report_text ? (
                      <small className="muted">
                        {p.plan_text ? 'План ✓ ' : ''}
                        {p.report_text ? 'Отчёт ✓' : ''}
                      </small>
                    ) : null}
                  </button>
                </li>
              ))}
            </ul>
            <ErrorLine message={error} />
          </section>
        </RecordGate>
      </div>
    );
  }

  return (
    <section className="card workspace-panel safe-environment">
      <div className="planning-editor-head">
        <h2>{cardSaved ? 'Программа безопасности' : 'Новая программа'}</h2>
        <div className="planning-editor-actions">
          <button type="button" className="secondary" onClick={backToList}>
            ← К списку
          </button>
          <button type="button" className="primary" disabled={busy} onClick={() => save()}>
            {busy ? '…' : 'Сохранить карту'}
          </button>
        </div>
      </div>
      <ErrorLine message={info} className="ok" />
      <ErrorLine message={error} />
      <div className="planning-row two-one">
        <label className="field">
          <span>Название программы *</span>
          <input
            type="text"
            value={card.title}
            placeholder="Профилактика буллинга и безопасная среда, 2025–2026"
            onChange={(e) => edit({ title: e.target.value })}
          />
        </label>
        <label className="field">
          <span>Период / Учебный год</span>
          <input type="text" value={card.program_year} onChange={(e) => edit({ program_year: e.target.value })} />
        </label>
      </div>
      <AiSectionPanel
        terminalUserId={terminalUserId}
        category="safety"
        documentContext={programContext(card)}
        cardSaved={cardSaved}
        onApplyResult={applyResult}
        showPlanButton
        planButtonLabel="Создать план (ИИ)"
        showReportButton
        reportButtonLabel="Создать отчет (ИИ)"
        showExpertiseButton
        expertiseButtonLabel="Провести экспертизу документа (ИИ)"
        expertProtocolId="program_audit"
        customExpertisePrompt={EXPERTISE_PROMPT}
      />
      <h3>Мероприятия по уровням профилактики</h3>
      <p className="muted tiny">Планирование конкретных профилактических мероприятий в рамках программы.</p>
      {SAFE_ENVIRONMENT_CATALOG.map((cat) => (
        <ProgramCategory key={cat.id} category={cat} card={card} setCard={setCard} busy={busy} />
      ))}
      <div className="planning-row">
        <label className="field">
          <span>Результаты экспертизы и методические рекомендации</span>
          <textarea
            rows={10}
            value={card.notes}
            placeholder="Здесь появятся рекомендации ИИ-экспертизы или внесите их вручную..."
            onChange={(e) => edit({ notes: e.target.value })}
          />
        </label>
        <label className="field">
          <span>Содержание плана программы (Текст)</span>
          <textarea
            rows={10}
            value={card.plan_text}
            placeholder="Здесь появится сгенерированный план..."
            onChange={(e) => edit({ plan_text: e.target.value })}
          />
        </label>
      </div>
      <label className="field">
        <span>Отчёт о реализации программы (Текст)</span>
        <textarea rows={10} value={card.report_text} placeholder="Здесь появится итоговый отчет..." onChange={(e) => edit({ report_text: e.target.value })} />
      </label>
    </section>
  );
}

function ProgramCategory({ category, card, setCard, busy }) {
  const actions = actionsOf(card, category.id);
  const add = (name) => setCard((c) => ({ ...c, actions: [...c.actions, newAction(category.id, name)] }));
  const set = (id, field) => (e) => setCard((c) => changeAction(c, id, field, e.target.value));
  return (
    <div className="program-category">
      <h4>{category.title}</h4>
      <div className="program-category-tools">
        <select
          value=""
          disabled={busy}
          aria-label={`${category.title}: быстрый выбор`}
          onChange={(e) => {
            if (e.target.value !== '') add(e.target.value);
          }}
        >
          <option value="">-- Быстрый выбор действия --</option>
          {category.actions.map((a) => (
            <option key={a} value={a}>
              {a}
            </option>
          ))}
        </select>
        <button type="button" className="secondary" disabled={busy} onClick={() => add('')}>
          ＋ Своё действие
        </button>
      </div>
      {actions.length === 0 ? (
        <p className="muted tiny">Мероприятия не запланированы.</p>
      ) : (
        <table className="program-actions">
          <thead>
            <tr>
              <th>Профилактическое действие / Метод *</th>
              <th>План (дата)</th>
              <th>Факт (дата)</th>
              <th>Исполнитель</th>
              <th>Пояснения ожидаемых/достигнутых результатов</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {actions.map((a) => (
              <tr key={a.id}>
                <td>
                  <input type="text" value={a.actionName ?? ''} placeholder="Метод или мера" disabled={busy} onChange={set(a.id, 'actionName')} />
                </td>
                <td>
                  <input type="date" value={a.plannedDate ?? ''} disabled={busy} onChange={set(a.id, 'plannedDate')} />
                </td>
                <td>
                  <input type="date" value={a.actualDate ?? ''} disabled={busy} onChange={set(a.id, 'actualDate')} />
                </td>
                <td>
                  <input type="text" value={a.executor ?? ''} placeholder="Исполнитель" disabled={busy} onChange={set(a.id, 'executor')} />
                </td>
                <td>
                  <input type="text" value={a.notes ?? ''} placeholder="Текстовое пояснение" disabled={busy} onChange={set(a.id, 'notes')} />
                </td>
                <td>
                  <button type="button" className="btn-ghost" aria-label="✕" disabled={busy} onClick={() => setCard((c) => removeAction(c, a.id))}>
                    ✕
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
