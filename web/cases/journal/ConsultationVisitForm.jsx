// One consultation visit of a case: the meta row, the AI section panel, the
// host's reception card block, the two-layer protocol and the save orders.
// Without `embedded` it is a card of its own with the case's visits.
import React, { useCallback, useEffect, useMemo, useReducer, useRef } from 'react';
import { uiText } from '../../common/edition.js';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { RecordGate } from '../../common/useStoredRecord.jsx';
import AiSectionPanel from '../../common/cases/aipanel/AiSectionPanel.jsx';
import { addWorkLogEntry, updateWorkLogEntry } from '../../common/cases/consultation/api.js';
import { addWorkEntry } from '../../common/workload/api.js';
import { newWorkEntry, newWorkEntryId } from '../../common/workload/workEntries.js';
import { AUTO_WORK_TITLE, aiResultChange, draftDirty, durationText, saveVisit, sumVisitMinutes, visitRecord } from './visitForm.js';
import { caseCoding } from '../../common/cases/context/caseContext.js';
import { peopleOfLines } from '../../common/privacy/people.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { CatalogPicker } from '../reception/pickers/CatalogPickers.jsx';
import { uploadCustomThemes } from '../reception/pickers/customThemes.js';
import { CollapsibleStep } from './journalParts.jsx';
import { visitDocumentContext, visitOutgoingNames } from './visitContext.js';
import { initialVisitFormState, visitFormReducer, visitSteps } from './visitFormModel.js';
import { useCaseArtifacts, useCaseContext, useCaseVisits, useMatchedLead } from './useVisitFormData.jsx';
import SplitNoteField from './SplitNoteField.jsx';
import VisitJournalList from './VisitJournalList.jsx';
import VisitLeadBar from './VisitLeadBar.jsx';
import VisitMetaRow from './VisitMetaRow.jsx';
import VisitOutcomeFields from './VisitOutcomeFields.jsx';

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
  const [state, dispatch] = useReducer(visitFormReducer, undefined, () => initialVisitFormState());
  const { form, status, saveOk, visitKey } = state;
  const { visits, loading, reload, gate } = useCaseVisits(caseId, onEntriesChange);
  const caseArtifacts = useCaseArtifacts(caseId, visits.length, expertRefreshKey);
  const { names: caseNames, context: caseContext } = useCaseContext(caseId);
  const formRef = useRef(form);
  formRef.current = form;

  const startNew = useCallback(() => dispatch({ type: 'new' }), []);
  const openVisit = useCallback((entry) => dispatch({ type: 'open', entry }), []);

  useEffect(startNew, [caseId, startNew]);

  // Steering by the host: a visit id opens that visit once it is listed; the
  // empty id (and each new token meanwhile) starts a new visit.
  const wanted = useRef(undefined);
  // The host's token of the new visit the form shows, told with its save.
  const startedUnder = useRef(forceNewSessionToken);
  useEffect(() => {
    if (externalEntryId === undefined) return;
    if (externalEntryId === '') {
      wanted.current = '';
      startedUnder.current = forceNewSessionToken;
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
    reportSaved.current?.(form.savedEntryId, startedUnder.current);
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
  const change = (patch) => dispatch({ type: 'change', patch });
  const editDraft = (patch, { clean } = {}) => dispatch({ type: 'draft', patch, clean });

  const [runSave] = useBusyAction(async (kind) => {
    const snapshot = formRef.current;
    dispatch({ type: 'saving' });
    const r = await saveVisit(kind, snapshot, { caseId, commercial, names }, SAVE_DEPS);
    if (!r.ok) {
      dispatch({ type: 'saveFailed', error: r.error });
      return;
    }
    dispatch({ type: 'saved', entryId: r.entryId, message: r.message });
    if (kind === 'draft') {
      const tags = snapshot.sessionTags.themes;
      uploadCustomThemes({ customThemes: tags.custom, catalogKeys: tags.catalog, commercial, source: 'visit_tags', markers: names });
    }
    await reload();
    dispatch({ type: 'idle' });
  });

  const applyAiResult = async (stage, text, segments) => {
    const current = formRef.current;
    const r = aiResultChange(stage, text, segments, current);
    if (r.error) throw new Error(r.error);
    const next = { ...current, ...r.change };
    dispatch({ type: 'form', form: next });
    formRef.current = next;
    if (next.savedEntryId) {
      // No line of an earlier save stands beside this write's outcome.
      dispatch({ type: 'confirm', message: null });
      await updateWorkLogEntry(next.savedEntryId, { note: visitRecord(next) });
      await reload();
    }
    dispatch({ type: 'confirm', message: r.message });
  };

  const d = form.draft;
  const steps = visitSteps(form);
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
          onModality={(modality) => dispatch({ type: 'modality', modality })}
          onRisk={(riskLevel) => editDraft({ riskLevel })}
          onPair={(patch) => dispatch({ type: 'pair', patch })}
        />
      </form>
      {lead ? <VisitLeadBar lead={lead} /> : null}
      {!hideArchitect ? (
        <AiSectionPanel
          terminalUserId={terminalUserId}
          category="consultation"
          documentContext={documentContext}
          sanitizeOutgoing={async (t) => pseudonymise(t, names)}
          ownPeople={peopleOfLines([coParticipant])}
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
        filled={steps.two}
        initiallyOpen={steps.twoOpen}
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
      <CollapsibleStep key={`three-${visitKey}`} title={`3. ${uiText('Итог визита', 'Visit Outcome')}`} filled={steps.three} initiallyOpen={steps.three}>
        <VisitOutcomeFields
          draft={d}
          aiFilledKeys={form.aiFilledKeys}
          disabled={saving}
          onClean={(key, value) => editDraft({ [key]: value }, { clean: key })}
        />
      </CollapsibleStep>
      <div className="visit-bottom">
        {draftDirty(d) ? (
          <button type="button" className="btn-ghost" onClick={() => dispatch({ type: 'clear' })}>
            {uiText('Очистить черновик', 'Clear Draft')}
          </button>
        ) : null}
        <ErrorLine message={status.state === 'error' ? status.message : null} />
      </div>
      {loading ? <p className="muted small">{uiText('Загрузка журнала…', 'Loading journal...')}</p> : null}
    </div>
  );

  // The form takes no input before the case's visits have answered.
  const gated = (
    <RecordGate of={gate} loadingText={uiText('Загрузка журнала…', 'Loading journal...')}>
      {body}
    </RecordGate>
  );
  if (embedded) return <div className="consultation-visit-form">{gated}</div>;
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
        <VisitJournalList visits={visits} total={total} activeId={form.savedEntryId} disabled={saving} onNew={startNew} onOpen={openVisit} />
      ) : null}
      {gated}
    </section>
  );
}
