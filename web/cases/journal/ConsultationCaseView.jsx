// One consultation client: the head, the mode tabs, and in "Приёмы" the
// visit strip over the visit form with the reception card block.
import React, { useCallback, useId, useRef, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { TabPanel } from '../../common/Tabs.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { loadCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { listSessionRecords } from '../../common/cases/consultation/api.js';
import {
  OPENING_VISIT,
  caseViewSubtitle,
  caseViewTitle,
  journalModules,
  selectionAfterLoad,
  selectionAfterSave,
  startedVisit,
  summaryFilled,
} from './journal.js';
import { loadConsultationSummary } from '../reception/consultationSummary.js';
import CaseSummaryView from '../expertise/CaseSummaryView.jsx';
import ExpertiseView from '../expertise/ExpertiseView.jsx';
import { isRegistryEnabled } from '../../common/cases/model/registry.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import ReceptionJournal from '../reception/ReceptionJournal.jsx';
import ConsultationVisitForm from './ConsultationVisitForm.jsx';
import { CollapsibleStep, ConsultationModeNav, VisitStrip } from './journalParts.jsx';
import { caseArtifactsKey, consultationSummaryKey, sessionRecordsKey } from '../../common/cases/api.js';

const NO_ARTIFACTS = Object.freeze({});

// The case's primary reception card (null while it has none), or null until
// it is first read. A save of the case's records reads it again.
function usePrimaryCard(caseId, receptionOn) {
  const read = useCommand(sessionRecordsKey(caseId, 'primary'), async () => {
    if (!receptionOn) return { record: null };
    try {
      const rows = await listSessionRecords(caseId);
      return { record: (rows ?? []).find((r) => Number(r.session_no) === 0) ?? null };
    } catch {
      return { record: null };
    }
  });
  return read.data;
}

export default function ConsultationCaseView({ cfg, caseId, onBack }) {
  const commercial = isCommercial(cfg);
  const modules = journalModules(cfg);
  const terminalUserId = cfg?.terminal_user_id;
  const [mode, setMode] = useState('visits');
  const tabsId = useId();
  const [visits, setVisits] = useState(null);
  const [selection, setSelection] = useState(OPENING_VISIT);
  const [newToken, setNewToken] = useState(0);
  const primary = usePrimaryCard(caseId, modules.reception);
  // The head waits for the case's record; a failed read shows an empty head.
  const artifactsRead = useCommand(caseArtifactsKey(caseId), () => loadCaseArtifacts(caseId));
  const artifacts = artifactsRead.data ?? (artifactsRead.error !== null ? NO_ARTIFACTS : null);
  // Whether the summary has its results, for the mark on its tab; the summary's
  // save reads it again.
  const filled = useCommand(consultationSummaryKey(caseId, 'filled'), () => loadConsultationSummary(caseId).then(summaryFilled, () => false), {
    initialData: false,
  }).data;

  const shownVisits = useRef(null);
  const entriesChanged = useCallback((list) => {
    const previous = shownVisits.current;
    shownVisits.current = list;
    setVisits(list);
    setSelection((sel) => selectionAfterLoad(sel, previous, list));
  }, []);

  const savedIdChanged = useCallback((id, token) => setSelection((sel) => selectionAfterSave(sel, id, token)), []);

  const choose = (next) => {
    if (next.kind !== 'new-visit') return setSelection(next);
    const token = newToken + 1;
    setNewToken(token);
    setSelection(startedVisit(token));
  };

  const title = artifacts ? caseViewTitle(artifacts) : '';
  const subtitle = artifacts ? caseViewSubtitle(artifacts, { commercial, registryOn: isRegistryEnabled(cfg) }) : '';
  const head = (
    <section className="card consultation-case-head">
      <div>
        <h2>{title}</h2>
        {subtitle ? <p className="subtitle">{subtitle}</p> : null}
      </div>
      <button type="button" className="secondary" onClick={onBack}>
        {uiText('← К списку', '← Back to list')}
      </button>
    </section>
  );
  if (!modules.reception && !modules.consultation) {
    return (
      <div className="consultation-case workspace-panel">
        {head}
        <section className="card">
          <p>
            {uiText('Включите «Журнал приёма» или «Журнал консультаций» в Настройках.', "Enable 'Reception Journal' or 'Consultation Journal' in Settings.")}
          </p>
        </section>
      </div>
    );
  }

  const intakeBlock = modules.reception
    ? () =>
        primary ? (
          <CollapsibleStep
            title={uiText('Причины обращения (Карточка)', 'Reasons for referral (Card)')}
            initiallyOpen={primary.record === null}
            filled={primary.record !== null}
          >
            <ReceptionJournal caseId={caseId} embedded primaryOnly commercial={commercial} terminalUserId={terminalUserId} />
          </CollapsibleStep>
        ) : null
    : undefined;

  return (
    <div className="consultation-case workspace-panel">
      {head}
      <ConsultationModeNav id={tabsId} mode={mode} onChange={setMode} summaryFilled={filled} />
      <TabPanel tabsId={tabsId} selected={mode} className="consultation-mode-panel">
        {mode === 'visits' ? (
          <section className="card consultation-visits">
            <VisitStrip visits={modules.consultation ? (visits ?? []) : []} selection={selection} onSelect={choose} />
            {modules.consultation ? (
              <ConsultationVisitForm
                caseId={caseId}
                terminalUserId={terminalUserId}
                commercial={commercial}
                embedded
                hideEntryList
                externalEntryId={selection.kind === 'visit' ? selection.entryId : ''}
                forceNewSessionToken={newToken}
                onEntriesChange={entriesChanged}
                onSavedEntryIdChange={savedIdChanged}
                renderIntakeBlock={intakeBlock}
              />
            ) : null}
          </section>
        ) : null}
        {mode === 'expertise' ? <ExpertiseView cfg={cfg} caseId={caseId} /> : null}
        {mode === 'summary' ? <CaseSummaryView cfg={cfg} caseId={caseId} /> : null}
      </TabPanel>
    </div>
  );
}
