// The journal of group-session plans and the editor of one plan: passport,
// plan rows, report, and the AI panel on each tab.
import React, { useId, useMemo, useRef, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import ListSortControl from '../../common/ListSortControl.jsx';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { listSortOptions, sortGroupSessions } from '../../common/cases/model/listSort.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import PlanRowsEditor from '../planrows/PlanRowsEditor.jsx';
import { emptyPlanTable, groupPlanHeaders } from '../planrows/planTable.js';
import { useJournal } from '../prevention/useJournal.js';
import WorkTypePicker from '../prevention/WorkTypePicker.jsx';
import { serializeWorkTypes } from '../prevention/workTypes.js';
import { addGroupSession, listGroupSessions, newGroupSessionId, updateGroupSession } from './api.js';
import {
  appliedAnswer,
  appliedMessage,
  formContext,
  groupSessionForm,
  newGroupSessionForm,
  parseGroupSessionArtifacts,
  planTableOf,
  saveProblem,
  savedForm,
  sessionValues,
  withTableChange,
} from './groupSession.js';
import '../planning.css';

export default function GroupWorkScreen({ terminalUserId, cfg }) {
  const commercial = isCommercial(cfg);
  const headers = useMemo(() => groupPlanHeaders(), []);
  const [order, setOrder] = useState('created_desc');
  const [editorOpen, setEditorOpen] = useState(false);
  const [tab, setTab] = useState('plan');
  const tabsId = useId();
  const [form, setForm] = useState(() => newGroupSessionForm());
  const [artifacts, setArtifacts] = useState({});
  const [table, setTable] = useState(() => emptyPlanTable(headers));
  const [savedId, setSavedId] = useState(null);
  const { items: sessions, busy, setBusy, error, setError, reload: readList } = useJournal(listGroupSessions);
  const [info, setInfo] = useState(null);
  const running = useRef(false);
  const cardSaved = savedId !== null && savedId === form.session_id;

  const openNew = () => {
    setForm({ ...newGroupSessionForm(), session_id: newGroupSessionId() });
    setArtifacts({});
    setTable(emptyPlanTable(headers));
    setSavedId(null);
    setError(null);
    setInfo(null);
    setEditorOpen(true);
  };

  const openRecord = (record) => {
    setForm(groupSessionForm(record));
    setArtifacts(parseGroupSessionArtifacts(record.artifacts_json));
    setTable(planTableOf(record, headers));
    setSavedId(record.session_id);
    setError(null);
    setInfo(null);
    setEditorOpen(true);
  };

  const backToList = () => {
    setEditorOpen(false);
    setError(null);
    setInfo(null);
  };

  const change = (patch) => setForm((f) => ({ ...f, ...patch }));

  const changeTable = (next) => {
    setTable(next);
    const r = withTableChange(form, artifacts, next);
    setArtifacts(r.artifacts);
    setForm(r.form);
  };

  const save = async () => {
    if (running.current) return;
    const problem = saveProblem(form);
    if (problem) {
      setError(problem);
      return;
    }
    running.current = true;
    setBusy(true);
    setError(null);
    setInfo(null);
    const values = sessionValues(form, artifacts, table, newGroupSessionId);
    try {
      if (cardSaved) {
        const { session_id: id, artifacts: a, ...rest } = values;
        await updateGroupSession(id, { ...rest, artifacts: a });
      } else {
        await addGroupSession(values);
      }
      setForm((f) => savedForm(f, values));
      setArtifacts(values.artifacts);
      setSavedId(values.session_id);
      setInfo(uiText('План сохранён.', 'Plan saved.'));
      running.current = false;
      await readList();
    } catch (err) {
      // A session whose insert went through stands: later saves update it.
      if (err?.stored) {
        setForm((f) => ({ ...f, session_id: values.session_id }));
        setSavedId(values.session_id);
      }
      setError(errorText(err));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const applyResult = async (stage, text, segments) => {
    if (!cardSaved) throw new Error(uiText('Сначала сохраните план.', 'Save the plan first.'));
    const applied = appliedAnswer(form, stage, text, segments, headers);
    let next = applied.form;
    if (applied.table) {
      setTable(applied.table);
      const r = withTableChange(next, artifacts, applied.table);
      setArtifacts(r.artifacts);
      next = r.form;
    }
    setForm(next);
    await updateGroupSession(savedId, stage === 'plan' ? { plan_text: text } : { report_text: text });
    setInfo(appliedMessage(stage));
    await readList();
  };

  const onEnter = (e) => {
    if (e.key === 'Enter' && e.target.tagName === 'INPUT' && e.target.closest('.gw-passport')) {
      e.preventDefault();
      save();
    }
  };

  const context = formContext(form);
  const panel = (stage) => (
    <AiSectionPanel
      key={stage}
      headingLevel={3}
      terminalUserId={terminalUserId}
      category="group"
      documentContext={context}
      cardSaved={cardSaved}
      onApplyResult={applyResult}
      {...(stage === 'plan'
        ? {
            showReportButton: false,
            planButtonLabel: uiText('Сгенерировать план занятия', 'Generate session plan'),
            showExpertiseButton: true,
            expertiseButtonLabel: uiText('Экспертиза плана занятия', 'Session plan assessment'),
            expertProtocolId: 'audit',
            customExpertisePrompt: uiText(
              'Проведи методический аудит плана группового занятия: цели, соответствие целевой аудитории, используемые техники, риски и рекомендации по улучшению.',
              'Conduct a methodological audit of the group session plan: goals, alignment with target audience, techniques used, risks, and recommendations for improvement.',
            ),
          }
        : { showPlanButton: false, reportButtonLabel: uiText('Сгенерировать отчёт', 'Generate report') })}
    />
  );

  if (!editorOpen) {
    return (
      <section className="card workspace-panel group-work">
        <h2>{uiText('Групповая работа', 'Group work')}</h2>
        <p className="subtitle">
          {uiText(
            'Журнал планов групповых занятий и циклов: у каждого плана — таблица строк (мероприятия, этапы, сроки), заполняемая вручную или из текста ИИ, затем сохранение и выгрузка в Word.',
            'A journal of plans for group sessions and cycles: each plan has a table of rows (activities, stages, terms) filled by hand or from AI-generated text, then saved and exported to Word.',
          )}
        </p>
        {busy && sessions.length === 0 ? <p className="muted">{uiText('Загрузка…', 'Loading…')}</p> : null}
        {!busy && sessions.length === 0 ? (
          <>
            <p className="muted">
              {uiText(
                'Пока нет планов. Создайте первый — укажите название и заполните таблицу строк.',
                'No plans yet. Create the first one — specify a name and fill out the row table.',
              )}
            </p>
            <button type="button" className="primary" onClick={openNew}>
              {uiText('Создать план', 'Create plan')}
            </button>
          </>
        ) : null}
        {sessions.length > 0 ? (
          <>
            <div className="planning-list-head">
              <h3>{uiText('В журнале планов', 'In plan journal')}</h3>
              <button type="button" className="primary" onClick={openNew}>
                {uiText('Создать план', 'Create plan')}
              </button>
            </div>
            <ListSortControl options={listSortOptions()} value={order} onChange={setOrder} />
            <ul className="case-rows">
              {sortGroupSessions(sessions, order).map((s) => (
                <li key={s.session_id}>
                  <button type="button" className="case-row" onClick={() => openRecord(s)}>
                    {String(s.title ?? '').trim() === '' ? uiText('Без названия', 'Untitled') : s.title}
                  </button>
                </li>
              ))}
            </ul>
          </>
        ) : null}
        <ErrorLine message={error} />
      </section>
    );
  }

  return (
    <section className="card workspace-panel group-work" onKeyDown={onEnter}>
      <div className="planning-editor-head">
        <h2>{cardSaved ? uiText('План групповой работы', 'Group Work Plan') : uiText('Новый план', 'New Plan')}</h2>
        <div className="planning-editor-actions">
          <button type="button" className="secondary" onClick={backToList}>
            {uiText('← К списку', '← Back to list')}
          </button>
          <button type="button" className="primary" disabled={busy} onClick={save}>
            {busy ? '…' : cardSaved ? uiText('Сохранить изменения', 'Save changes') : uiText('Сохранить', 'Save')}
          </button>
        </div>
      </div>
      <ErrorLine message={info} className="ok" />
      <Tabs
        id={tabsId}
        className="planning-tabs"
        label={uiText('Вкладки плана', 'Plan tabs')}
        items={[
          { id: 'plan', label: uiText('Вкладка 1: План занятия', 'Tab 1: Session Plan') },
          { id: 'report', label: uiText('Вкладка 2: Отчёт по занятию', 'Tab 2: Session Report'), disabled: !cardSaved },
        ]}
        selected={tab}
        onSelect={setTab}
        tabClassName={(_, active) => (active ? 'primary' : 'secondary')}
      />
      <TabPanel tabsId={tabsId} selected={tab}>
        {tab === 'plan' ? (
          <>
            {panel('plan')}
            <div className="planning-block gw-passport">
              <h3>{uiText('Паспорт', 'Passport')}</h3>
              <label className="field">
                <span>{uiText('Название плана', 'Plan title')}</span>
                <input
                  type="text"
                  value={form.title}
                  placeholder={
                    commercial
                      ? uiText('Например: Группа поддержки, весна', 'e.g. Support group, Spring')
                      : uiText('Например: Профилактика тревожности, 7А', 'e.g. Anxiety prevention, 7A')
                  }
                  onChange={(e) => change({ title: e.target.value })}
                />
              </label>
              <div className="planning-row">
                <label className="field">
                  <span>{uiText('Дата начала (ориентир)', 'Start date (estimate)')}</span>
                  <input type="date" value={form.session_date} onChange={(e) => change({ session_date: e.target.value })} />
                </label>
                <label className="field">
                  <span>{uiText('Длительность (мин)', 'Duration (min)')}</span>
                  <input
                    type="number"
                    min={1}
                    value={form.duration_minutes}
                    onChange={(e) => change({ duration_minutes: Number.parseInt(e.target.value, 10) || 0 })}
                  />
                </label>
              </div>
              {!commercial ? (
                <WorkTypePicker
                  value={form.workTypes}
                  disabled={busy}
                  onChange={(workTypes) => change({ workTypes, prevention_work_types_json: serializeWorkTypes(workTypes) })}
                />
              ) : null}
              <label className="field">
                <span>{uiText('Тема / фокус', 'Theme / Focus')}</span>
                <input
                  type="text"
                  value={form.theme}
                  placeholder={uiText('Кратко: цель занятия', 'Briefly: session goal')}
                  onChange={(e) => change({ theme: e.target.value })}
                />
              </label>
            </div>
            <div className="planning-block">
              <h3>{uiText('План', 'Plan')}</h3>
              <PlanRowsEditor table={table} onChange={changeTable} disabled={busy} />
            </div>
          </>
        ) : (
          <>
            {panel('report')}
            <div className="planning-block">
              <h3>{uiText('Отчёт', 'Report')}</h3>
              <p className="muted tiny">
                {uiText(
                  'Характеристика группы, заметки и результаты. Поля заполняются автоматически при генерации отчета.',
                  'Group description, notes, and results. Fields are populated automatically during report generation.',
                )}
              </p>
              <div className="planning-row">
                <label className="field">
                  <span>{uiText('Характеристика группы и заметки', 'Group description and notes')}</span>
                  <textarea
                    rows={8}
                    value={form.notes}
                    placeholder={uiText('Например: Группа была активна, но двое участников...', 'e.g. The group was active, but two participants...')}
                    onChange={(e) => change({ notes: e.target.value })}
                  />
                </label>
                <label className="field">
                  <span>{uiText('Итоги и решения (результат)', 'Outcomes and resolutions (results)')}</span>
                  <textarea
                    rows={8}
                    value={form.report_text}
                    placeholder={uiText(
                      'Например: Цель достигнута, рекомендована повторная встреча...',
                      'e.g. Goal achieved, follow-up session recommended...',
                    )}
                    onChange={(e) => change({ report_text: e.target.value })}
                  />
                </label>
              </div>
            </div>
          </>
        )}
      </TabPanel>
      <ErrorLine message={error} className="ai-error" />
    </section>
  );
}
