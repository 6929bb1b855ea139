// The individual prevention routes (IPR) of one registry person: the person
// is chosen from the registry, then that person's plans are listed, created,
// given a status, and opened in the card editor; "Save IEP" stores the card
// with the plan's other content. The selected person is the workspace's
// selected registry subject, shared with the registry and the consultations.
// The screen's state and its changes are in iprScreenModel.js.
import React, { useEffect, useMemo, useReducer, useRef } from 'react';
import './individual.css';
import { listRegistrySubjects, loadRegistryProfile } from '../../common/cases/caseRecords.js';
import { loadCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { sortPlans, sortRegistrySubjects } from '../../common/cases/model/listSort.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { errorText } from '../../common/invoke.js';
import { useCommand } from '../../common/useCommand.jsx';
import { RecordGate, gateOf } from '../../common/useStoredRecord.jsx';
import { useWordExport } from '../../common/word/useWordExport.jsx';
import { sectionsDocumentBytes } from '../../common/word/wordExport.js';
import { ModuleSlot } from '../../common/moduleSlot.jsx';
import { createIpr, iprKey, listConsultationVisits, listIprs, updateIpr } from './api.js';
import { Introduction } from './IprIntro.jsx';
import IprJournal from './IprJournal.jsx';
import IprPersonChoice from './IprPersonChoice.jsx';
import IprPlanView from './IprPlanView.jsx';
import { iprDocumentFileName, iprDocumentInput } from './iprCardDocument.js';
import { IPR_STATUS_LABELS, newPlanTitle, planContentKey, planTitle, saveChanges } from './iprPlans.js';
import {
  documentSubjectName,
  answerFor,
  initialIprScreenState,
  iprScreenReducer,
  followingTheRead,
  isBusy,
  nextSelection,
  outgoingNames,
  selectedPlanOf,
  taggedRead,
} from './iprScreenModel.js';

const NO_ARTIFACTS = {};
const NO_VISITS = [];
const NO_SUBJECTS = [];

export default function IprScreen({ cfg, registrySubjectId, onRegistrySubjectSelect, onOpenRegistry, terminalUserId }) {
  const registryOn = cfg?.registry_enabled === true;
  const commercial = isCommercial(cfg);
  const subjectId = registryOn && registrySubjectId ? registrySubjectId : null;
  const [state, dispatch] = useReducer(iprScreenReducer, undefined, initialIprScreenState);
  const word = useWordExport();

  const acting = useRef(false);

  // The person list is read whenever the person choice shows: on arrival and
  // on each return from a person's journal.
  const subjectList = useCommand(iprKey('subjects'), () => listRegistrySubjects(), { enabled: registryOn && !subjectId, initialData: [] });
  const subjects = subjectList.data ?? NO_SUBJECTS;
  // The person's profile, visits and case artifacts, read anew for each choice
  // of a person; until a read answers, the screen shows none of them.
  const selectionRef = useRef({ subjectId: null, count: 0 });
  selectionRef.current = nextSelection(selectionRef.current, subjectId);
  const selection = selectionRef.current.count;
  const withSubject = { enabled: subjectId !== null };
  const profileRead = useCommand(iprKey('profile', subjectId, selection), () => taggedRead(selection, subjectId, loadRegistryProfile), withSubject);
  const visitsRead = useCommand(iprKey('visits', subjectId, selection), () => taggedRead(selection, subjectId, listConsultationVisits), withSubject);
  const profile = answerFor(profileRead.data, selection, null);
  const visits = answerFor(visitsRead.data, selection, NO_VISITS);
  const artifactsRead = useCommand(
    iprKey('artifacts', subjectId, selection, visits.length),
    () => taggedRead(selection, subjectId, async (id) => (await loadCaseArtifacts(id)) ?? {}),
    withSubject,
  );
  const caseArtifacts = answerFor(artifactsRead.data, selection, NO_ARTIFACTS);

  // The person's plans, read for each choice of a person and after each
  // action; the selected plan stays selected only while it is listed. The read
  // makes the screen busy and clears the error line; a failure shows there.
  const plans = useCommand(iprKey('plans', subjectId), () => listIprs(subjectId), { enabled: subjectId !== null });
  const readPlans = plans.reload;
  useEffect(() => {
    dispatch({ type: 'subject' });
  }, [subjectId]);
  useEffect(() => {
    if (plans.data) dispatch({ type: 'plansRead', rows: plans.data });
  }, [plans.data]);
  useEffect(() => {
    if (plans.isLoading || plans.error) dispatch({ type: 'error', error: plans.error });
  }, [plans.isLoading, plans.error]);

  const busy = isBusy(state) || plans.isLoading || followingTheRead(state, plans.data);
  const selectedPlan = selectedPlanOf(state);
  const contentKey = planContentKey(selectedPlan);
  useEffect(() => {
    dispatch({ type: 'workingFrom', plan: selectedPlan });
    // Only a change of the plan or of its content columns reloads the copies.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [contentKey]);

  // One action at a time: a second press while one runs does nothing.
  const act = async (work) => {
    if (acting.current) return;
    acting.current = true;
    dispatch({ type: 'begin' });
    dispatch({ type: 'error', error: null });
    try {
      await work();
    } catch (err) {
      dispatch({ type: 'error', error: errorText(err) });
    } finally {
      acting.current = false;
      dispatch({ type: 'end' });
    }
  };

  const newPlan = () =>
    act(async () => {
      const id = subjectId;
      const planId = await createIpr(id, newPlanTitle());
      // Another person chosen meanwhile: their journal stays as it is.
      if (selectionRef.current.subjectId !== id) return;
      dispatch({ type: 'created', planId });
      await readPlans();
    });

  const save = () =>
    act(async () => {
      const planId = state.selectedPlanId;
      const changes = saveChanges(state.working);
      await updateIpr(planId, changes);
      dispatch({ type: 'saved', planId, artifacts: changes.artifacts });
      await readPlans();
    });

  const changeStatus = (status) =>
    act(async () => {
      await updateIpr(state.selectedPlanId, { status });
      await readPlans();
    });

  const exportWord = () => {
    const input = iprDocumentInput({
      subjectName: documentSubjectName(profile, subjects, subjectId),
      planTitle: planTitle(selectedPlan),
      statusLabel: IPR_STATUS_LABELS[selectedPlan?.status] ?? selectedPlan?.status ?? '',
      card: state.working.card,
      planTable: state.working.planTable,
    });
    dispatch({ type: 'exportStarted' });
    word
      .exportBytes(() => sectionsDocumentBytes(input), iprDocumentFileName(selectedPlan?.title))
      .then((r) => {
        if (r?.saved) dispatch({ type: 'exported', path: r.path });
      });
  };

  // The names are read for the person once; when they cannot be read the
  // panel's request fails instead of going out unmasked.
  const sanitizeOutgoing = useMemo(() => {
    if (!subjectId) return undefined;
    let names = null;
    return async (text) => {
      names ??= loadRegistryProfile(subjectId).then(
        (p) => outgoingNames(p, commercial),
        (err) => {
          names = null;
          throw err;
        },
      );
      return pseudonymise(text, await names);
    };
  }, [subjectId, commercial]);

  const sortedSubjects = useMemo(() => sortRegistrySubjects(subjects, state.subjectOrder), [subjects, state.subjectOrder]);
  const sortedPlans = useMemo(() => sortPlans(state.plans, state.planOrder), [state.plans, state.planOrder]);
  const errorLine = state.error ? <p className="ai-error">{state.error}</p> : null;

  if (!registryOn) {
    return (
      <div className="ipr-screen">
        <Introduction />
        <section className="card ipr-hint">
          <p>
            ИПР с персональными данными возможен только после создания реестра. Перейдите в раздел{' '}
            <button type="button" className="linkish" onClick={onOpenRegistry}>
              Реестр
            </button>{' '}
            и пройдите мастер настройки.
          </p>
        </section>
      </div>
    );
  }

  if (!subjectId) {
    return (
      <div className="ipr-screen">
        <Introduction />
        <IprPersonChoice
          subjects={subjects}
          sortedSubjects={sortedSubjects}
          commercial={commercial}
          order={state.subjectOrder}
          onOrder={(value) => dispatch({ type: 'subjectOrder', value })}
          onRegistrySubjectSelect={onRegistrySubjectSelect}
          onOpenRegistry={onOpenRegistry}
        />
        {errorLine}
      </div>
    );
  }

  const editorOpen = state.editorOpen;
  // The person's plans and their cards take no input before the plans have
  // answered.
  return (
    <div className="ipr-screen">
      <RecordGate of={gateOf(plans)} loadingText="Загрузка планов…">
        {!editorOpen ? (
          <IprJournal
            fullName={String(profile?.full_name ?? '').trim()}
            plans={state.plans}
            sortedPlans={sortedPlans}
            busy={busy}
            order={state.planOrder}
            onOrder={(value) => dispatch({ type: 'planOrder', value })}
            showDemo={state.showDemo}
            onToggleDemo={() => dispatch({ type: 'toggleDemo' })}
            onBack={() => onRegistrySubjectSelect?.(null)}
            onNewPlan={newPlan}
            onOpenPlan={(planId) => {
              dispatch({ type: 'open', planId });
              word.clearError();
            }}
          />
        ) : null}

        {!editorOpen && state.showDemo ? <ModuleSlot id="ipr" caseId={subjectId} /> : null}

        {editorOpen && selectedPlan !== null ? (
          <IprPlanView
            plan={selectedPlan}
            planCount={state.plans.length}
            busy={busy}
            card={state.working.card}
            onCardChange={(card) => dispatch({ type: 'card', card })}
            visits={visits}
            caseArtifacts={caseArtifacts}
            terminalUserId={terminalUserId}
            sanitizeOutgoing={sanitizeOutgoing}
            onBack={() => {
              dispatch({ type: 'close' });
              word.clearError();
            }}
            onStatus={changeStatus}
            onSave={save}
            onExport={exportWord}
            word={word}
            exported={state.exported}
          />
        ) : null}
      </RecordGate>
      {plans.answered ? errorLine : null}
    </div>
  );
}
