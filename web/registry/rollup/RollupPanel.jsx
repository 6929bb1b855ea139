// The network part of the manager dashboard: the counts summed over the
// attached terminals, the branch chosen, the k-anonymity line and the
// children awaiting approval.
import React, { useEffect, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { useCommand } from '../../common/useCommand.jsx';
import { approveChild, fetchPendingChildren, fetchRollup, rollupKey } from './network.js';
import { failureText, kAnonymityValue, metricSections, otherMetrics, shownRecord, suppressionNote } from './rollupView.js';

function Grid({ rows }) {
  return (
    <dl className="rollup-grid">
      {rows.map((r) => (
        <React.Fragment key={r.key}>
          <dt>{r.label}</dt>
          <dd>{r.value}</dd>
        </React.Fragment>
      ))}
    </dl>
  );
}

function WaitingCard() {
  const bars = [
    ['80%', '#ef4444', 'Анна К.', uiText('Перегрузка, пора повышать чек', 'Overload, time to raise the rate')],
    ['30%', '#2dd4bf', 'Илья М.', uiText('Есть свободные слоты для ИИ-маршрутизации (КПТ, Семейная)', 'There are free slots for AI routing (CBT, Family)')],
  ];
  return (
    <div className="rollup-waiting card">
      <h4>{uiText('Ожидание подключения команды', 'Waiting for team connection')}</h4>
      <p>
        {uiText(
          'Раздайте invite-код PARENT вашим специалистам. Как только они подключатся, здесь появится агрегированная картина загрузки.',
          'Distribute the PARENT invite code to your specialists. Once they connect, an aggregated load picture will appear here.',
        )}
      </p>
      <div style={{ opacity: 0.7 }}>
        {bars.map(([pct, colour, name, caption]) => (
          <div key={name} className="rollup-bar">
            <span>
              {uiText('Психолог', 'Psychologist')} {name} — {pct}
            </span>
            <div className="rollup-bar-track">
              <div className="rollup-bar-fill" style={{ width: pct, background: colour }} />
            </div>
            <span className="muted tiny">{caption}</span>
          </div>
        ))}
      </div>
    </div>
  );
}

function loadingText(commercial, territorial) {
  if (commercial && territorial) return uiText('Загружаем сводку по филиалам…', 'Loading branch rollup...');
  if (commercial) return uiText('Загружаем сводку по команде…', 'Loading team rollup...');
  return uiText('Загружаем сводку по сети…', 'Loading network rollup...');
}

function unavailableTail(commercial, territorial) {
  if (commercial && territorial) {
    return uiText(
      '). Подключите филиалы по CHILD-… от директоров центров — здесь появятся агрегаты без ФИО клиентов.',
      '). Connect branches via CHILD-... from center directors — aggregates without client names will appear here.',
    );
  }
  if (commercial) {
    return uiText(
      '). Подключите рабочих мест психологов по invite-коду PARENT — тогда здесь появятся агрегаты без ФИО.',
      '). Connect psychologist workplaces via PARENT invite code — aggregates without names will appear here.',
    );
  }
  return uiText(
    '). Подключите рабочие места специалистов по invite-коду PARENT — тогда здесь появятся агрегаты без ФИО.',
    '). Connect specialist workplaces via PARENT invite code — aggregates without names will appear here.',
  );
}

function introText(commercial, territorial) {
  if (commercial && territorial) {
    return uiText(
      'Сетевая панель HQ: сравнение филиалов по обезличенным счётчикам. Drill-down — только до агрегатов филиала, не до карточек клиентов.',
      'HQ network panel: comparison of branches by anonymized counters. Drill-down only to branch aggregates, not to client cards.',
    );
  }
  if (commercial) {
    return uiText(
      'Панель директора центра: нагрузка подключённых психологов без персональных данных клиентов (k-anonymity).',
      'Center director panel: load of connected psychologists without client personal data (k-anonymity).',
    );
  }
  return uiText(
    'Дашборд руководителя: агрегированная картина по подключённым психологам и организациям. Это не формат DAP/SOAP — это управленческая сводка (нагрузка, кейсы, ИПР) с k-anonymity.',
    "Manager dashboard: aggregated picture of connected psychologists and organizations. This is not DAP/SOAP format — it's a management rollup (load, cases, IDP) with k-anonymity.",
  );
}

const dash = (v) => (v === undefined || v === null ? '—' : String(v));

export default function RollupPanel({ terminalUserId, territorial = false, commercial = false }) {
  const [selection, setSelection] = useState('all');
  const [approving, setApproving] = useState(null);
  const [approveError, setApproveError] = useState(null);
  // The roll-up with the children awaiting approval (none when they cannot be read).
  const read = useCommand(
    rollupKey(terminalUserId ?? null, territorial),
    async () => {
      const pendingCall = territorial ? fetchPendingChildren(terminalUserId).catch(() => []) : Promise.resolve([]);
      const [rollup, pending] = await Promise.all([fetchRollup(terminalUserId), pendingCall]);
      return { rollup, pending };
    },
    { describeError: failureText },
  );
  const loading = read.isLoading;
  const rollup = read.error ? null : (read.data?.rollup ?? null);
  const pending = read.data?.pending ?? [];
  const error = approveError ?? read.error;
  // A read clears the error line of an approval before it.
  useEffect(() => {
    if (loading) setApproveError(null);
  }, [loading]);

  async function approve(childId) {
    setApproving(childId);
    try {
      await approveChild(terminalUserId, childId);
      await read.reload();
    } catch (e) {
      setApproveError(failureText(e));
    } finally {
      setApproving((cur) => (cur === childId ? null : cur));
    }
  }

  let body;
  if (loading) body = <p className="muted">{loadingText(commercial, territorial)}</p>;
  else if (error && commercial && error.includes('node_not_found')) body = <WaitingCard />;
  else if (error) {
    body = (
      <p className="muted rollup-unavailable">
        {uiText('Сводка недоступна (', 'Rollup unavailable (')}
        {error}
        {unavailableTail(commercial, territorial)}
      </p>
    );
  } else if (!rollup) body = null;
  else {
    const territories = Array.isArray(rollup.territories) ? rollup.territories : [];
    const record = shownRecord(rollup, selection) ?? rollup;
    const hq = commercial && territorial;
    body = (
      <>
        <p className="manager-rollup-intro muted">{introText(commercial, territorial)}</p>
        {territorial && pending.length > 0 ? (
          <div className="rollup-pending">
            <h4>
              {commercial
                ? uiText('Филиалы ожидают подтверждения', 'Branches awaiting confirmation')
                : uiText('Ожидают подтверждения', 'Awaiting confirmation')}
            </h4>
            <ul className="rollup-pending-list">
              {pending.map((c) => (
                <li key={c.child_terminal_user_id}>
                  <strong>{c.organization_name || (commercial ? uiText('Филиал', 'Branch') : uiText('Организация', 'Organization'))}</strong>
                  <div className="muted tiny">{[c.settlement, c.region].filter((x) => x).join(', ')}</div>
                  <button type="button" disabled={approving === c.child_terminal_user_id} onClick={() => approve(c.child_terminal_user_id)}>
                    {approving === c.child_terminal_user_id ? '…' : uiText('Подтвердить', 'Confirm')}
                  </button>
                </li>
              ))}
            </ul>
          </div>
        ) : null}
        {territories.length > 1 ? (
          <label className="rollup-territory-filter field">
            <span>{commercial ? uiText('Филиал', 'Branch') : uiText('Территория', 'Territory')}</span>
            <select value={selection} onChange={(e) => setSelection(e.target.value)}>
              <option value="all">
                {commercial ? uiText('Все филиалы (', 'All branches (') : uiText('Все подключённые (', 'All connected (')}
                {territories.length})
              </option>
              {territories.map((t) => (
                <option key={t.key} value={t.key}>
                  {t.label} ({t.nodes})
                </option>
              ))}
            </select>
          </label>
        ) : null}
        {hq && territories.length > 0 ? (
          <div className="dashboard-section">
            <h4>{uiText('Филиалы', 'Branches')}</h4>
            <p className="muted tiny">
              {uiText(
                'Краткое сравнение узлов сети. Выберите филиал выше, чтобы увидеть детальные метрики.',
                'Brief comparison of network nodes. Select a branch above to see detailed metrics.',
              )}
            </p>
            <div className="manager-prevention-table-wrap">
              <table className="manager-prevention-table">
                <thead>
                  <tr>
                    <th>{uiText('Филиал', 'Branch')}</th>
                    <th>{uiText('Узлы', 'Nodes')}</th>
                    <th>{uiText('Консультации', 'Consultations')}</th>
                    <th>{uiText('Активные кейсы', 'Active cases')}</th>
                    <th>{uiText('Минуты', 'Minutes')}</th>
                  </tr>
                </thead>
                <tbody>
                  {territories.map((t) => (
                    <tr key={t.key}>
                      <td>
                        <button type="button" className="linkish" onClick={() => setSelection(t.key)}>
                          {t.label}
                        </button>
                      </td>
                      <td>{dash(t.nodes)}</td>
                      <td>{dash(t.metrics?.consultation_count)}</td>
                      <td>{dash(t.metrics?.active_cases)}</td>
                      <td>{dash(t.metrics?.work_minutes)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          </div>
        ) : null}
        <div className="rollup-network dashboard-section">
          <h4>{hq ? uiText('Сеть филиалов', 'Network of branches') : uiText('Сеть и конфиденциальность', 'Network and confidentiality')}</h4>
          <Grid
            rows={[
              {
                key: 'nodes',
                label: hq ? uiText('Подключено филиалов', 'Connected branches') : uiText('Подключено узлов', 'Connected nodes'),
                value: dash(record.contributing_nodes),
              },
              { key: 'k', label: 'k-anonymity', value: kAnonymityValue(record) },
            ]}
          />
          {suppressionNote(record, { commercial, territorial }) ? (
            <p className="muted tiny rollup-suppressed">{suppressionNote(record, { commercial, territorial })}</p>
          ) : null}
        </div>
        {metricSections(record.metrics, commercial).map((s) => (
          <div key={s.title} className="dashboard-section rollup-metric-group">
            <h4>{s.title}</h4>
            <Grid rows={s.rows} />
          </div>
        ))}
        {otherMetrics(record.metrics).length > 0 ? (
          <div className="dashboard-section">
            <h4>{uiText('Прочие показатели', 'Other metrics')}</h4>
            <Grid rows={otherMetrics(record.metrics)} />
          </div>
        ) : null}
      </>
    );
  }
  return <div className="rollup-panel">{body}</div>;
}
