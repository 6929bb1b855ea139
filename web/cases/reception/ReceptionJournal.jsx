// The reception journal of a case: the primary card (session record 0) and
// the repeat receptions after it, added and never rewritten; in its
// primary-only form the structured intake of a commercial centre with the
// website-lead prefill, the AI structuring and the consultation plan. Its
// state and transitions are in receptionModel.js, its decisions in
// receptionLogic.js.
import React, { useEffect, useReducer, useRef } from 'react';
import { AI_CHAT_GUARDED, AI_CHAT_PATH } from '../../common/ai/aiClient.js';
import { postJsonRaw } from '../../common/ai/remoteApi.js';
import { currentEdition, uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';
import { recordStatus } from '../../common/commandData.js';
import { invalidate, useCommand, useCommandList } from '../../common/useCommand.jsx';
import { RecordGate } from '../../common/useStoredRecord.jsx';
import { addSessionRecord, listSessionRecords, receptionContextKey, sessionRecordsKey } from '../../common/cases/api.js';
import { loadCaseArtifacts, mergeCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { loadConsultationSummary, saveConsultationSummary } from './consultationSummary.js';
import { listInboxLeads } from '../../common/cases/consultation/api.js';
import { hasIntakeContent, leadSnapshot, sessionRecordId } from './intakeDraft.js';
import { rememberLeadCase } from './leadCases.js';
import { withLeadNames } from '../../common/cases/context/leadContext.js';
import { buildCaseContext, caseMarkerMap } from '../../common/cases/context/caseContext.js';
import { newId } from '../../common/cases/model/roles.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { uploadCustomThemes } from './pickers/customThemes.js';
import ConsultationPlan from './ConsultationPlan.jsx';
import FreeIntake from './FreeIntake.jsx';
import LeadBanner from './LeadBanner.jsx';
import LeadContactNote from './LeadContactNote.jsx';
import ReceptionTools from './ReceptionTools.jsx';
import RecordHistory from './RecordHistory.jsx';
import SessionRecordCard from './SessionRecordCard.jsx';
import StructuredIntake, { HEAD_NOTE } from './StructuredIntake.jsx';
import { initialReceptionState, receptionReducer } from './receptionModel.js';
import {
  INTAKE_STRUCTURE_ACTION,
  SESSION_TAGS_ACTION,
  applyIntakeStructure,
  applyLead,
  applyReasonsSuggestion,
  customThemesInput,
  intakeAiBody,
  intakeNotesText,
  formLocks,
  leadToApply,
  openLeads,
  primaryRecord,
  readIntakeStructure,
  readSessionTags,
  receptionPeople,
} from './receptionLogic.js';

export { default as SessionRecordCard } from './SessionRecordCard.jsx';

// The case context, saved plan, lead mark and open leads of a structured card.
async function readCardContext(caseId) {
  const leadList = listInboxLeads(null, 20).catch(() => []);
  const [ctx, summary, artifacts, listed] = await Promise.all([
    buildCaseContext(caseId, { commercial: true }),
    loadConsultationSummary(caseId),
    loadCaseArtifacts(caseId),
    leadList,
  ]);
  return { contextText: ctx ?? '', planText: summary?.plan_text ?? '', leadMark: artifacts?.ruvo_lead ?? null, leads: openLeads(listed) };
}

export default function ReceptionJournal({ caseId, embedded = false, primaryOnly = false, commercial = false, terminalUserId }) {
  const [state, dispatch] = useReducer(receptionReducer, undefined, initialReceptionState);
  const { draft, status, contextText, planText, planNotice, leadMark, leads, chosenLead, busy, aiNotice, showAll } = state;
  const saving = status.kind === 'saving';
  const locks = formLocks(status);
  const savingRef = useRef(false);
  const onlyPrimary = primaryOnly && !showAll;
  const structured = onlyPrimary && commercial;

  // The records of the case; a read that another case overtook changes nothing.
  const recordList = useCommandList(
    sessionRecordsKey(caseId),
    async () => {
      dispatch({ type: 'loadStarted' });
      const rows = await listSessionRecords(caseId);
      return Array.isArray(rows) ? rows : [];
    },
    {
      idOf: (r) => r.record_id,
      describeError: (e) => `Не удалось загрузить приёмы: ${errorText(e)}`,
      onSettled: (_rows, e) => dispatch(e ? { type: 'loadFailed', message: `Не удалось загрузить приёмы: ${errorText(e)}` } : { type: 'loaded' }),
    },
  );
  const records = recordList.items;
  const loading = recordList.isLoading;
  // No card takes input or is saved before the case's records have answered:
  // whether the next one is the primary card depends on them.
  const gate = { status: recordStatus(recordList), error: recordList.error, retry: recordList.reload };

  // Another case's records are not shown while its own are read (the data
  // hook shows a key's own answer only); the card starts anew.
  useEffect(() => {
    dispatch({ type: 'caseChanged' });
  }, [caseId]);

  const primary = primaryRecord(records);
  const nextIsPrimary = primary === null;

  // The card works without its context: a failed read shows nothing.
  const cardContext = useCommand(receptionContextKey(caseId, records.length), () => readCardContext(caseId), {
    enabled: primaryOnly && commercial && String(caseId ?? '').trim() !== '',
  });
  useEffect(() => {
    if (cardContext.data) dispatch({ type: 'contextLoaded', ...cardContext.data });
  }, [cardContext.data]);

  const edit = (key, value) => dispatch({ type: 'edited', key, value });

  // Links a lead to the case: its mark is stored in the case and the lead map;
  // a mark that could not be stored is on the card's line.
  const writeMark = (mark) => {
    dispatch({ type: 'leadMarked', mark });
    rememberLeadCase(mark.lead_id, caseId);
    mergeCaseArtifacts(caseId, { ruvo_lead: mark }).catch((e) => dispatch({ type: 'failed', message: `Заявка не связана с делом: ${errorText(e)}` }));
  };

  const chooseLead = (id) => {
    dispatch({ type: 'leadChosen', id });
    if (id === '') return;
    const lead = leads.find((l) => String(l.id) === id);
    if (lead) writeMark(leadSnapshot(lead));
  };

  const fillFromLead = () => {
    const lead = leadToApply(leads, chosenLead, leadMark);
    if (!lead) return;
    const { draft: next, mark } = applyLead(draft, lead, commercial);
    dispatch({ type: 'leadApplied', draft: next, notice: 'Данные из заявки Ruvo подставлены — проверьте поля.' });
    writeMark(mark);
  };

  const aiRequest = async (action) => {
    const markers = await caseMarkerMap(caseId);
    const body = intakeAiBody({
      message: intakeNotesText(draft),
      context: contextText,
      action,
      terminalUserId,
      sessionId: newId(),
      edition: currentEdition(),
      names: withLeadNames(markers, leadMark),
    });
    const { body: answer } = await postJsonRaw(AI_CHAT_PATH, body, { guard: AI_CHAT_GUARDED, people: receptionPeople(draft) });
    return answer;
  };

  // One AI action on the notes: `block` is what is busy meanwhile, `apply`
  // turns the answer into a draft (from the one the request was asked with)
  // and a notice; the model lays it over the draft as it is when it arrives.
  const runAi = async (block, emptyMessage, failedMessage, apply) => {
    if (intakeNotesText(draft) === '') {
      dispatch({ type: 'failed', message: emptyMessage });
      return;
    }
    if (busy[block]) return;
    dispatch({ type: 'aiStarted', block, draft });
    try {
      const applied = await apply();
      dispatch({ type: 'aiDone', block, draft: applied.draft, notice: applied.notice });
    } catch (e) {
      dispatch({ type: 'aiFailed', block, message: `${failedMessage}: ${errorText(e)}` });
    }
  };

  const structure = (block) =>
    runAi(block, 'Напишите или надиктуйте заметки слева.', 'ИИ не смог разложить карточку', async () =>
      applyIntakeStructure(draft, readIntakeStructure(await aiRequest(INTAKE_STRUCTURE_ACTION)), block, commercial),
    );

  const suggestReasons = () =>
    runAi('reasons', 'Нужен рассказ об обращении или описание — ИИ подберёт причины по тексту.', 'ИИ не смог подобрать причины', async () =>
      applyReasonsSuggestion(draft, readSessionTags(await aiRequest(SESSION_TAGS_ACTION)), commercial),
    );

  const save = async () => {
    if (savingRef.current || gate.status !== 'ready') return;
    if (!hasIntakeContent(draft)) {
      dispatch({ type: 'failed', message: 'Заполните хотя бы одно поле перед сохранением приёма.' });
      return;
    }
    savingRef.current = true;
    const saved = draft;
    dispatch({ type: 'saveStarted' });
    try {
      await addSessionRecord({ recordId: sessionRecordId(), caseId, contentJson: JSON.stringify(saved), isInitial: nextIsPrimary });
    } catch (err) {
      dispatch({ type: 'failed', message: `Не удалось сохранить приём: ${errorText(err)}` });
      savingRef.current = false;
      return;
    }
    // The case's records, here and wherever they are shown, read again.
    await invalidate(sessionRecordsKey(caseId));
    dispatch({ type: 'saved' });
    savingRef.current = false;
    caseMarkerMap(caseId)
      .then((markers) => uploadCustomThemes({ ...customThemesInput(saved, commercial), markers }))
      .catch(() => {});
  };

  const savePlan = async (_mode, text) => {
    const typed = planText;
    dispatch({ type: 'planSaveStarted' });
    const summary = await loadConsultationSummary(caseId);
    const record = await saveConsultationSummary(caseId, { ...summary, plan_text: text });
    dispatch({ type: 'planSaved', typed, text: record.plan_text, notice: 'План консультации сохранён в деле.' });
  };

  const banner =
    structured && nextIsPrimary && (leads.length > 0 || leadMark) ? (
      <LeadBanner leads={leads} chosenLead={chosenLead} leadMark={leadMark} onChoose={chooseLead} onFill={fillFromLead} />
    ) : null;

  const statusLine =
    status.kind === 'saved' ? (
      <span className="ok">{`${uiText('Сохранено: ', 'Saved: ')}только что`}</span>
    ) : status.kind === 'error' ? (
      <span className="error">{status.message}</span>
    ) : null;

  const form = (
    // Not a form element: the journal sits inside its host's visit form, and a
    // nested form's submit would reach the host's handler too.
    <div className="reception-form" role="group" aria-label={uiText('Запись приёма', 'Visit record')}>
      <h4>{nextIsPrimary ? uiText('Карточка', 'Card') : uiText('Новый повторный приём', 'New Follow-up Visit')}</h4>
      {!onlyPrimary ? (
        <p className="muted tiny">
          {nextIsPrimary
            ? uiText('Будет сохранён как session_no = 0.', 'Will be saved as session_no = 0.')
            : uiText('Будет сохранён следующей записью в истории кейса.', 'Will be saved as the next record in case history.')}
        </p>
      ) : null}
      {structured ? (
        <StructuredIntake
          caseId={caseId}
          commercial={commercial}
          draft={draft}
          edit={edit}
          locks={locks}
          busy={busy}
          banner={banner}
          aiNotice={aiNotice}
          onStructure={structure}
          onSuggestReasons={suggestReasons}
        />
      ) : (
        <FreeIntake draft={draft} edit={edit} locked={locks.fields} />
      )}
      <div className="row reception-actions">
        <button type="button" className="ob-btn primary" disabled={locks.controls} onClick={save}>
          {saving ? uiText('Сохраняем…', 'Saving…') : nextIsPrimary ? uiText('Сохранить', 'Save') : uiText('Добавить повторный приём', 'Add Follow-up Visit')}
        </button>
        {statusLine}
      </div>
    </div>
  );

  const body = onlyPrimary ? (
    <>
      <p className="muted reception-head-note">{HEAD_NOTE}</p>
      {commercial ? <LeadContactNote mark={leadMark} /> : null}
      {primary ? (
        <>
          <SessionRecordCard record={primary} expanded commercial={commercial} />
          {status.kind === 'error' ? statusLine : null}
          {commercial ? (
            <ConsultationPlan
              terminalUserId={terminalUserId}
              contextText={contextText}
              planText={planText}
              planNotice={planNotice}
              onPlanChange={(text) => dispatch({ type: 'planEdited', text })}
              onSave={savePlan}
              prepareMessage={async (t) => pseudonymise(t, withLeadNames(await caseMarkerMap(caseId), leadMark))}
            />
          ) : null}
        </>
      ) : (
        form
      )}
    </>
  ) : (
    <>
      <RecordHistory records={records} loading={loading} embedded={embedded} commercial={commercial} />
      {form}
    </>
  );

  return (
    <section className={embedded ? 'reception-journal embedded' : 'card reception-journal'}>
      <RecordGate of={gate} loadingText={uiText('Загрузка приёмов…', 'Loading visits...')}>
        {body}
      </RecordGate>
      <ReceptionTools primaryOnly={primaryOnly} showAll={showAll} commercial={commercial} onToggleHistory={() => dispatch({ type: 'historyToggled' })} />
    </section>
  );
}
