// The reception journal of a case: the primary card (session record 0) and
// the repeat receptions after it, added and never rewritten; in its
// primary-only form the structured intake of a commercial centre with the
// website-lead prefill, the AI structuring and the consultation plan.
import React, { Suspense, lazy, useCallback, useEffect, useRef, useState } from 'react';
import ArchitectSectionPanel from '../../common/ai/architect/ArchitectSectionPanel.jsx';
import { AI_CHAT_GUARDED, AI_CHAT_PATH } from '../../common/ai/aiClient.js';
import { postJsonRaw } from '../../common/ai/remoteApi.js';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import { currentEdition, uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';
import { addSessionRecord, listSessionRecords } from '../../common/cases/api.js';
import { loadCaseArtifacts, mergeCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { loadConsultationSummary, saveConsultationSummary } from '../../common/cases/consultationSummary.js';
import { listInboxLeads } from '../../common/cases/consultation/api.js';
import {
  CONCERN_KINDS,
  INITIATIVE_KINDS,
  INTAKE_FIELD_LABELS,
  REQUESTER_KINDS,
  emptyIntakeDraft,
  hasIntakeContent,
  leadSnapshot,
  sessionRecordId,
  subjectGenderOptions,
  subjectGenderValue,
} from '../../common/cases/consultation/intakeDraft.js';
import { rememberLeadCase } from '../../common/cases/consultation/leadCases.js';
import { withLeadNames } from '../../common/cases/context/leadContext.js';
import { appendDictated, buildCaseContext, caseMarkerMap } from '../../common/cases/context/caseContext.js';
import { newId } from '../../common/cases/model/roles.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { CatalogPicker } from '../../common/cases/pickers/CatalogPickers.jsx';
import { uploadCustomThemes } from '../../common/cases/pickers/customThemes.js';
import { emptyTagList } from '../../common/cases/taxonomy/sessionTags.js';
import { ParticipantMarkerField, PresetChoiceField } from './IntakeFields.jsx';
import LeadContactNote from './LeadContactNote.jsx';
import {
  INTAKE_STRUCTURE_ACTION,
  SESSION_TAGS_ACTION,
  applyIntakeStructure,
  applyLead,
  applyReasonsSuggestion,
  canApplyLead,
  customThemesInput,
  intakeAiBody,
  intakeNotesText,
  leadOptionLabel,
  formLocks,
  leadToApply,
  openLeads,
  primaryRecord,
  readIntakeStructure,
  readSessionTags,
  recordCardRows,
  recordTitle,
  recordedTimeText,
  shownRecords,
} from './receptionLogic.js';

// The neighbouring modules the journal opens on request; each is its own chunk.
const InboxPanel = lazy(() => import('../inbox/InboxPanel.jsx'));
const ConsumerBridgeCard = lazy(() => import('../consumer/ConsumerBridgeCard.jsx'));

const FREE_FIELDS = [
  ['requestSource', 'Кто обратился, по чьей инициативе, что привело к встрече.', 'Who contacted, whose initiative, what led to the meeting.'],
  ['presentingProblem', 'Что обсуждалось, что изменилось с прошлого контакта.', 'What was discussed, what changed since last contact.'],
  ['familyContext', 'Состав семьи, значимые взрослые, напряжения, ресурсы.', 'Family members, significant adults, tensions, resources.'],
  ['schoolContext', 'Класс, учителя, сверстники, цифровая среда, кружки.', 'Grade, teachers, peers, digital environment, clubs.'],
  ['strengths', 'Что уже помогает, на кого можно опереться.', 'What already helps, who can be relied upon.'],
  ['riskNotes', 'Самоповреждение, насилие, зависимости, угрозы безопасности, ухудшение.', 'Self-harm, violence, addictions, safety threats, deterioration.'],
  ['goals', 'Что делаем дальше, кому что поручено, когда следующий контакт.', 'What we do next, who is assigned to what, when next contact is.'],
];

const HEAD_NOTE = uiText(
  'На этой вкладке фиксируются только причины обращения — с чем пришёл клиент. Проблемы, которые психолог выбрал для работы, отмечаются на вкладках приёмов.',
  'This tab records only the reasons for referral — what the client came with. The problems the psychologist chose to address are recorded in the visit tabs.',
);

export function SessionRecordCard({ record, expanded = false, commercial = false }) {
  const rows = recordCardRows(record, { expanded, commercial });
  return (
    <article className="session-record-card">
      <header className="row">
        <strong>{recordTitle(record)}</strong>
        <span className="muted tiny">{recordedTimeText(record?.recorded_at)}</span>
      </header>
      {rows.length > 0 ? (
        <dl>
          {rows.map((r) => (
            <div key={r.label} className="record-row">
              <dt>{r.label}</dt>
              <dd>{r.value}</dd>
            </div>
          ))}
        </dl>
      ) : null}
    </article>
  );
}

function NotesBlock({ label, hint, notesKey, resultKey, draft, edit, busy, saving, locked, onGenerate, full }) {
  return (
    <div className={`intake-notes-block${full ? ' full' : ''}`}>
      <div>
        <label className="field">
          <span>{`${label} (${uiText('заметки', 'notes')})`}</span>
          <span className="muted tiny">{hint}</span>
          <textarea rows={5} value={draft[notesKey] ?? ''} disabled={locked} onChange={(e) => edit(notesKey, e.target.value)} />
        </label>
        <div className="row">
          <DictationButton disabled={busy || saving} onText={(t) => edit(notesKey, appendDictated(draft[notesKey], t), true)} />
          <button type="button" className="secondary" disabled={busy || saving} onClick={onGenerate}>
            {busy ? uiText('Думает…', 'Thinking…') : uiText('Сформировать (ИИ)', 'Generate (AI)')}
          </button>
        </div>
      </div>
      <label className="field">
        <span>{`${uiText('Итог: ', 'Result: ')}${label}`}</span>
        <textarea rows={5} value={draft[resultKey] ?? ''} disabled={locked} onChange={(e) => edit(resultKey, e.target.value)} />
      </label>
    </div>
  );
}

// One collapsible tool of the journal: a neighbouring module, mounted (and
// reading, polling) only while it is open.
function JournalTool({ title, children }) {
  const [open, setOpen] = useState(false);
  return (
    <details className="reception-tool" open={open} onToggle={(e) => setOpen(e.currentTarget.open)}>
      <summary>{title}</summary>
      {open ? <Suspense fallback={<p className="muted">{uiText('Загрузка…', 'Loading…')}</p>}>{children}</Suspense> : null}
    </details>
  );
}

export default function ReceptionJournal({ caseId, embedded = false, primaryOnly = false, commercial = false, terminalUserId, onPrimarySaved }) {
  const [draft, setDraft] = useState(emptyIntakeDraft);
  const [records, setRecords] = useState([]);
  const [status, setStatus] = useState({ kind: 'loading' });
  const [contextText, setContextText] = useState('');
  const [planText, setPlanText] = useState('');
  const [planNotice, setPlanNotice] = useState('');
  const [leadMark, setLeadMark] = useState(null);
  const [leads, setLeads] = useState([]);
  const [chosenLead, setChosenLead] = useState('');
  const [aiBusy, setAiBusy] = useState({});
  const [reasonsBusy, setReasonsBusy] = useState(false);
  const [aiNotice, setAiNotice] = useState('');
  // The full history can be opened from the primary card.
  const [showAll, setShowAll] = useState(false);
  const saving = status.kind === 'saving';
  const locks = formLocks(status);
  const savingRef = useRef(false);
  const caseRef = useRef(caseId);
  caseRef.current = caseId;
  const onlyPrimary = primaryOnly && !showAll;
  const structured = onlyPrimary && commercial;

  const load = useCallback(async () => {
    const asked = caseId;
    setStatus({ kind: 'loading' });
    try {
      const rows = await listSessionRecords(asked);
      if (caseRef.current !== asked) return false;
      setRecords(Array.isArray(rows) ? rows : []);
      setDraft(emptyIntakeDraft());
      setStatus({ kind: 'idle' });
      return true;
    } catch (e) {
      if (caseRef.current !== asked) return false;
      setStatus({ kind: 'error', message: `Не удалось загрузить приёмы: ${errorText(e)}` });
      return false;
    }
  }, [caseId]);

  useEffect(() => {
    setRecords([]);
    setLeadMark(null);
    setChosenLead('');
    setAiNotice('');
    load();
  }, [load]);

  const primary = primaryRecord(records);
  const nextIsPrimary = primary === null;

  useEffect(() => {
    if (!(primaryOnly && commercial) || String(caseId ?? '').trim() === '') return undefined;
    let alive = true;
    (async () => {
      const leadList = listInboxLeads(null, 20).catch(() => []);
      try {
        const [ctx, summary, artifacts, listed] = await Promise.all([
          buildCaseContext(caseId, { commercial: true }),
          loadConsultationSummary(caseId),
          loadCaseArtifacts(caseId),
          leadList,
        ]);
        if (!alive) return;
        setContextText(ctx ?? '');
        setPlanText(summary?.plan_text ?? '');
        const mark = artifacts?.ruvo_lead ?? null;
        setLeadMark(mark);
        setLeads(openLeads(listed));
        if (mark?.lead_id) setChosenLead(String(mark.lead_id));
      } catch {
        // The card works without the context; nothing is shown.
      }
    })();
    return () => {
      alive = false;
    };
  }, [caseId, primaryOnly, commercial, records.length]);

  const edit = (key, value) => {
    setDraft((d) => ({ ...d, [key]: value }));
    setStatus({ kind: 'idle' });
  };

  // Links a lead to the case: its mark is stored in the case and the lead map.
  const writeMark = (mark) => {
    setLeadMark(mark);
    rememberLeadCase(mark.lead_id, caseId);
    mergeCaseArtifacts(caseId, { ruvo_lead: mark }).catch(() => {});
  };

  const chooseLead = (id) => {
    setChosenLead(id);
    if (id === '') return;
    const lead = leads.find((l) => String(l.id) === id);
    if (lead) writeMark(leadSnapshot(lead));
  };

  const fillFromLead = () => {
    const lead = leadToApply(leads, chosenLead, leadMark);
    if (!lead) return;
    const { draft: next, mark } = applyLead(draft, lead, commercial);
    setDraft(next);
    setStatus({ kind: 'idle' });
    setAiNotice('Данные из заявки Ruvo подставлены — проверьте поля.');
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
    const { body: answer } = await postJsonRaw(AI_CHAT_PATH, body, { guard: AI_CHAT_GUARDED });
    return answer;
  };

  const structure = async (block) => {
    if (intakeNotesText(draft) === '') {
      setStatus({ kind: 'error', message: 'Напишите или надиктуйте заметки слева.' });
      return;
    }
    if (aiBusy[block]) return;
    setAiBusy((b) => ({ ...b, [block]: true }));
    setAiNotice('');
    setStatus({ kind: 'idle' });
    try {
      const result = readIntakeStructure(await aiRequest(INTAKE_STRUCTURE_ACTION));
      const applied = applyIntakeStructure(draft, result, block, commercial);
      setDraft(applied.draft);
      setAiNotice(applied.notice);
    } catch (e) {
      setStatus({ kind: 'error', message: `ИИ не смог разложить карточку: ${errorText(e)}` });
    } finally {
      setAiBusy((b) => ({ ...b, [block]: false }));
    }
  };

  const suggestReasons = async () => {
    if (intakeNotesText(draft) === '') {
      setStatus({ kind: 'error', message: 'Нужен рассказ об обращении или описание — ИИ подберёт причины по тексту.' });
      return;
    }
    if (reasonsBusy) return;
    setReasonsBusy(true);
    setAiNotice('');
    setStatus({ kind: 'idle' });
    try {
      const result = readSessionTags(await aiRequest(SESSION_TAGS_ACTION));
      const applied = applyReasonsSuggestion(draft, result, commercial);
      setDraft(applied.draft);
      setAiNotice(applied.notice);
    } catch (e) {
      setStatus({ kind: 'error', message: `ИИ не смог подобрать причины: ${errorText(e)}` });
    } finally {
      setReasonsBusy(false);
    }
  };

  const save = async () => {
    if (savingRef.current) return;
    if (!hasIntakeContent(draft)) {
      setStatus({ kind: 'error', message: 'Заполните хотя бы одно поле перед сохранением приёма.' });
      return;
    }
    savingRef.current = true;
    const saved = draft;
    setStatus({ kind: 'saving' });
    try {
      await addSessionRecord({ recordId: sessionRecordId(), caseId, contentJson: JSON.stringify(saved), isInitial: nextIsPrimary });
    } catch (err) {
      setStatus({ kind: 'error', message: `Не удалось сохранить приём: ${errorText(err)}` });
      savingRef.current = false;
      return;
    }
    await load();
    setStatus({ kind: 'saved' });
    savingRef.current = false;
    caseMarkerMap(caseId)
      .then((markers) => uploadCustomThemes({ ...customThemesInput(saved, commercial), markers }))
      .catch(() => {});
    onPrimarySaved?.();
  };

  const savePlan = async (_mode, text) => {
    const summary = await loadConsultationSummary(caseId);
    const record = await saveConsultationSummary(caseId, { ...summary, plan_text: text });
    setPlanText(record.plan_text ?? '');
    setPlanNotice('План консультации сохранён в деле.');
  };

  const leadBanner =
    structured && nextIsPrimary && (leads.length > 0 || leadMark) ? (
      <div className="lead-banner">
        <p>
          {uiText(
            'Заявка с виджета Ruvo: подставьте бриф в карточку (без копирования контактов в поля протокола).',
            'Request from Ruvo widget: insert brief into the card (without copying contacts into protocol fields).',
          )}
        </p>
        <div className="row">
          {leads.length > 0 ? (
            <label className="field">
              <span>{uiText('Заявка inbox', 'Inbox request')}</span>
              <select value={chosenLead} onChange={(e) => chooseLead(e.target.value)}>
                <option value="">{uiText('Выберите заявку…', 'Select request…')}</option>
                {leads.map((l) => (
                  <option key={l.id} value={String(l.id)}>
                    {leadOptionLabel(l)}
                  </option>
                ))}
              </select>
            </label>
          ) : null}
          <button type="button" className="secondary" disabled={!canApplyLead(chosenLead, leadMark)} onClick={fillFromLead}>
            {uiText('Заполнить из заявки Ruvo', 'Fill from Ruvo request')}
          </button>
        </div>
      </div>
    ) : null;

  const structuredFields = (
    <div className="intake-structured">
      {leadBanner}
      {aiNotice ? <p className="ok">{aiNotice}</p> : null}
      <ParticipantMarkerField
        caseId={caseId}
        commercial={commercial}
        label={INTAKE_FIELD_LABELS.contactedBy}
        hint={uiText('Роль и маркер участника: клиент, партнёр, родитель…', 'Role and participant marker: client, partner, parent...')}
        options={REQUESTER_KINDS}
        value={draft.contactedBy}
        onChange={(v) => edit('contactedBy', v)}
        disabled={locks.controls}
      />
      <fieldset className="intake-subject">
        <legend>{uiText('Объект консультирования', 'Subject of Consultation')}</legend>
        <p className="muted tiny">
          {uiText(
            'Объект карточки — тот, кто пришёл на приём: если родитель пришёл по поводу подростка, объект — родитель, пол и возраст — родителя. Когда позже придёт подросток или партнёр, заводится отдельная карточка, а участники объединяются в одном деле.',
            'The subject of the card is the person who came to the visit: if a parent came about a teenager, the subject is still the parent, and gender and age are the parent’s. When the teenager or a partner comes later, a separate card is started and the participants are joined in one case.',
          )}
        </p>
        <label className="field">
          <span>{INTAKE_FIELD_LABELS.concernSubjectGender}</span>
          <select
            value={subjectGenderValue(draft.concernSubjectGender)}
            disabled={locks.controls}
            onChange={(e) => edit('concernSubjectGender', e.target.value)}
          >
            {subjectGenderOptions().map((o) => (
              <option key={o.id} value={o.id}>
                {o.label}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>{INTAKE_FIELD_LABELS.concernSubjectAge}</span>
          <input
            type="number"
            min={0}
            max={120}
            step={1}
            value={draft.concernSubjectAge}
            placeholder={uiText('Например: 42', 'e.g. 42')}
            disabled={locks.controls}
            onChange={(e) => edit('concernSubjectAge', e.target.value)}
          />
        </label>
      </fieldset>
      <ParticipantMarkerField
        caseId={caseId}
        commercial={commercial}
        label={INTAKE_FIELD_LABELS.concernFor}
        hint={uiText(
          'Если запрос не о самом заявителе — фокусный участник (ребёнок, партнёр…).',
          'If request is not about the applicant — focus participant (child, partner...).',
        )}
        options={CONCERN_KINDS}
        value={draft.concernFor}
        onChange={(v) => edit('concernFor', v)}
        disabled={locks.controls}
      />
      <PresetChoiceField
        label={INTAKE_FIELD_LABELS.initiative}
        hint={uiText('Сам клиент, родственник, организация, направление…', 'Client themselves, relative, organization, referral...')}
        options={INITIATIVE_KINDS}
        value={draft.initiative}
        onChange={(v) => edit('initiative', v)}
        customPlaceholder={uiText('Свой вариант инициативы…', 'Custom initiative options...')}
        disabled={locks.controls}
      />
      <NotesBlock
        full
        label={INTAKE_FIELD_LABELS.primaryDescription}
        hint={HEAD_NOTE}
        notesKey="primaryDescription_notes"
        resultKey="primaryDescription"
        draft={draft}
        edit={edit}
        busy={aiBusy.primaryDescription === true}
        saving={locks.controls}
        locked={locks.fields}
        onGenerate={() => structure('primaryDescription')}
      />
      <NotesBlock
        label={uiText('Риски / красные флаги', 'Risks / Red Flags')}
        hint={uiText(
          'Угроза жизни, селфхарм, насилие, ПАВ, проблемы с законом, опека.',
          'Life threat, self-harm, violence, substance abuse, law issues, guardianship.',
        )}
        notesKey="riskNotes_notes"
        resultKey="riskNotes"
        draft={draft}
        edit={edit}
        busy={aiBusy.riskNotes === true}
        saving={locks.controls}
        locked={locks.fields}
        onGenerate={() => structure('riskNotes')}
      />
      <div className="intake-reasons">
        <p className="muted">
          {uiText(
            'Причины обращения — с чем пришли. Проблемы для работы выбираются на вкладках приёмов.',
            'Reasons for referral — what they came with. Problems to work on are selected in the visit tabs.',
          )}
        </p>
        <CatalogPicker
          profile="themes_only"
          commercial={commercial}
          hideFormatsAndMethods
          value={{ themes: draft.problemThemes ?? emptyTagList(), formats: emptyTagList(), methods: emptyTagList(), techniques: emptyTagList() }}
          onChange={(tags) => edit('problemThemes', tags.themes)}
          disabled={locks.controls}
          aiAction={
            <button
              type="button"
              className="secondary"
              disabled={locks.controls || reasonsBusy || (draft.primaryDescription.trim() === '' && draft.riskNotes.trim() === '')}
              onClick={suggestReasons}
            >
              {reasonsBusy ? uiText('ИИ подбирает…', 'AI picking…') : uiText('Подставить причины (ИИ)', 'Suggest reasons (AI)')}
            </button>
          }
        />
      </div>
    </div>
  );

  const freeFields = (
    <div className="intake-free grid-2">
      {FREE_FIELDS.map(([key, ru, en]) => (
        <label key={key} className={`field${key === 'goals' ? ' full' : ''}`}>
          <span>{INTAKE_FIELD_LABELS[key]}</span>
          <textarea rows={4} value={draft[key] ?? ''} placeholder={uiText(ru, en)} disabled={locks.fields} onChange={(e) => edit(key, e.target.value)} />
        </label>
      ))}
    </div>
  );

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
      {structured ? structuredFields : freeFields}
      <div className="row reception-actions">
        <button type="button" className="ob-btn primary" disabled={locks.controls} onClick={save}>
          {saving ? uiText('Сохраняем…', 'Saving…') : nextIsPrimary ? uiText('Сохранить', 'Save') : uiText('Добавить повторный приём', 'Add Follow-up Visit')}
        </button>
        {statusLine}
      </div>
    </div>
  );

  const loading = status.kind === 'loading';
  let body;
  if (onlyPrimary) {
    body = (
      <>
        <p className="muted reception-head-note">{HEAD_NOTE}</p>
        {commercial ? <LeadContactNote mark={leadMark} /> : null}
        {primary ? (
          <>
            <SessionRecordCard record={primary} expanded commercial={commercial} />
            {status.kind === 'error' ? statusLine : null}
            {commercial ? (
              <section className="card reception-plan">
                <h4>{uiText('План консультации', 'Consultation Plan')}</h4>
                <p className="muted tiny">
                  {uiText(
                    'Подготовьтесь к встрече, когда карточка сохранена: ИИ опирается на всё дело — карточку, приёмы и сохранённые экспертизы. План можно сформировать до первого приёма по заявке с сайта и заполненной карточке.',
                    'Prepare for the meeting once the card is saved: the AI relies on the whole case — the card, visits and saved assessments. The plan can be generated before the first visit from the website request and the filled card.',
                  )}
                </p>
                <ArchitectSectionPanel
                  terminalUserId={terminalUserId}
                  category="consultation"
                  documentContext={contextText}
                  architectContext={contextText}
                  bridgeMode="expert"
                  planButtonLabel={uiText('План консультации', 'Consultation Plan')}
                  reportButtonLabel={uiText('Отчёт по делу', 'Case Report')}
                  showReportSection={false}
                  cardSaved
                  savedPlanText={planText}
                  manualPlanText={planText}
                  onManualPlanChange={setPlanText}
                  onSaveToCard={savePlan}
                  hideBranding
                  panelIntro={uiText('Сформируйте план консультации или вставьте текст вручную.', 'Generate a consultation plan or paste text manually.')}
                  emphasizeModeButtons
                  prepareMessage={async (t) => pseudonymise(t, withLeadNames(await caseMarkerMap(caseId), leadMark))}
                />
                {planNotice ? <p className="ok">{planNotice}</p> : null}
              </section>
            ) : null}
          </>
        ) : (
          form
        )}
      </>
    );
  } else {
    body = (
      <>
        <header className="reception-head">
          <h3>{embedded ? uiText('Приём и динамика', 'Visit and Dynamics') : uiText('Приёмы и динамика', 'Visits and Dynamics')}</h3>
          <p className="muted">
            {uiText(
              'Карточка дела, жалобы, контекст и последующие встречи — отдельными записями. История не перезаписывается.',
              'Case card, complaints, context, and follow-up sessions — as separate records. History is not overwritten.',
            )}
          </p>
          {loading ? <p className="muted">{uiText('Загрузка…', 'Loading…')}</p> : null}
        </header>
        <div className="session-records">
          {shownRecords(records, false).map((r) => (
            <SessionRecordCard key={r.record_id} record={r} commercial={commercial} />
          ))}
          {records.length === 0 && !loading ? (
            <p className="muted">
              {uiText(
                'Приёмов пока нет. Сохраните карточку, чтобы начать историю сопровождения.',
                'No visits yet. Save the card to start the supervision history.',
              )}
            </p>
          ) : null}
        </div>
        {form}
      </>
    );
  }

  const tools = (
    <div className="reception-tools">
      {primaryOnly ? (
        <button type="button" className="linkish" onClick={() => setShowAll((v) => !v)}>
          {showAll ? uiText('Только карточка', 'Card only') : uiText('Вся история приёмов', 'Full visit history')}
        </button>
      ) : null}
      <JournalTool title={uiText('Заявки с сайта', 'Website requests')}>
        <InboxPanel commercial={commercial} />
      </JournalTool>
      <JournalTool title={uiText('Мост с пользовательским приложением', 'Consumer app bridge')}>
        <ConsumerBridgeCard />
      </JournalTool>
    </div>
  );

  return (
    <section className={embedded ? 'reception-journal embedded' : 'card reception-journal'}>
      {body}
      {tools}
    </section>
  );
}
