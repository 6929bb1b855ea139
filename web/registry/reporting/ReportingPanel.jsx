// The report for the manager: the eight counts of the last seven days, read
// for that week from their own tables, and their upload to the roll-up.
import React, { useState } from 'react';
import { BusyButton } from '../../common/fields.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { uploadWeeklyAggregate, weeklyPeriod } from '../rollup/network.js';
import { failureText, rollupMetricLabel } from '../rollup/rollupView.js';
import { AGGREGATE_KEYS, aggregateMetrics, weeklyMetricsKey } from './aggregate.js';

export default function ReportingPanel({ terminalUserId }) {
  const [period] = useState(() => weeklyPeriod());
  const read = useCommand(weeklyMetricsKey(period), () => aggregateMetrics(period), { describeError: failureText });
  const metrics = read.data;
  const [message, setMessage] = useState(null);

  async function send() {
    setMessage(null);
    try {
      await uploadWeeklyAggregate(terminalUserId, metrics, period);
      setMessage('Агрегаты отправлены в облако (без ФИО и текста сессий).');
    } catch (e) {
      setMessage(failureText(e));
    }
  }

  return (
    <section className="card reporting-panel">
      <h3>Отчёт для руководителя</h3>
      <p className="muted">Директор школы или центра видит только эти агрегаты в своём дашборде — после присоединения рабочего места по invite-коду.</p>
      <p className="muted tiny">
        {period.periodStart} — {period.periodEnd}
      </p>
      {metrics ? (
        <dl className="rollup-grid">
          {AGGREGATE_KEYS.map((k) => (
            <React.Fragment key={k}>
              <dt>{rollupMetricLabel(k)}</dt>
              <dd>{metrics[k]}</dd>
            </React.Fragment>
          ))}
        </dl>
      ) : null}
      <BusyButton onClick={send} busyLabel="Отправляем…" disabled={!metrics}>
        Отправить агрегаты в облако
      </BusyButton>
      {message || read.error ? <p className="muted">{message || read.error}</p> : null}
    </section>
  );
}
