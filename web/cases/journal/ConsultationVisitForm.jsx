// One consultation visit of a case: the meta row, the AI section panel, the
// host's reception card block, the two-layer protocol and the save orders.
// Without `embedded` it is a card of its own with the case's visits.
import React, { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { loadCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { addWorkLogEntry, listInboxLeads, listWorkLogEntries, updateWorkLogEntry } from '../../common/cases/consultation/api.js';
import { consultationVisits } from '../../common/cases/consultation/journal.js';
import {
  CONSULTATION_MODALITIES,
  MODALITY_LABELS,
  NOTE_SECTION_HINTS,
  NOTE_SECTION_LABELS,
  RISK_LABELS,
  RISK_LEVELS,
} from '../../common/cases/consultation/sessionNote.js';
import { addWorkEntry } from '../../common/workload/api.js';
import { newWorkEntry, newWorkEntryId } from '../../common/workload/workEntries.js';
import {
  AUTO_WORK_TITLE,
  aiResultChange,
  draftDirty,
  durationText,
  initialVisitState,
  leadSummary,
  matchLead,
  openedVisitState,
  saveVisit,
  sumVisitMinutes,
  visitRecord,
} from '../../common/cases/consultation/visitForm.js';
import { appendDictated, caseAiContext, caseCoding, caseMarkerMap } from '../../common/cases/context/caseContext.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { CatalogPicker } from '../../common/cases/pickers/CatalogPickers.jsx';
import { uploadCustomThemes } from '../../common/cases/pickers/customThemes.js';
import { CollapsibleStep } from './journalParts.jsx';
import { visitDocumentContext, visitOutgoingNames } from './visitContext.js';

const blank = (v) => String(v ?? '').trim() === '';
// The automatic workload entry: a new entry of the activity journal.
const addAutoWorkEntry = ({ caseId, minutes, workDate, title, notes, anonymousCode }) =>
  addWorkEntry({
    ...newWorkEntry('all'),
    entry_id: newWorkEntryId(),
    work_date: workDate,
    minutes_actual: minutes,
    activity_kind: 'consultation',
    title: title || AUTO_WORK_TITLE,
    notes: notes ?? '',
    anonymous_code: anonymousCode ?? null,
    case_id: caseId,
  });
const SAVE_DEPS = { addWorkLogEntry, updateWorkLogEntry, caseCoding, addWorkEntry: addAutoWorkEntry, log: (...a) => console.error(...a) };

function useCaseVisits(caseId, onEntriesChange) {
  const [visits, setVisits] = useState([]);
  const [loading, setLoading] = useState(false);
  const seq = useRef(0);
  const report = useRef(onEntriesChange);
  report.current = onEntriesChange;
  const reload = useCallback(async () => {
    const n = ++seq.current;
    setLoading(true);
    try {
      const list = consultationVisits(await listWorkLogEntries(caseId));
      if (n !== seq.current) return;
      setVisits(list);
      report.current?.(list);
    } catch {
      // The previous list stays.
    } finally {
      if (n === seq.current) setLoading(false);
    }
  }, [caseId]);
  useEffect(() => {
    setVisits([]);
    reload();
  }, [reload]);
  return { visits, loading, reload };
}

function useMatchedLead(caseId, contactPerson) {
  const [lead, setLead] = useState(null);
  useEffect(() => {
    let alive = true;
    listInboxLeads(null).then(
      (leads) => alive && setLead(matchLead(leads, contactPerson)),
      (err) => console.error('Failed to find matched lead:', err),
    );
    return () => {
      alive = false;
    };
  }, [caseId, contactPerson]);
  return lead;
}

function SplitNoteField({ field, draft, filled, disabled, onNote, onClean }) {
  const noteKey = `${field}_notes`;
  const section = NOTE_SECTION_LABELS[field];
  const hint = NOTE_SECTION_HINTS[field];
  return (
    <div className="split-note">
      <div className="split-note-draft">
        <label className="field">
          <span>
            ✍️ {section} {uiText('(черновик / надиктовка)', '(draft / dictation notes)')}
          </span>
          <span className="muted tiny">
            {uiText(
              'Пишите сюда свои мысли или надиктуйте голосом. ИИ преобразует их в чистовой вариант справа.',
              'Write thoughts here or dictate. AI will transform them into the clean format on the right.',
            )}
          </span>
          <textarea rows={4} value={draft[noteKey] ?? ''} onChange={(e) => onNote(noteKey, e.target.value)} />
        </label>
        <DictationButton disabled={disabled} onText={(t) => onNote(noteKey, appendDictated(draft[noteKey] ?? '', t))} />
      </div>
      <label className={filled ? 'field split-note-clean ai-filled' : 'field split-note-clean'}>
        <span>
          ✨ {uiText('Чистовик: ', 'Outcome: ')}
          {section}
        </span>
        <span className="muted tiny">{hint}</span>
        <textarea rows={4} value={draft[field] ?? ''} onChange={(e) => onClean(field, e.target.value)} />
      </label>
    </div>
  );
}

function VisitMetaRow({ form, disabled, onChange, onModality, onRisk, onPair }) {
  return (
    <>
      <div className="visit-meta">
        <label className="field">
          <span>{uiText('Дата визита', 'Visit date')}</span>
          <input type="date" value={form.visitDate} disabled={disabled} onChange={(e) => onChange({ visitDate: e.target.value })} />
        </label>
        <label className="field">
          <span>{uiText('Длительность (мин)', 'Duration (min)')}</span>
          <input type="number" min={5} step={5} value={form.minutes} disabled={disabled} onChange={(e) => onChange({ minutes: e.target.value })} />
        </label>
        <label className="field">
          <span>{uiText('Модальность работы *', 'Work modality *')}</span>
          <select value={form.draft.modality} disabled={disabled} onChange={(e) => onModality(e.target.value)}>
            {CONSULTATION_MODALITIES.map((m) => (
              <option key={m} value={m}>
                {MODALITY_LABELS[m]}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>{uiText('Уровень риска *', 'Risk level *')}</span>
          <select value={form.draft.riskLevel} disabled={disabled} onChange={(e) => onRisk(e.target.value)}>
            {RISK_LEVELS.map((r) => (
              <option key={r} value={r}>
                {RISK_LABELS[r]}
              </option>
            ))}
          </select>
        </label>
      </div>
      {form.draft.modality === 'pair' && form.pairMeta ? (
        <div className="visit-meta">
          <label className="field">
            <span>{uiText('Тип парной работы', 'Pair work type')}</span>
            <select value={form.pairMeta.mode === 'joint' ? 'joint' : 'split'} disabled={disabled} onChange={(e) => onPair({ mode: e.target.value })}>
              <option value="joint">{uiText('Совместная (пара одновременно)', 'Joint (both partners together)')}</option>
              <option value="split">{uiText('Раздельная (с одним из пары)', 'Separate (with one partner)')}</option>
            </select>
          </label>
          <label className="field">
            <span>{uiText('ФИО / Роль второго участника', 'Name / Role of second participant')}</span>
            <input
              type="text"
              value={form.pairMeta.coParticipant ?? ''}
              disabled={disabled}
              placeholder={uiText('Например: супруг, Петров А. В.', 'For example: spouse, J. Smith')}
              onChange={(e) => onPair({ coParticipant: e.target.value })}
            />
          </label>
        </div>
      ) : null}
    </>
  );
}

function LeadBar({ lead }) {
  const summary = leadSummary(lead, uiText('Без описания', 'No description'));
  const copy = () => {
    const line = `${uiText('Заявка от', 'Request from')} ${lead.name} (${lead.contact}): ${summary}`;
    globalThis.navigator?.clipboard?.writeText(line).catch(() => {});
    window.alert(uiText('Информация скопирована в буфер обмена!', 'Information copied to clipboard!'));
  };
  return (
    <div className="visit-lead-bar">
      <span>
        🌐 {uiText('Найдена заявка с сайта от этого клиента/родителя:', 'Found website request from this client/parent:')} <strong>{lead.name}</strong> (
        {lead.contact}) — {summary}
      </span>
      <button type="button" className="secondary" onClick={copy}>
        📋 {uiText('Копировать', 'Copy')}
      </button>
    </div>
  );
}

function VisitEntryCard({ entry, number, active, onOpen }) {
  return (
    <li>
      <button type="button" className={active ? 'visit-entry active' : 'visit-entry'} onClick={onOpen}>
        <strong>
          {uiText('Сессия', 'Session')} {number}
        </strong>{' '}
        <span className="muted small">{durationText(entry.minutes)}</span>
      </button>
    </li>
  );
}

export default function ConsultationVisitForm({
  caseId,
  terminalUserId,
  commercial = false,
  embedded = false,
  hideEntryList = false,
  hideArchitect = false,
  renderIntakeBlock,
  externalEntryId,
  forceNewSessionToken = 0,
  expertRefreshKey,
  onEntriesChange,
  onSavedEntryIdChange,
}) {
  const [form, setForm] = useState(() => initialVisitState());
  const [status, setStatus] = useState({ state: 'idle', message: null });
  const [saveOk, setSaveOk] = useState(null);
  const [caseArtifacts, setCaseArtifacts] = useState({});
  const [caseContext, setCaseContext] = useState('');
  const [caseNames, setCaseNames] = useState(new Map());
  const { visits, loading, reload } = useCaseVisits(caseId, onEntriesChange);
  const formRef = useRef(form);
  formRef.current = form;

  // Each opened or new visit lays its steps out afresh.
  const [visitKey, setVisitKey] = useState(0);
  const startNew = useCallback(() => {
    setVisitKey((k) => k + 1);
    setForm(initialVisitState());
    setStatus({ state: 'idle', message: null });
    setSaveOk(null);
  }, []);
  const openVisit = useCallback((entry) => {
    setVisitKey((k) => k + 1);
    setForm(openedVisitState(entry));
    setStatus({ state: 'idle', message: null });
    setSaveOk(null);
  }, []);

  useEffect(startNew, [caseId, startNew]);

  useEffect(() => {
    let alive = true;
    loadCaseArtifacts(caseId).then(
      (a) => alive && setCaseArtifacts(a ?? {}),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, [caseId, visits.length, expertRefreshKey]);

  useEffect(() => {
    let alive = true;
    (async () => {
      const names = await caseMarkerMap(caseId).catch(() => new Map());
      const context = await caseAiContext(caseId, { names });
      if (alive) {
        setCaseNames(names);
        setCaseContext(context);
      }
    })();
    return () => {
      alive = false;
    };
  }, [caseId]);

  // Steering by the host: a visit id opens that visit once it is listed; the
  // empty id (and each new token meanwhile) starts a new visit.
  const wanted = useRef(undefined);
  useEffect(() => {
    if (externalEntryId === undefined) return;
    if (externalEntryId === '') {
      wanted.current = '';
      startNew();
    } else if (externalEntryId !== formRef.current.savedEntryId) {
      wanted.current = externalEntryId;
    }
  }, [externalEntryId, forceNewSessionToken, startNew]);
  useEffect(() => {
    const id = wanted.current;
    if (!id) return;
    const entry = visits.find((v) => v.entry_id === id);
    if (entry) {
      wanted.current = undefined;
      openVisit(entry);
    }
  }, [visits, externalEntryId, openVisit]);

  const reportSaved = useRef(onSavedEntryIdChange);
  reportSaved.current = onSavedEntryIdChange;
  useEffect(() => {
    reportSaved.current?.(form.savedEntryId);
  }, [form.savedEntryId]);

  const profile = caseArtifacts?.registry_profile ?? null;
  const lead = useMatchedLead(caseId, String(profile?.contact_person ?? ''));
  const coParticipant = form.pairMeta?.coParticipant ?? '';
  const names = useMemo(() => visitOutgoingNames(caseNames, profile, lead, coParticipant), [caseNames, profile, lead, coParticipant]);

  const documentContext = useMemo(
    () => visitDocumentContext({ form, visits, caseArtifacts, caseContext, lead, names }),
    [form, caseContext, caseArtifacts, visits, lead, names],
  );

  const saving = status.state === 'saving';
  const change = (patch) => setForm((f) => ({ ...f, ...patch }));
  const editDraft = (patch, { clean } = {}) => {
    setForm((f) => ({ ...f, draft: { ...f.draft, ...patch }, aiFilledKeys: clean ? f.aiFilledKeys.filter((k) => k !== clean) : f.aiFilledKeys }));
    setStatus((s) => (s.state === 'error' ? { state: 'idle', message: null } : s));
  };
  const setModality = (modality) => {
    setForm((f) => ({
      ...f,
      draft: { ...f.draft, modality },
      pairMeta: modality === 'pair' ? (f.pairMeta ?? { mode: 'joint', coParticipant: '' }) : null,
    }));
    setStatus((s) => (s.state === 'error' ? { state: 'idle', message: null } : s));
  };
  const setPair = (patch) => setForm((f) => ({ ...f, pairMeta: { ...(f.pairMeta ?? { mode: 'joint', coParticipant: '' }), ...patch } }));

  const [runSave] = useBusyAction(async (kind) => {
    const snapshot = formRef.current;
    setStatus({ state: 'saving', message: null });
    setSaveOk(null);
    const r = await saveVisit(kind, snapshot, { caseId, commercial, names }, SAVE_DEPS);
    if (!r.ok) {
      setStatus({ state: 'error', message: r.error });
      return;
    }
    setForm((f) => ({ ...f, savedEntryId: r.entryId }));
    setSaveOk(r.message);
    if (kind === 'draft') {
      const tags = snapshot.sessionTags.themes;
      uploadCustomThemes({ customThemes: tags.custom, catalogKeys: tags.catalog, commercial, source: 'visit_tags', markers: names });
    }
    await reload();
    setStatus({ state: 'idle', message: null });
  });

  const applyAiResult = async (stage, text, segments) => {
    const current = formRef.current;
    const r = aiResultChange(stage, text, segments, current);
    if (r.error) throw new Error(r.error);
    const next = { ...current, ...r.change };
    setForm(next);
    formRef.current = next;
    if (next.savedEntryId) {
      await updateWorkLogEntry(next.savedEntryId, { note: visitRecord(next) });
      await reload();
    }
    setSaveOk(r.message);
  };

  const clearDraft = () => {
    if (form.savedEntryId) return startNew();
    const fresh = initialVisitState();
    setForm((f) => ({ ...f, draft: fresh.draft, minutes: fresh.minutes, sessionTags: fresh.sessionTags, aiFilledKeys: [] }));
    setStatus({ state: 'idle', message: null });
  };

  const d = form.draft;
  const stepTwoFilled =
    !blank(d.observations) || !blank(d.intervention) || form.sessionTags.formats.catalog.length > 0 || form.sessionTags.methods.catalog.length > 0;
  const stepThreeFilled = !blank(d.assessmentResponse) || !blank(d.plan) || !blank(form.artifacts?.report_text);
  const saved = Boolean(form.savedEntryId);

  // Only the head is a form (its duration field checks its steps on submit):
  // the host's block holds forms of its own, which must not save the visit.
  const body = (
    <div className="visit-form">
      <form
        className="visit-form-head"
        onSubmit={(e) => {
          e.preventDefault();
          runSave('save');
        }}
      >
        <h3>{saved ? uiText('Карточка визита', 'Visit Card') : uiText('Новый визит', 'New Visit')}</h3>
        <div className="visit-actions">
          <button type="button" className="secondary" disabled={saving} onClick={() => runSave('draft')}>
            {saving ? '…' : uiText('Сохранить черновик', 'Save Draft')}
          </button>
          <button type="submit" className="primary" disabled={saving}>
            {saving ? '…' : saved ? uiText('Сохранить изменения', 'Save Changes') : uiText('Сохранить', 'Save')}
          </button>
        </div>
        {saveOk ? (
          <p className="visit-save-ok" role="status">
            {saveOk}
          </p>
        ) : null}
        <VisitMetaRow
          form={form}
          disabled={saving}
          onChange={change}
          onModality={setModality}
          onRisk={(riskLevel) => editDraft({ riskLevel })}
          onPair={setPair}
        />
      </form>
      {lead ? <LeadBar lead={lead} /> : null}
      {!hideArchitect ? (
        <AiSectionPanel
          terminalUserId={terminalUserId}
          category="consultation"
          documentContext={documentContext}
          sanitizeOutgoing={async (t) => pseudonymise(t, names)}
          cardSaved
          onApplyResult={applyAiResult}
          showFillCardButton
          planButtonLabel={uiText('Сделать план консультации', 'Create consultation plan')}
          reportButtonLabel={uiText('Сформировать отчет по приему', 'Generate session report')}
          fillCardButtonLabel={uiText('Внести в карточку (ИИ)', 'Fill in card (AI)')}
        />
      ) : null}
      {renderIntakeBlock ? renderIntakeBlock() : null}
      <CollapsibleStep
        key={`two-${visitKey}`}
        title={`2. ${uiText('Что делали на сессии', 'What was done during the session')}`}
        filled={stepTwoFilled}
        initiallyOpen={stepTwoFilled || !blank(d.observations_notes) || !blank(d.intervention_notes)}
      >
        {['observations', 'intervention'].map((field) => (
          <SplitNoteField
            key={field}
            field={field}
            draft={d}
            filled={form.aiFilledKeys.includes(field)}
            disabled={saving}
            onNote={(key, value) => editDraft({ [key]: value })}
            onClean={(key, value) => editDraft({ [key]: value }, { clean: key })}
          />
        ))}
        <CatalogPicker
          profile="consultation"
          commercial={commercial}
          hideThemes
          value={form.sessionTags}
          disabled={saving}
          onChange={(sessionTags) => change({ sessionTags })}
        />
      </CollapsibleStep>
      <CollapsibleStep
        key={`three-${visitKey}`}
        title={`3. ${uiText('Итог визита', 'Visit Outcome')}`}
        filled={stepThreeFilled}
        initiallyOpen={stepThreeFilled}
      >
        <label className={form.aiFilledKeys.includes('assessmentResponse') ? 'field ai-filled' : 'field'}>
          <span>{uiText('Текущие выводы', 'Current Conclusions')}</span>
          <span className="muted tiny">
            {uiText('Клиническая или профилактическая картина по итогам встречи.', 'Clinical or preventive picture following the meeting.')}
          </span>
          <textarea
            rows={4}
            value={d.assessmentResponse}
            disabled={saving}
            onChange={(e) => editDraft({ assessmentResponse: e.target.value }, { clean: 'assessmentResponse' })}
          />
        </label>
        <label className={form.aiFilledKeys.includes('plan') ? 'field ai-filled' : 'field'}>
          <span>{uiText('Рекомендации и задания', 'Recommendations and Tasks')}</span>
          <span className="muted tiny">
            {uiText('Клиенту до следующего визита, домашнее задание, договорённости.', 'To the client until the next visit, homework, agreements.')}
          </span>
          <textarea rows={4} value={d.plan} disabled={saving} onChange={(e) => editDraft({ plan: e.target.value }, { clean: 'plan' })} />
        </label>
      </CollapsibleStep>
      <div className="visit-bottom">
        {draftDirty(d) ? (
          <button type="button" className="btn-ghost" onClick={clearDraft}>
            {uiText('Очистить черновик', 'Clear Draft')}
          </button>
        ) : null}
        <ErrorLine message={status.state === 'error' ? status.message : null} />
      </div>
      {loading ? <p className="muted small">{uiText('Загрузка журнала…', 'Loading journal...')}</p> : null}
    </div>
  );

  if (embedded) return <div className="consultation-visit-form">{body}</div>;
  const total = durationText(sumVisitMinutes(visits));
  return (
    <section className="card consultation-visit-form">
      <h3>{uiText('Журнал консультаций', 'Consultation Journal')}</h3>
      <p className="muted small">
        {uiText(
          'Каждый визит — запись журнала; ИИ раскладывает рассказ в протокол; экспертиза собирается в личном деле и переходит в план.',
          'Each visit is a journal entry; the AI lays a narrative out as a protocol; expertise gathers in the personal file and goes to the plan.',
        )}
      </p>
      <p>
        {uiText('Всего по кейсу', 'Total for the case')}: {total}
      </p>
      {!hideEntryList ? (
        <div className="visit-journal">
          <h4>{uiText('Журнал работы', 'Work Journal')}</h4>
          <button type="button" className="secondary" disabled={saving} onClick={startNew}>
            {uiText('Новая сессия', 'New session')}
          </button>
          <p className="muted small">
            {uiText('Общее время:', 'Total time:')} {total}
          </p>
          {visits.length === 0 ? (
            <p className="muted">{uiText('Нет записей о консультациях.', 'No consultation records.')}</p>
          ) : (
            <ul className="visit-entries">
              {visits.map((v, i) => (
                <VisitEntryCard key={v.entry_id} entry={v} number={visits.length - i} active={v.entry_id === form.savedEntryId} onOpen={() => openVisit(v)} />
              ))}
            </ul>
          )}
        </div>
      ) : null}
      {body}
    </section>
  );
}
