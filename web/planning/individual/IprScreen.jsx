// The individual prevention routes (IPR) of one registry person: the person
// is chosen from the registry, then that person's plans are listed, created,
// given a status, and opened in the card editor; "Save IEP" stores the card
// with the plan's other content. The selected person is the workspace's
// selected registry subject, shared with the registry and the consultations.
import React, { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import './individual.css';
import { listRegistrySubjects, loadRegistryProfile } from '../../common/cases/caseRecords.js';
import { loadCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { sortPlans, sortRegistrySubjects, listSortOptions } from '../../common/cases/model/listSort.js';
import { isCommercial, markerFor, withNameParts } from '../../common/cases/model/roles.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import RegistryPersonPicker from '../../common/cases/pickers/RegistryPersonPicker.jsx';
import ListSortControl from '../../common/ListSortControl.jsx';
import { errorText } from '../../common/invoke.js';
import { hosts } from '../../common/hosts.js';
import { useWordExport } from '../../common/word/useWordExport.jsx';
import { sectionsDocumentBytes } from '../../common/word/wordExport.js';
import { ModuleSlot } from '../../common/moduleSlot.jsx';
import { createIpr, listConsultationVisits, listIprs, updateIpr } from './api.js';
import IprCardEditor from './IprCardEditor.jsx';
import { iprDocumentFileName, iprDocumentInput } from './iprCardDocument.js';
import {
  IPR_STATUSES,
  IPR_STATUS_LABELS,
  IPR_STATUS_OPTIONS,
  newPlanTitle,
  planContentKey,
  planTitle,
  planWorkingCopies,
  saveChanges,
  subjectName,
} from './iprPlans.js';

function Introduction() {
  return (
    <section className="card ipr-intro">
      <h2>IEP — Individualized Education Program</h2>
      <p className="muted">
        An IEP is maintained only for records in the <strong>Registry</strong> (PII and personal file data).{' '}
      </p>
    </section>
  );
}

function InfoCard() {
  return (
    <section className="card ipr-info">
      <h3>📌 Индивидуальный профилактический маршрут (ИПР / IEP)</h3>
      <p>
        Маршрут — основной инструмент психолого-педагогического сопровождения детей группы риска. Он строится на принципах индивидуальных образовательных
        программ и доказательной профилактики.
      </p>
      <p>
        По выявленным рискам и уязвимостям в сферах жизни ребёнка составляется гибкий план согласованных образовательных, социальных, психологических и
        досуговых мер — без карательных мер.
      </p>
    </section>
  );
}

// The outgoing-text rule of the card's AI panels: the person's name (and each
// part of it) and the contact person become markers, then phones, e-mails,
// documents and addresses are masked.
function outgoingNames(profile, commercial) {
  const names = new Map();
  const full = String(profile?.full_name ?? '').trim();
  if (full !== '') names.set(full, markerFor(commercial ? 'client' : 'student', 1));
  const contact = String(profile?.contact_person ?? '').trim();
  if (contact !== '' && !names.has(contact)) names.set(contact, markerFor('parent', 1));
  return withNameParts(names);
}

export default function IprScreen({ cfg, registrySubjectId, onRegistrySubjectSelect, onOpenRegistry, terminalUserId }) {
  const registryOn = cfg?.registry_enabled === true;
  const commercial = isCommercial(cfg);
  const subjectId = registryOn && registrySubjectId ? registrySubjectId : null;
  const [subjects, setSubjects] = useState([]);
  const [profile, setProfile] = useState(null);
  const [caseArtifacts, setCaseArtifacts] = useState({});
  const [visits, setVisits] = useState([]);
  const [plans, setPlans] = useState([]);
  const [selectedPlanId, setSelectedPlanId] = useState(null);
  const [editorOpen, setEditorOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState(null);
  const [subjectOrder, setSubjectOrder] = useState('name_asc');
  const [planOrder, setPlanOrder] = useState('created_desc');
  const [showDemo, setShowDemo] = useState(false);
  const [working, setWorking] = useState(() => planWorkingCopies(null));
  const word = useWordExport();
  const [exported, setExported] = useState(null);

  // Answers for a person other than the one now selected are dropped.
  const current = useRef(subjectId);
  current.current = subjectId;
  const pending = useRef(0);
  const acting = useRef(false);
  const begin = () => {
    pending.current += 1;
    setBusy(true);
  };
  const end = () => {
    pending.current -= 1;
    if (pending.current === 0) setBusy(false);
  };

  // The person list is read whenever the person choice shows: on arrival and
  // on each return from a person's journal.
  useEffect(() => {
    if (!registryOn || subjectId) return;
    let live = true;
    listRegistrySubjects()
      .then((list) => {
        if (live) setSubjects(list);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [registryOn, subjectId]);

  useEffect(() => {
    setProfile(null);
    setVisits([]);
    setShowDemo(false);
    if (!subjectId) return;
    loadRegistryProfile(subjectId)
      .then((p) => current.current === subjectId && setProfile(p))
      .catch(() => {});
    listConsultationVisits(subjectId)
      .then((v) => current.current === subjectId && setVisits(v))
      .catch(() => {});
  }, [subjectId]);

  useEffect(() => {
    if (!subjectId) {
      setCaseArtifacts({});
      return;
    }
    loadCaseArtifacts(subjectId)
      .then((a) => current.current === subjectId && setCaseArtifacts(a ?? {}))
      .catch(() => {});
  }, [subjectId, visits.length]);

  // Reads the person's plans; the selected plan stays selected only while it
  // is listed. Gives whether the read succeeded.
  const readPlans = useCallback(async (id) => {
    begin();
    setError(null);
    try {
      const list = await listIprs(id);
      if (current.current !== id) return false;
      const rows = Array.isArray(list) ? list : [];
      setPlans(rows);
      setSelectedPlanId((sel) => (rows.some((p) => p.id === sel) ? sel : null));
      return true;
    } catch (err) {
      if (current.current === id) setError(errorText(err));
      return false;
    } finally {
      end();
    }
  }, []);

  useEffect(() => {
    setPlans([]);
    setSelectedPlanId(null);
    setEditorOpen(false);
    if (subjectId) readPlans(subjectId);
  }, [subjectId, readPlans]);

  const selectedPlan = plans.find((p) => p.id === selectedPlanId) ?? null;
  const contentKey = planContentKey(selectedPlan);
  useEffect(() => {
    setWorking(planWorkingCopies(selectedPlan));
    // Only a change of the plan or of its content columns reloads the copies.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [contentKey]);

  // One action at a time: a second press while one runs does nothing.
  const act = async (work) => {
    if (acting.current) return;
    acting.current = true;
    begin();
    setError(null);
    try {
      await work();
    } catch (err) {
      setError(errorText(err));
    } finally {
      acting.current = false;
      end();
    }
  };

  const newPlan = () =>
    act(async () => {
      const id = subjectId;
      const planId = await createIpr(id, newPlanTitle());
      setSelectedPlanId(planId);
      setEditorOpen(true);
      await readPlans(id);
    });

  const save = () =>
    act(async () => {
      const changes = saveChanges(working);
      await updateIpr(selectedPlanId, changes);
      setWorking((w) => ({ ...w, artifacts: changes.artifacts }));
      await readPlans(subjectId);
    });

  const changeStatus = (status) =>
    act(async () => {
      await updateIpr(selectedPlanId, { status });
      await readPlans(subjectId);
    });

  const exportWord = () => {
    const input = iprDocumentInput({
      subjectName: profile?.full_name || subjects.find((s) => s.case_id === subjectId)?.situation_title || '',
      planTitle: planTitle(selectedPlan),
      statusLabel: IPR_STATUS_LABELS[selectedPlan?.status] ?? selectedPlan?.status ?? '',
      card: working.card,
      planTable: working.planTable,
    });
    setExported(null);
    word
      .exportBytes(() => sectionsDocumentBytes(input), iprDocumentFileName(selectedPlan?.title))
      .then((r) => {
        if (r?.saved) setExported(r.path);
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

  const sortedSubjects = useMemo(() => sortRegistrySubjects(subjects, subjectOrder), [subjects, subjectOrder]);
  const sortedPlans = useMemo(() => sortPlans(plans, planOrder), [plans, planOrder]);
  const errorLine = error ? <p className="ai-error">{error}</p> : null;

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
        <section className="card ipr-person">
          <h3>IEP of Accompanied Student</h3>
          <RegistryPersonPicker
            subjects={subjects}
            selectedCaseId={null}
            onSelect={(s) => onRegistrySubjectSelect?.(s?.case_id ?? null)}
            label="Full Name"
            hint="Enter surname and select a student from the registry — their IEP will open below."
            showGradeClass={!commercial}
          />
          {subjects.length === 0 ? (
            <p className="muted">
              Реестр пуст.{' '}
              <button type="button" className="linkish" onClick={onOpenRegistry}>
                Добавить в реестр
              </button>
            </p>
          ) : (
            <>
              <p className="muted">Or choose from the list</p>
              <ListSortControl options={listSortOptions()} value={subjectOrder} onChange={setSubjectOrder} />
              <ul className="case-rows ipr-rows">
                {sortedSubjects.map((s) => (
                  <li key={s.case_id}>
                    <button type="button" className="case-row" onClick={() => onRegistrySubjectSelect?.(s.case_id)}>
                      {subjectName(s)}
                    </button>
                  </li>
                ))}
              </ul>
            </>
          )}
        </section>
        {errorLine}
      </div>
    );
  }

  const fullName = String(profile?.full_name ?? '').trim();
  const editorShown = editorOpen && selectedPlan !== null;

  return (
    <div className="ipr-screen">
      {!editorOpen ? (
        <section className="card ipr-journal">
          <div className="ipr-journal-head">
            <div>
              <h3>Plan Journal</h3>
              <p className="muted">{fullName !== '' ? fullName : 'Registry record'}</p>
            </div>
            <div className="ipr-journal-actions">
              <button type="button" className="btn-ghost" onClick={() => onRegistrySubjectSelect?.(null)}>
                ← Back to list
              </button>
              {hosts.architectUrl !== '' ? (
                <button type="button" className="secondary" aria-pressed={showDemo} onClick={() => setShowDemo((v) => !v)}>
                  ИПР (demo)
                </button>
              ) : null}
              <button type="button" className="primary" disabled={busy} onClick={newPlan}>
                New Plan
              </button>
            </div>
          </div>
          {plans.length === 0 && busy ? <p className="muted">Loading…</p> : null}
          {plans.length === 0 && !busy ? <p className="muted">No IEP plans yet — click "New Plan".</p> : null}
          {plans.length > 0 ? (
            <>
              <ListSortControl options={listSortOptions()} value={planOrder} onChange={setPlanOrder} />
              <ul className="case-rows ipr-rows">
                {sortedPlans.map((p) => (
                  <li key={p.id}>
                    <button
                      type="button"
                      className="case-row"
                      onClick={() => {
                        setSelectedPlanId(p.id);
                        setEditorOpen(true);
                        setError(null);
                        setExported(null);
                        setExported(null);
                        word.clearError();
                      }}
                    >
                      {planTitle(p)}
                    </button>
                  </li>
                ))}
              </ul>
            </>
          ) : null}
        </section>
      ) : null}

      {!editorOpen && showDemo ? <ModuleSlot id="ipr" caseId={subjectId} /> : null}

      {editorShown ? (
        <>
          <InfoCard />
          <section className="card ipr-plan">
            <div className="ipr-plan-head">
              <h3>{planTitle(selectedPlan)}</h3>
              <button
                type="button"
                className="btn-ghost"
                onClick={() => {
                  setEditorOpen(false);
                  setError(null);
                  setExported(null);
                  word.clearError();
                }}
              >
                ← To list
              </button>
              {plans.length > 1 ? (
                <label className="field inline">
                  <span>Status:</span>
                  <select value={selectedPlan.status} disabled={busy} onChange={(e) => changeStatus(e.target.value)}>
                    {IPR_STATUS_OPTIONS.map((o) => (
                      <option key={o.value} value={o.value}>
                        {o.label}
                      </option>
                    ))}
                  </select>
                </label>
              ) : null}
            </div>
            <p>Статус: {IPR_STATUS_LABELS[selectedPlan.status] ?? selectedPlan.status}</p>
            {String(selectedPlan.description ?? '') !== '' ? <p className="muted">{selectedPlan.description}</p> : null}
            <div className="ipr-status-chips">
              {IPR_STATUSES.map((s) => (
                <button
                  key={s}
                  type="button"
                  className={s === selectedPlan.status ? 'ipr-chip active' : 'ipr-chip'}
                  disabled={busy || s === selectedPlan.status}
                  onClick={() => changeStatus(s)}
                >
                  {IPR_STATUS_LABELS[s]}
                </button>
              ))}
            </div>
            <IprCardEditor
              data={working.card}
              onChange={(card) => setWorking((w) => ({ ...w, card }))}
              disabled={busy}
              caseVisits={visits}
              caseArtifacts={caseArtifacts}
              terminalUserId={terminalUserId}
              sanitizeOutgoing={sanitizeOutgoing}
            />
            <div className="ipr-save-row">
              <button type="button" className="primary" disabled={busy} onClick={save}>
                {busy ? '…' : 'Save IEP'}
              </button>
              <button type="button" className="secondary" disabled={word.busy} onClick={exportWord}>
                {word.busy ? 'Сохранение…' : '💾 Скачать Word (.docx)'}
              </button>
            </div>
            {exported ? <p className="ok">Файл Word успешно сохранен!</p> : null}
            {word.error ? <p className="ai-error">{word.error}</p> : null}
          </section>
        </>
      ) : null}
      {errorLine}
    </div>
  );
}
