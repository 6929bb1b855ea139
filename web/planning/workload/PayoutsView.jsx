// Sessions accounting and payouts of one month of calendar slots, for a
// commercial organisation.
import React, { useMemo, useState } from 'react';
import { currencyLabel, currentEdition, uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { notesWithoutPrice } from '../calendar/calendarLogic.js';
import { listCalendarSlots } from '../calendar/api.js';
import { getSpecialistProfile, payoutsKey } from '../../common/workload/api.js';
import { computePayroll, monthLabel, monthWindow, rateLine, rateOf, shiftMonth, slotDateTimeText, statusLabel } from './payroll.js';

const BADGE = { attended: 'payout-badge--ok', no_show_billed: 'payout-badge--warn' };

function Tile({ label, value, small, className = '' }) {
  return (
    <div className={`payout-tile ${className}`}>
      <span className="payout-tile-label">{label}</span>
      <strong className="payout-tile-value">{value}</strong>
      <span className="muted tiny">{small}</span>
    </div>
  );
}

// A failed read is also written to the console.
const logged = (read, what) =>
  read.catch((e) => {
    console.error(what, e);
    throw e;
  });

export default function PayoutsView() {
  const [ref, setRef] = useState(() => new Date());
  const month = monthWindow(ref);
  // The rate and the month's slots, each read again for each month shown.
  const profileRead = useCommand(payoutsKey('profile', month), () => logged(getSpecialistProfile(), 'Load specialist profile failed:'));
  const slotsRead = useCommand(payoutsKey('slots', month), () => logged(listCalendarSlots(month), 'Load calendar slots failed:'), { initialData: [] });
  const profile = profileRead.data;
  const slots = slotsRead.data;
  const error = slotsRead.error
    ? `${uiText('Не удалось загрузить сессии: ', 'Failed to load the sessions: ')}${slotsRead.error}`
    : profileRead.error
      ? `${uiText('Не удалось прочитать ставку: ', 'Failed to read the rate: ')}${profileRead.error}`
      : '';

  const rate = useMemo(() => rateOf(profile), [profile]);
  const sum = useMemo(() => computePayroll(slots, rate), [slots, rate]);
  const currency = currencyLabel();
  const locale = currentEdition() === 'intl' ? 'en-US' : 'ru-RU';

  return (
    <div className="workspace-panel-stack payouts">
      <section className="card">
        <h2>{uiText('Учет сессий и выплаты', 'Sessions Accounting & Payouts')}</h2>
        <p className="subtitle">
          {uiText('Расчет заработанных средств на основе визитов и ставок за прием', 'Calculation of earned funds based on visits and session rates')}
        </p>
      </section>
      <section className="card">
        <div className="payout-month">
          <button type="button" className="btn-ghost" onClick={() => setRef((r) => shiftMonth(r, -1))}>
            {'← '}
            {uiText('Предыдущий месяц', 'Previous Month')}
          </button>
          <strong className="payout-month-label">{monthLabel(ref, locale)}</strong>
          <button type="button" className="btn-ghost" onClick={() => setRef((r) => shiftMonth(r, 1))}>
            {uiText('Следующий месяц', 'Next Month')}
            {' →'}
          </button>
        </div>
        <ErrorLine message={error} />
        <div className="payout-tiles">
          <Tile
            label={uiText('Проведено сессий', 'Sessions Conducted')}
            value={sum.attended}
            small={`${uiText('Запланировано: ', 'Scheduled: ')}${sum.scheduled}`}
          />
          <Tile
            label={uiText('Неявки (оплачиваемые)', 'No-shows (billed)')}
            value={sum.noShowBilled}
            className="payout-tile--orange"
            small={`${uiText('Отмены вовремя: ', 'Cancelled on time: ')}${sum.cancelled}`}
          />
          <Tile
            label={uiText('Выручка за месяц', 'Revenue for the Month')}
            value={`${sum.totalRevenue.toLocaleString()} ${currency}`}
            small={uiText('Общая сумма услуг', 'Total amount of services')}
          />
          <Tile
            label={uiText('К выплате специалисту', 'Payout to Specialist')}
            value={`${sum.totalPayout.toLocaleString()} ${currency}`}
            className="payout-tile--highlight"
            small={rateLine(rate, uiText)}
          />
        </div>
      </section>
      <section className="card">
        <h3>{uiText('Детализация сессий', 'Sessions Details')}</h3>
        {sum.list.length === 0 ? (
          <p className="muted">{uiText('Нет записей за выбранный период', 'No records for the selected period')}</p>
        ) : (
          <table className="payout-table">
            <thead>
              <tr>
                <th>{uiText('Дата и время', 'Date & Time')}</th>
                <th>{uiText('Клиент', 'Client')}</th>
                <th>{uiText('Статус', 'Status')}</th>
                <th>{uiText('Стоимость', 'Price')}</th>
                <th>{uiText('Выплата', 'Payout')}</th>
                <th>{uiText('Заметки', 'Notes')}</th>
              </tr>
            </thead>
            <tbody>
              {sum.list.map((s) => (
                <tr key={s.slot_id}>
                  <td>{slotDateTimeText(s)}</td>
                  <td>{s.client_name}</td>
                  <td>
                    <span className={`payout-badge ${BADGE[s.visit_status] ?? ''}`}>{statusLabel(s.visit_status, uiText)}</span>
                  </td>
                  <td>
                    {String(s.price)} {currency}
                  </td>
                  <td>
                    <strong>
                      {String(s.payout)} {currency}
                    </strong>
                  </td>
                  <td className="payout-notes">{notesWithoutPrice(s.notes)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
    </div>
  );
}
