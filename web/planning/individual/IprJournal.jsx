// The plan journal of one registry person: the way back to the list, the
// demo module switch, "New Plan", and the sorted plans to open.
import React from 'react';
import ListSortControl from '../../common/ListSortControl.jsx';
import { listSortOptions } from '../../common/cases/model/listSort.js';
import { hosts } from '../../common/hosts.js';
import { planTitle } from './iprPlans.js';

export default function IprJournal({ fullName, plans, sortedPlans, busy, order, onOrder, showDemo, onToggleDemo, onBack, onNewPlan, onOpenPlan }) {
  return (
    <section className="card ipr-journal">
      <div className="ipr-journal-head">
        <div>
          <h3>Plan Journal</h3>
          <p className="muted">{fullName !== '' ? fullName : 'Registry record'}</p>
        </div>
        <div className="ipr-journal-actions">
          <button type="button" className="btn-ghost" onClick={onBack}>
            ← Back to list
          </button>
          {hosts.architectUrl !== '' ? (
            <button type="button" className="secondary" aria-pressed={showDemo} onClick={onToggleDemo}>
              ИПР (demo)
            </button>
          ) : null}
          <button type="button" className="primary" disabled={busy} onClick={onNewPlan}>
            New Plan
          </button>
        </div>
      </div>
      {plans.length === 0 && busy ? <p className="muted">Loading…</p> : null}
      {plans.length === 0 && !busy ? <p className="muted">No IEP plans yet — click "New Plan".</p> : null}
      {plans.length > 0 ? (
        <>
          <ListSortControl options={listSortOptions()} value={order} onChange={onOrder} />
          <ul className="case-rows ipr-rows">
            {sortedPlans.map((p) => (
              <li key={p.id}>
                <button type="button" className="case-row" onClick={() => onOpenPlan(p.id)}>
                  {planTitle(p)}
                </button>
              </li>
            ))}
          </ul>
        </>
      ) : null}
    </section>
  );
}
