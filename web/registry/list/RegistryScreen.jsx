// The "Реестр" section: the set-up wizard while the registry is off; the
// backup panel, the spreadsheet exchange and the list of people; the card
// editor (RegistryEditor) with name suggestions and the full deletion.
import React, { useCallback, useMemo, useReducer, useRef } from 'react';
import { offerDownload } from '../../common/download.js';
import { ErrorLine, onFirstClick, useBusyAction } from '../../common/fields.jsx';
import { editionProfile, uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';
import ListSortControl from '../../common/ListSortControl.jsx';
import { useCommandList } from '../../common/useCommand.jsx';
import { createRegistrySubject, deleteCase, listRegistrySubjects, loadRegistryProfile, updateRegistrySubject } from '../../common/cases/caseRecords.js';
import { listSortOptions, sortRegistrySubjects } from '../../common/cases/model/listSort.js';
import { normalizeGender, searchRegistryByName } from '../../common/cases/model/registry.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import { namesakeDetails } from '../../common/cases/pickers/registryPicker.js';
import { buildRegistryCsv, registryCsvFileName } from '../csv/registryCsv.js';
import { importedBirthDate } from '../csv/birthDates.js';
import { runRegistryImport } from '../csv/registryImport.js';
import RegistryVaultPanel from '../vault/RegistryVaultPanel.jsx';
import RegistryWizard from '../wizard/RegistryWizard.jsx';
import { clearRegistryWizardDismissed, isRegistryWizardDismissed, markRegistryWizardDismissed } from '../wizard/wizardModel.js';
import RegistryEditor from './RegistryEditor.jsx';
import RegistryRows, { rowName } from './RegistryRows.jsx';
import { enableRegistry } from './registryList.js';
import { initialRegistryScreen, registryScreenReducer, shownError } from './registryScreenModel.js';
import '../registry.css';
import { registrySubjectsKey } from '../api.js';

function downloadRegistryCsv(subjects, fileName) {
  offerDownload(new Blob([`\uFEFF${buildRegistryCsv(subjects)}`], { type: 'text/csv;charset=utf-8' }), fileName);
}

export default function RegistryScreen({ cfg, onSubjectSelect, onRegistryEnabled }) {
  const enabled = cfg?.registry_enabled === true;
  const commercial = isCommercial(cfg);
  const locale = editionProfile().locale_default;
  const [state, dispatch] = useReducer(registryScreenReducer, undefined, () => initialRegistryScreen(isRegistryWizardDismissed()));
  const { notice, skippedLines, dateLines, editorOpen, profile, editingId, order, importing } = state;
  const fileInput = useRef(null);
  const latest = useRef(state);
  latest.current = state;

  // Every read of the list clears the list's error and notice lines.
  const list = useCommandList(
    registrySubjectsKey(),
    () => {
      dispatch({ type: 'listRead' });
      return listRegistrySubjects();
    },
    { enabled, idOf: (s) => s.case_id },
  );
  const subjects = list.items;
  const loading = list.isLoading;
  const load = list.reload;
  const error = shownError(state, list.error);
  const importError = state.errorFrom === 'csv';
  const fail = (err) => dispatch({ type: 'failed', error: errorText(err) });

  // Enable, save and delete run one at a time; the guard is taken before the first await.
  const [guarded, busy] = useBusyAction((work) => work());

  const sorted = useMemo(() => sortRegistrySubjects(subjects, order), [subjects, order]);
  // Namesakes show their class (school-type) and age beside the name.
  const namesakes = useMemo(
    () => namesakeDetails(subjects, { idOf: (s) => s.case_id, nameOf: rowName, profileOf: (s) => s.profile, showGradeClass: !commercial }),
    [subjects, commercial],
  );
  const suggestions = useMemo(
    () => (editorOpen ? searchRegistryByName(subjects, profile.full_name, editingId) : []),
    [editorOpen, subjects, profile.full_name, editingId],
  );

  // The list holds the profiles without their notes: the card is read whole.
  async function openEntry(s) {
    let full;
    try {
      full = (await loadRegistryProfile(s.case_id)) ?? s.profile;
    } catch (e) {
      fail(e);
      return;
    }
    onSubjectSelect?.(s.case_id);
    dispatch({ type: 'openEntry', id: s.case_id, profile: { ...full, gender: normalizeGender(full.gender, locale) } });
  }
  // The rows' click handler stays the same function, so memoised rows keep.
  const byId = useRef(new Map());
  byId.current = useMemo(() => new Map(subjects.map((s) => [s.case_id, s])), [subjects]);
  const openRef = useRef(openEntry);
  openRef.current = openEntry;
  const openRow = useCallback((id) => {
    const s = byId.current.get(id);
    if (s) openRef.current(s);
  }, []);

  const save = (e) => {
    e.preventDefault();
    guarded(async () => {
      dispatch({ type: 'saveStart' });
      const p = { ...profile, gender: normalizeGender(profile.gender, locale), birth_date: importedBirthDate(profile.birth_date) };
      // The answer is of the card saved: once another is open, the person
      // chosen and the lines are that card's.
      const opened = state.opened;
      const stillOpen = () => latest.current.opened === opened;
      try {
        if (editingId) {
          await updateRegistrySubject(editingId, p);
          if (stillOpen()) onSubjectSelect?.(editingId);
          dispatch({ type: 'saved', opened, id: editingId, notice: uiText('Запись реестра обновлена.', 'Registry entry updated.') });
        } else {
          const id = await createRegistrySubject(p, commercial);
          if (stillOpen()) onSubjectSelect?.(id);
          dispatch({ type: 'saved', opened, id, notice: uiText('Человек добавлен в реестр.', 'Person added to registry.') });
        }
      } catch (err) {
        if (stillOpen()) fail(err);
        return;
      }
      await load();
    });
  };

  const remove = () =>
    guarded(async () => {
      dispatch({ type: 'clearError' });
      try {
        await deleteCase(editingId);
      } catch (err) {
        fail(err);
        return;
      }
      onSubjectSelect?.(null);
      dispatch({ type: 'deleted' });
      await load();
    });

  const switchOn = () =>
    guarded(async () => {
      dispatch({ type: 'wizardStart' });
      try {
        onRegistryEnabled?.(await enableRegistry(cfg));
      } catch (err) {
        dispatch({ type: 'wizardFailed', error: errorText(err) });
      }
    });

  // The file holds every field, the notes included, in the list's loaded
  // order. One export at a time: a double click writes one file.
  const [exportCsv, exporting] = useBusyAction(async () => {
    dispatch({ type: 'exportStart' });
    try {
      const full = await listRegistrySubjects({ withNotes: true });
      downloadRegistryCsv(full, registryCsvFileName());
      dispatch({
        type: 'result',
        notice: uiText(`Экспортировано записей: ${full.length}. Файл откроется в Excel.`, `Exported records: ${full.length}. File will open in Excel.`),
      });
    } catch (err) {
      fail(err);
    }
  });

  async function importCsv(e) {
    const input = e.target;
    const file = input.files?.[0];
    if (!file || importing) return;
    dispatch({ type: 'importStart' });
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const action = await runRegistryImport({ bytes, commercial, reload: load, uiText });
      dispatch(action);
      if (action.reloadAfter) await load();
    } catch (err) {
      dispatch({ type: 'failed', error: errorText(err), from: 'csv' });
    } finally {
      dispatch({ type: 'importEnd' });
      input.value = '';
    }
  }

  const showPlaque = !enabled && cfg?.enabled_modules?.reception_journal !== false;
  if (!enabled) {
    if (!showPlaque) return null;
    return (
      <section className="card workspace-panel registry-screen">
        <RegistryWizard
          commercial={commercial}
          busy={busy}
          error={state.wizardError}
          introOnly={state.introOnly}
          onCreate={switchOn}
          onDismiss={() => {
            markRegistryWizardDismissed();
            dispatch({ type: 'introOnly', value: true });
          }}
          onStartSetup={() => {
            clearRegistryWizardDismissed();
            dispatch({ type: 'introOnly', value: false });
          }}
        />
      </section>
    );
  }

  if (editorOpen) {
    return (
      <RegistryEditor
        state={state}
        error={error}
        suggestions={suggestions}
        commercial={commercial}
        locale={locale}
        busy={busy}
        dispatch={dispatch}
        onSave={save}
        onOpenEntry={openEntry}
        onRemove={remove}
      />
    );
  }

  return (
    <div className="workspace-panel-stack registry-screen">
      <RegistryVaultPanel cfg={cfg} onConfigChange={onRegistryEnabled} onReloadSubjects={load} />
      <section className="card workspace-panel">
        <div className="registry-head">
          <h2>{uiText('Реестр', 'Registry')}</h2>
          <div className="registry-toolbar">
            <button type="button" className="secondary" disabled={subjects.length === 0 || exporting} onClick={onFirstClick(() => exportCsv())}>
              {uiText('Экспорт в Excel', 'Export to Excel')}
            </button>
            <button type="button" className="secondary" disabled={importing} onClick={() => fileInput.current?.click()}>
              {importing ? uiText('Импорт…', 'Importing…') : uiText('Импорт из Excel', 'Import from Excel')}
            </button>
            <input ref={fileInput} type="file" hidden accept=".csv,.txt,text/csv" data-testid="registry-csv-input" onChange={importCsv} />
            <button type="button" className="primary" onClick={() => dispatch({ type: 'openNew' })}>
              {uiText('Добавить в реестр', 'Add to Registry')}
            </button>
          </div>
        </div>
        <div className="registry-migration-hint">
          <h3>💡 {uiText('Помощник по быстрой миграции (Yclients, MedFlex, Excel)', 'Quick Migration Assistant (Yclients, MedFlex, Excel)')}</h3>
          <p className="tiny">
            {uiText(
              'Чтобы перенести клиентскую базу, выгрузите список клиентов из вашей CRM как CSV-файл. Убедитесь, что колонка с именами называется «ФИО», «Имя» или «Клиент». Колонки с телефонами, почтой и заметками распознаются автоматически. Нажмите «Импорт из Excel» для загрузки.',
              "To import your client database, export the client list from your CRM as a CSV file. Ensure that the column header for names is named 'Name' or 'Client'. Phone, email, and note columns are recognized automatically. Click 'Import from Excel' to upload.",
            )}
          </p>
        </div>
        <ErrorLine message={notice} className="ok" />
        {importError ? <ErrorLine message={error} /> : null}
        {notice && skippedLines.length > 0 ? (
          <ul className="registry-import-skipped muted tiny" aria-label={uiText('Пропущенные строки', 'Skipped rows')}>
            {skippedLines.map((line, i) => (
              <li key={`${i}:${line}`}>{line}</li>
            ))}
          </ul>
        ) : null}
        {notice && dateLines.length > 0 ? (
          <ul
            className="registry-import-dates tiny"
            aria-label={uiText('Даты рождения, которых нет в календаре', 'Birth dates that are no day of the calendar')}
          >
            {dateLines.map((line, i) => (
              <li key={`${i}:${line}`}>{line}</li>
            ))}
          </ul>
        ) : null}
        {loading && subjects.length === 0 ? <p className="muted">{uiText('Загрузка…', 'Loading…')}</p> : null}
        {!loading && subjects.length === 0 ? (
          <p className="muted">
            {commercial
              ? uiText(
                  'Пока никого нет в реестре. Добавьте клиента — затем откройте консультации.',
                  'No clients in the registry yet. Add a client first — then open consultations.',
                )
              : uiText(
                  'Пока никого нет в реестре. Добавьте ученика — затем откройте консультации или ИПР.',
                  'No students in the registry yet. Add a student first — then open consultations or IPR.',
                )}
          </p>
        ) : null}
        {subjects.length > 0 ? (
          <ListSortControl options={listSortOptions()} value={order} onChange={(value) => dispatch({ type: 'order', order: value })} />
        ) : null}
        <RegistryRows rows={sorted} namesakes={namesakes} onOpen={openRow} label={uiText('Реестр', 'Registry')} />
        {importError ? null : <ErrorLine message={error} />}
      </section>
    </div>
  );
}
