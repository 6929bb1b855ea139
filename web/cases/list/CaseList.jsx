// The "Кейсы" section: the situation cases, the new-case form, and the case
// view of the active case.
import React, { useEffect, useMemo, useState } from 'react';
import { ErrorLine } from '../../common/fields.jsx';
import ListSortControl from '../../common/ListSortControl.jsx';
import { VirtualList } from '../../common/VirtualRows.jsx';
import { listSituationCases } from '../../common/cases/caseRecords.js';
import { DEFAULT_LIST_SORT, listSortOptions, sortCaseSummaries } from '../../common/cases/model/listSort.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import { useCommandList } from '../../common/useCommand.jsx';
import CaseView from '../view/CaseView.jsx';
import NewCaseForm from './NewCaseForm.jsx';
import { caseListTexts } from './caseListLogic.js';
import { situationCasesKey } from '../../common/cases/api.js';
import { readAheadOr } from '../../common/readAhead.js';

const caseIdOf = (r) => r.case_id;

export default function CaseList({ cfg, activeCaseId, onCaseSelect, onCaseSaved, onNavigate }) {
  const commercial = isCommercial(cfg);
  const [order, setOrder] = useState(DEFAULT_LIST_SORT);
  const [formOpen, setFormOpen] = useState(false);
  // The case just saved: its row is already in the list, so opening it reads
  // nothing again (and a read still under way is dropped).
  const [justSaved, setJustSaved] = useState(null);
  const skipRead = Boolean(activeCaseId) && activeCaseId === justSaved;
  useEffect(() => {
    if (!skipRead) setJustSaved(null);
  }, [skipRead]);

  // The list is read anew each time a case is opened or closed; an open case
  // that the fresh list no longer holds is closed.
  const key = situationCasesKey(activeCaseId);
  const list = useCommandList(key, () => readAheadOr(key, listSituationCases), {
    idOf: (r) => r.case_id,
    enabled: !skipRead,
    onSettled: (fresh) => {
      if (fresh && activeCaseId && !fresh.some((r) => r.case_id === activeCaseId)) onCaseSelect?.(null);
    },
  });
  const { items: rows, isLoading: loading, error, upsert } = list;
  const sorted = useMemo(() => sortCaseSummaries(rows, order), [rows, order]);

  // The list stays in the document, hidden, while a case is open, so that
  // closing the case finds it as it was.
  const row = activeCaseId ? rows.find((r) => r.case_id === activeCaseId) : null;
  const view = activeCaseId ? (
    <CaseView
      cfg={cfg}
      caseId={activeCaseId}
      titleHint={row?.situation_title}
      kindHint={row?.situation_kind}
      onBack={() => onCaseSelect?.(null)}
      onNavigate={onNavigate}
    />
  ) : null;

  const texts = caseListTexts(commercial);
  return (
    <>
      {view}
      <section className="card workspace-panel case-list" hidden={view !== null}>
        <h2>{texts.heading}</h2>
        <p className="subtitle">{texts.lead}</p>
        <div className="case-list-actions">
          <button type="button" className="primary" onClick={() => setFormOpen((v) => !v)}>
            {formOpen ? 'Скрыть' : '+ Новый кейс'}
          </button>
        </div>
        {loading ? <p className="muted">Загрузка…</p> : null}
        <ErrorLine message={error} />
        {!loading && rows.length === 0 && !formOpen ? <p className="muted">Кейсов пока нет. Создайте первый — кнопка «Новый кейс».</p> : null}
        {rows.length > 0 ? (
          <>
            <ListSortControl options={listSortOptions()} value={order} onChange={setOrder} />
            <VirtualList
              className="case-rows"
              label={texts.heading}
              rows={sorted}
              rowKey={caseIdOf}
              estimateSize={42}
              gap={6}
              renderRow={(r) => (
                <button
                  type="button"
                  className="case-row"
                  onClick={() => {
                    setFormOpen(false);
                    onCaseSelect?.(r.case_id);
                  }}
                >
                  {r.situation_title}
                </button>
              )}
            />
          </>
        ) : null}
        {formOpen ? (
          <NewCaseForm
            commercial={commercial}
            onSaved={(id, row) => {
              upsert(row);
              setJustSaved(id);
              onCaseSaved?.(id);
              setFormOpen(false);
            }}
            onCancel={() => setFormOpen(false)}
          />
        ) : null}
      </section>
    </>
  );
}
