// The workload journals of a school specialist: the month's work entries
// under the tabs of the journals 4А–4Ж, the entry editor and the export of
// the selected journal to its Word form. Russian in both editions.
import React, { useId, useMemo, useRef, useState } from 'react';
import { useWordExport } from '../../common/word/useWordExport.jsx';
import { DateInput, ErrorLine, SelectField, TextField, useBusyAction } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { TabPanel, Tabs } from '../../common/Tabs.jsx';
import { useCommandList } from '../../common/useCommand.jsx';
import { addWorkEntry, deleteWorkEntry, listWorkEntries, updateWorkEntry, workEntriesKey } from '../../common/workload/api.js';
import { CANCELLED, exportJournalDocx } from './journalExport.js';
import { currentMonthRange, WORKLOAD_TABS } from './journals.js';
import { formActivityKinds, officialForm } from '../../common/workload/officialForms.js';
import {
  activityLabel,
  CONTINGENT_LABELS,
  draftOf,
  editorActivityKinds,
  newWorkEntry,
  newWorkEntryId,
  sumWorkMinutes,
  VISIT_KIND_LABELS,
  withKind,
} from '../../common/workload/workEntries.js';

const EXPORT_HINT =
  'Экспорт собирает Word-таблицу по бланку выбранного журнала. Лишние графы бланка склеиваются в четыре колонки — как в остальных документах Kovrel.';

function EntryEditor({ tab, draft, editingId, saved, onChange, onSave, onDelete, onClose }) {
  const [save, saving] = useBusyAction(onSave);
  const [remove, removing] = useBusyAction(onDelete);
  const set = (field) => (value) => onChange({ ...draft, [field]: value });
  const kinds = editorActivityKinds(tab).map((k) => [k, activityLabel(k)]);
  return (
    <section className="card workload-editor">
      <div className="workload-editor-head">
        <h3>{editingId ? 'Редактирование записи' : 'Новая запись'}</h3>
        <div className="workload-actions">
          {editingId ? (
            <button type="button" className="btn-ghost danger-link" disabled={removing} onClick={() => remove()}>
              Удалить
            </button>
          ) : null}
          <button type="button" className="btn-ghost" onClick={onClose}>
            Закрыть
          </button>
        </div>
      </div>
      <form
        className="workload-form"
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <label className="field">
          <span>Дата</span>
          <DateInput required value={draft.work_date} onChange={(e) => set('work_date')(e.target.value)} />
        </label>
        <label className="field">
          <span>Минуты</span>
          <input
            type="number"
            min={1}
            step={1}
            required
            value={draft.minutes_actual === 0 ? '' : draft.minutes_actual}
            onChange={(e) => set('minutes_actual')(Math.max(0, Math.floor(Number(e.target.value) || 0)))}
          />
        </label>
        <SelectField label="Вид работы" value={draft.activity_kind} options={kinds} onChange={(k) => onChange(withKind(draft, k))} />
        <TextField label="Название / тема" value={draft.title} placeholder="Кратко: повод, тема занятия…" onChange={set('title')} />
        <TextField label="С кем / ФИО / участники" value={draft.subject_label} onChange={set('subject_label')} />
        <TextField label="Примечание / динамика" value={draft.notes} onChange={set('notes')} />
        <details className="workload-more wide">
          <summary>Дополнительно для бланка журнала</summary>
          <div className="workload-form">
            <label className="field">
              <span>Время начала</span>
              <input type="time" value={draft.time_start} onChange={(e) => set('time_start')(e.target.value)} />
            </label>
            <label className="field">
              <span>Время окончания</span>
              <input type="time" value={draft.time_end} onChange={(e) => set('time_end')(e.target.value)} />
            </label>
            <TextField label="От кого запрос" value={draft.referrer} onChange={set('referrer')} />
            <TextField label="Код / аноним" value={draft.anonymous_code} onChange={set('anonymous_code')} />
            <SelectField label="Первичная / повторная" value={draft.visit_kind} options={VISIT_KIND_LABELS} onChange={set('visit_kind')} />
            <SelectField label="Контингент" value={draft.audience_contingent} options={CONTINGENT_LABELS} onChange={set('audience_contingent')} />
            <TextField label="Аудитория / возраст" value={draft.audience_note} placeholder="9 класс, педагоги…" onChange={set('audience_note')} />
            <TextField label="Форма мероприятия" value={draft.event_form} onChange={set('event_form')} />
            <TextField label="Характер диагностики" value={draft.diagnostic_kind} onChange={set('diagnostic_kind')} />
          </div>
        </details>
        <div className="wide workload-actions">
          {saved ? <span className="ok">{saved}</span> : null}
          <button type="submit" disabled={saving}>
            Сохранить
          </button>
        </div>
      </form>
    </section>
  );
}

