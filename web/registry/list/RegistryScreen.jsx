// The "Реестр" section: the set-up wizard while the registry is off; the
// backup panel, the spreadsheet exchange and the list of people; the card
// editor with name suggestions and the full deletion.
import React, { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { offerDownload } from '../../common/download.js';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { editionProfile, uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';
import ListSortControl from '../../common/ListSortControl.jsx';
import { useProgressiveCount } from '../../common/progressive.jsx';
import {
  createRegistrySubject,
  deleteCase,
  importRegistryProfiles,
  listRegistrySubjects,
  loadRegistryProfile,
  updateRegistrySubject,
} from '../../common/cases/caseRecords.js';
import { listSortOptions, sortRegistrySubjects } from '../../common/cases/model/listSort.js';
import { emptyRegistryProfile, genderLabel, genderOptions, normalizeGender, searchRegistryByName } from '../../common/cases/model/registry.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import { buildRegistryCsv, importNotice, importSkippedLines, parseRegistryCsv, registryCsvFileName } from '../csv/registryCsv.js';
import RegistryVaultPanel from '../vault/RegistryVaultPanel.jsx';
import RegistryWizard from '../wizard/RegistryWizard.jsx';
import { clearRegistryWizardDismissed, isRegistryWizardDismissed, markRegistryWizardDismissed } from '../wizard/wizardModel.js';
import { ageFromField, enableRegistry, suggestionDetail } from './registryList.js';
import '../registry.css';

function downloadRegistryCsv(subjects, fileName) {
  offerDownload(new Blob([`\uFEFF${buildRegistryCsv(subjects)}`], { type: 'text/csv;charset=utf-8' }), fileName);
}

function DeleteConfirm({ name, busy, onConfirm, onCancel }) {
  const who = name.trim() !== '' ? name : uiText('этого человека', 'this person');
  return (
    <div className="registry-delete-confirm" role="alertdialog">
      <h4>{uiText('⚠️ Внимание! Полное удаление карточки', '⚠️ Warning! Full card deletion')}</h4>
      <p>
        {uiText(
          `Вы собираетесь безвозвратно удалить карточку ${who}. При этом из базы данных будут автоматически удалены:`,
          `You are about to permanently delete the card ${who}. The following will be automatically removed from the database:`,
        )}
      </p>
      <ul>
        <li>{uiText('Все протоколы сессий и консультаций, привязанные к этому человеку.', 'All session and consultation protocols linked to this person.')}</li>
        <li>{uiText('Все индивидуальные планы сопровождения (ИПР) и их этапы.', 'All individual support plans (IPR) and their stages.')}</li>
        <li>{uiText('Все записи в журнале нагрузки специалиста по данной карточке.', 'All specialist workload journal entries for this card.')}</li>
        <li>{uiText('Записи ФИО, контактов, адресов и законных представителей.', 'Records of full name, contacts, addresses, and legal representatives.')}</li>
      </ul>
      <p className="error">
        {uiText('Это действие необратимо. Вы уверены, что хотите продолжить?', 'This action is irreversible. Are you sure you want to continue?')}
      </p>
      <div className="registry-form-actions">
        <button type="button" className="danger" disabled={busy} onClick={onConfirm}>
          {busy ? uiText('Удаление…', 'Deleting…') : uiText('Да, удалить всё', 'Yes, delete everything')}
        </button>
        <button type="button" className="secondary" disabled={busy} onClick={onCancel}>
          {uiText('Отмена', 'Cancel')}
        </button>
      </div>
    </div>
  );
}

export default function RegistryScreen({ cfg, onSubjectSelect, onRegistryEnabled }) {
  const enabled = cfg?.registry_enabled === true;
  const commercial = isCommercial(cfg);
  const schoolLike = !commercial;
  const locale = editionProfile().locale_default;
  const [subjects, setSubjects] = useState([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState(null);
  const [notice, setNotice] = useState(null);
  const [skippedLines, setSkippedLines] = useState([]);
  const [editorOpen, setEditorOpen] = useState(false);
  const [profile, setProfile] = useState(emptyRegistryProfile);
  const [editingId, setEditingId] = useState(null);
  const [editorNotice, setEditorNotice] = useState(null);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [order, setOrder] = useState('name_asc');
  const [wizardError, setWizardError] = useState(null);
  const [introOnly, setIntroOnly] = useState(isRegistryWizardDismissed);
  const [importing, setImporting] = useState(false);
  const fileInput = useRef(null);
  const loadSeq = useRef(0);

  // Every load clears the list's error and notice lines: an export or import
  // result stays only until the list is read again.
  const load = useCallback(async () => {
    const seq = ++loadSeq.current;
    setLoading(true);
    setError(null);
    setNotice(null);
    setSkippedLines([]);
    try {
      const list = await listRegistrySubjects();
      if (seq === loadSeq.current) setSubjects(list);
    } catch (e) {
      if (seq === loadSeq.current) setError(errorText(e));
    } finally {
      if (seq === loadSeq.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    if (enabled) load();
  }, [enabled, load]);

  // Enable, save and delete run one at a time; the guard is taken before the first await.
  const [guarded, busy] = useBusyAction((work) => work());

  const sorted = useMemo(() => sortRegistrySubjects(subjects, order), [subjects, order]);
  const shownRows = useProgressiveCount(sorted.length);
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
      setError(errorText(e));
      return;
    }
    onSubjectSelect?.(s.case_id);
    setProfile({ ...full, gender: normalizeGender(full.gender, locale) });
    setEditingId(s.case_id);
    setEditorOpen(true);
    setEditorNotice(null);
    setConfirmOpen(false);
  }

  function openNew() {
    setProfile(emptyRegistryProfile());
    setEditingId(null);
    setEditorOpen(true);
    setEditorNotice(null);
    setConfirmOpen(false);
  }

  const set = (field) => (e) => setProfile((p) => ({ ...p, [field]: e.target.value }));

  const save = (e) => {
    e.preventDefault();
    guarded(async () => {
      setEditorNotice(null);
      setError(null);
      const p = { ...profile, gender: normalizeGender(profile.gender, locale) };
      try {
        if (editingId) {
          await updateRegistrySubject(editingId, p);
          onSubjectSelect?.(editingId);
          setEditorNotice(uiText('Запись реестра обновлена.', 'Registry entry updated.'));
        } else {
          const id = await createRegistrySubject(p, commercial);
          onSubjectSelect?.(id);
          setEditingId(id);
          setEditorNotice(uiText('Человек добавлен в реестр.', 'Person added to registry.'));
        }
        setProfile((cur) => ({ ...cur, full_name: cur.full_name.trim() }));
      } catch (err) {
        setError(errorText(err));
        return;
      }
      await load();
    });
  };

  const remove = () =>
    guarded(async () => {
      setError(null);
      try {
        await deleteCase(editingId);
      } catch (err) {
        setError(errorText(err));
        return;
      }
      onSubjectSelect?.(null);
      setEditorOpen(false);
      setConfirmOpen(false);
      await load();
    });

  const switchOn = () =>
    guarded(async () => {
      setWizardError(null);
      try {
        onRegistryEnabled?.(await enableRegistry(cfg));
      } catch (err) {
        setWizardError(errorText(err));
      }
    });

  // The file holds every field, the notes included, in the list's loaded
  // order. One export at a time: a double click writes one file.
  const [exportCsv, exporting] = useBusyAction(async () => {
    setNotice(null);
    setSkippedLines([]);
    try {
      const full = await listRegistrySubjects({ withNotes: true });
      downloadRegistryCsv(full, registryCsvFileName());
      setNotice(uiText(`Экспортировано записей: ${full.length}. Файл откроется в Excel.`, `Exported records: ${full.length}. File will open in Excel.`));
    } catch (err) {
      setError(errorText(err));
    }
  });

  async function importCsv(e) {
    const input = e.target;
    const file = input.files?.[0];
    if (!file || importing) return;
    setImporting(true);
    setNotice(null);
    setSkippedLines([]);
    setError(null);
    try {
      const parsed = parseRegistryCsv(await file.text());
      if (parsed.errors.length > 0) {
        setError(parsed.errors.join(' '));
        return;
      }
      if (parsed.profiles.length === 0) {
        setError(uiText('В файле нет строк с ФИО для импорта.', 'No rows with full name found in file for import.'));
        return;
      }
      const result = await importRegistryProfiles({ profiles: parsed.profiles, lines: parsed.lines, commercial, existing: subjects });
      await load();
      setNotice(importNotice(result, parsed.skippedEmpty, uiText));
      setSkippedLines(importSkippedLines(result.skippedRows, parsed.emptyLines, uiText));
    } catch (err) {
      setError(errorText(err));
    } finally {
      setImporting(false);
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
          error={wizardError}
          introOnly={introOnly}
          onCreate={switchOn}
          onDismiss={() => {
            markRegistryWizardDismissed();
            setIntroOnly(true);
          }}
          onStartSetup={() => {
            clearRegistryWizardDismissed();
            setIntroOnly(false);
          }}
        />
      </section>
    );
  }

  if (editorOpen) {
    const isNew = editingId === null;
    const trimmed = profile.full_name.trim();
    return (
      <section className="card workspace-panel registry-screen registry-editor">
        <div className="registry-head">
          <h2>{isNew ? uiText('Новая запись реестра', 'New Registry Entry') : uiText('Карточка реестра', 'Registry Card')}</h2>
          <button
            type="button"
            className="secondary"
            onClick={() => {
              setEditorOpen(false);
              setEditorNotice(null);
            }}
          >
            {uiText('← К списку', '← Back to list')}
          </button>
        </div>
        <ErrorLine message={editorNotice} className="ok" />
        <ErrorLine message={error} />
        {confirmOpen ? <DeleteConfirm name={profile.full_name} busy={busy} onConfirm={remove} onCancel={() => setConfirmOpen(false)} /> : null}
        <form className="registry-form" onSubmit={save}>
          <label className="field">
            <span>ФИО</span>
            <input required autoComplete="off" placeholder="Иванов Иван Иванович" value={profile.full_name} onChange={set('full_name')} />
          </label>
          {suggestions.length > 0 ? (
            <ul className="registry-suggestions" role="listbox">
              {suggestions.map((s) => {
                const detail = suggestionDetail(s.profile, schoolLike);
                return (
                  <li key={s.case_id} role="option" aria-selected="false">
                    <button type="button" onClick={() => openEntry(s)}>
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
            <span>{uiText('Пол', 'Gender')}</span>
            <select value={profile.gender} onChange={set('gender')}>
              {genderOptions(locale).map((g) => (
                <option key={g} value={g}>
                  {genderLabel(g, locale)}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>{uiText('Возраст (лет)', 'Age (years)')}</span>
            <input
              type="number"
              min={0}
              max={120}
              value={profile.age_years ?? ''}
              onChange={(e) => setProfile((p) => ({ ...p, age_years: ageFromField(e.target.value) }))}
            />
          </label>
          {schoolLike ? (
            <label className="field">
              <span>{uiText('Класс / группа', 'Class / Group')}</span>
              <input placeholder="7А" value={profile.grade_class} onChange={set('grade_class')} />
            </label>
          ) : null}
          <label className="field">
            <span>{uiText('Дата рождения', 'Date of Birth')}</span>
            <input type="date" value={profile.birth_date} onChange={set('birth_date')} />
          </label>
          <label className="field">
            <span>{uiText('Телефон', 'Phone')}</span>
            <input type="tel" placeholder="+7 900 000-00-00" value={profile.phone} onChange={set('phone')} />
          </label>
          <label className="field">
            <span>{uiText('Email', 'Email')}</span>
            <input type="email" placeholder="name@example.org" value={profile.email} onChange={set('email')} />
          </label>
          <label className="field">
            <span>{uiText('Адрес', 'Address')}</span>
            <input placeholder="Город, улица, дом" value={profile.address} onChange={set('address')} />
          </label>
          <label className="field">
            <span>{commercial ? uiText('Контактное лицо', 'Contact Person') : uiText('Законный представитель', 'Legal Representative')}</span>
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
              <button type="button" className="danger" disabled={busy} onClick={() => setConfirmOpen(true)}>
                {uiText('Удалить карточку', 'Delete Card')}
              </button>
            )}
          </div>
        </form>
      </section>
    );
  }

  return (
    <div className="workspace-panel-stack registry-screen">
      <RegistryVaultPanel cfg={cfg} onConfigChange={onRegistryEnabled} onReloadSubjects={load} />
      <section className="card workspace-panel">
        <div className="registry-head">
          <h2>{uiText('Реестр', 'Registry')}</h2>
          <div className="registry-toolbar">
            <button type="button" className="secondary" disabled={subjects.length === 0 || exporting} onClick={() => exportCsv()}>
              {uiText('Экспорт в Excel', 'Export to Excel')}
            </button>
            <button type="button" className="secondary" disabled={importing} onClick={() => fileInput.current?.click()}>
              {importing ? uiText('Импорт…', 'Importing…') : uiText('Импорт из Excel', 'Import from Excel')}
            </button>
            <input ref={fileInput} type="file" hidden accept=".csv,.txt,text/csv" data-testid="registry-csv-input" onChange={importCsv} />
            <button type="button" className="primary" onClick={openNew}>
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
        {notice && skippedLines.length > 0 ? (
          <ul className="registry-import-skipped muted tiny" aria-label={uiText('Пропущенные строки', 'Skipped rows')}>
            {skippedLines.map((line, i) => (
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
        {subjects.length > 0 ? <ListSortControl options={listSortOptions()} value={order} onChange={setOrder} /> : null}
        <ul className="registry-rows">
          {sorted.slice(0, shownRows).map((s) => (
            <li key={s.case_id}>
              <button type="button" className="registry-row" onClick={() => openEntry(s)}>
                {s.profile.full_name || s.situation_title}
              </button>
            </li>
          ))}
        </ul>
        <ErrorLine message={error} />
      </section>
    </div>
  );
}