export default function SchoolWorkload({ orgName, specialistName }) {
  const month = useMemo(() => currentMonthRange(), []);
  const [tab, setTab] = useState('all');
  const tabsId = useId();
  const [draft, setDraft] = useState(null);
  const [editingId, setEditingId] = useState(null);
  // The entry the editor shows now, for a save that answers after the user
  // went on to another one.
  const shownId = useRef(null);
  shownId.current = draft?.entry_id ?? null;
  const [saved, setSaved] = useState('');
  const [error, setError] = useState('');
  const [exportMsg, setExportMsg] = useState('');
  const word = useWordExport();
  // The month's entries of the journal under the selected tab.
  const list = useCommandList(workEntriesKey(tab, month), () =>
    listWorkEntries({ activityKinds: formActivityKinds(tab), fromDate: month.from, toDate: month.to }),
  );
  // Only the selected tab's own answered entries are shown, and only they are
  // exported: during the read of another tab the list holds nothing of the
  // tab left behind.
  const entries = list.items;
  const loading = list.isLoading;
  const exportable = list.isFresh && entries.length > 0;

  const journal = tab === 'all' ? null : officialForm(tab);
  const clearMessages = () => {
    setSaved('');
    setError('');
  };

  const selectTab = (id) => {
    setTab(id);
    setDraft(null);
    setEditingId(null);
    clearMessages();
  };

  const openNew = () => {
    setDraft({ ...newWorkEntry(tab), entry_id: newWorkEntryId() });
    setEditingId(null);
    clearMessages();
  };

  const openEntry = (entry) => {
    setDraft(draftOf(entry));
    setEditingId(entry.entry_id);
    clearMessages();
  };

  const save = async () => {
    clearMessages();
    if (String(draft.work_date ?? '').trim() === '') return setError('Укажите дату.');
    if (!(Number(draft.minutes_actual) > 0)) return setError('Минуты должны быть больше нуля.');
    try {
      if (editingId) await updateWorkEntry(editingId, draft);
      else await addWorkEntry(draft);
    } catch (e) {
      setError(errorText(e));
      return undefined;
    }
    // A new entry stored binds the editor to it while the editor still shows
    // it; bound to another entry, the next save would write that one over it.
    if (shownId.current === draft.entry_id) {
      setEditingId(draft.entry_id);
      setSaved('Запись сохранена.');
    }
    return list.reload();
  };

  const remove = async () => {
    if (!(await window.confirm('Удалить запись из журнала нагрузки?'))) return;
    try {
      await deleteWorkEntry(editingId);
    } catch (e) {
      setError(errorText(e));
      return;
    }
    setDraft(null);
    setEditingId(null);
    await list.reload();
  };

  const exportJournal = async () => {
    if (!journal) {
      setError('Выберите вкладку журнала 4А–Ж для экспорта бланка.');
      return;
    }
    if (!exportable) return;
    setExportMsg('');
    setError('');
    const path = await word.run(() =>
      exportJournalDocx({ formId: journal.id, entries, periodLabel: month.label, orgName, specialistName }).catch((e) => {
        if (errorText(e) === CANCELLED) return null;
        throw e;
      }),
    );
    if (path) setExportMsg(`Файл сохранён: ${path}`);
  };

  return (
    <div className="workspace-panel-stack workload">
      <section className="card">
        <h2>Нагрузка и журналы</h2>
        <p className="muted">
          Здесь фиксируется время работы для циклограммы, хронометража и журналов 4А–Ж. Это отдельный контур от кейсов и профилактической аналитики: одна запись
          может попасть в отчёт завучу даже без открытого кейса.
        </p>
        <p className="muted">
          Вкладки 4А–Ж — это те же журналы из методички, только как фильтры списка. Записи можно добавлять вручную или (позже) подтягивать из консультаций и
          групповых планов.
        </p>
      </section>
      <section className="card workload-toolbar">
        <Tabs
          id={tabsId}
          className="workload-tabs"
          label="Журналы учёта"
          items={WORKLOAD_TABS.map(([id, label]) => ({ id, label }))}
          selected={tab}
          onSelect={selectTab}
          tabClassName={(_, active) => (active ? 'workload-tab active' : 'workload-tab')}
        />
        <p className="workload-summary">
          {month.label}
          {list.answered ? ` · ${entries.length} записей · ${sumWorkMinutes(entries)} мин` : null}
        </p>
        <div className="workload-actions">
          <button type="button" className="secondary" disabled={!list.answered} onClick={openNew}>
            + Запись
          </button>
          <button type="button" className="primary" title={EXPORT_HINT} disabled={!journal || !exportable || word.busy} onClick={exportJournal}>
            {word.busy ? 'Экспорт…' : 'Экспорт DOCX'}
          </button>
        </div>
        {tab === 'journal_4b_consultation' ? (
          <p className="muted tiny">
            Полный протокол консультации (DAP) остаётся во вкладке «Консультации». Здесь — строка нагрузки для журнала 4Б: время, код, повод, динамика.
          </p>
        ) : null}
        {exportMsg ? <p className="ok">{exportMsg}</p> : null}
        <ErrorLine message={error || list.error || word.error} />
      </section>
      <TabPanel as="section" tabsId={tabsId} selected={tab} className="card workload-journal">
        <h3>{journal ? `Журнал: форма ${journal.number}` : 'Все виды работ за месяц'}</h3>
        {loading && entries.length === 0 ? <p className="muted">Загрузка…</p> : null}
        {!loading && list.answered && entries.length === 0 ? <p className="muted">За выбранный период записей нет — нажмите «+ Запись».</p> : null}
        {entries.length > 0 ? (
          <ul className="workload-entries">
            {entries.map((e) => (
              <li key={e.entry_id}>
                <button type="button" className={e.entry_id === editingId ? 'workload-entry active' : 'workload-entry'} onClick={() => openEntry(e)}>
                  <strong>{e.title || e.subject_label || 'Без названия'}</strong>
                  <span className="muted">
                    {e.work_date} · {e.minutes_actual} мин
                  </span>
                  <span className="muted">{activityLabel(e.activity_kind)}</span>
                  {e.subject_label && e.title ? <span>{e.subject_label}</span> : null}
                  {e.notes ? <span className="muted">{e.notes}</span> : null}
                </button>
              </li>
            ))}
          </ul>
        ) : null}
      </TabPanel>
      {draft ? (
        <EntryEditor
          tab={tab}
          draft={draft}
          editingId={editingId}
          saved={saved}
          onChange={setDraft}
          onSave={save}
          onDelete={remove}
          onClose={() => {
            setDraft(null);
            setEditingId(null);
          }}
        />
      ) : null}
    </div>
  );
}
