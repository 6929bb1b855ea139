// The specialist's appointment book: a week grid of calendar slots with the
// slot dialog. The rules live in calendarLogic.js; this file holds the state,
// the loads and the saves.
import React, { memo, useCallback, useMemo, useRef, useState } from 'react';
import { listCaseSummaries } from '../../common/cases/api.js';
import { currentEdition, uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import { useCommand } from '../../common/useCommand.jsx';
import { localDate } from '../../common/localDate.js';
import { calendarKey, deleteCalendarSlot, listCalendarSlots, saveCalendarSlot } from './api.js';
import {
  addDays,
  CALENDAR_STATUS_LABELS,
  dayHeading,
  defaultDialog,
  dialogFromSlot,
  GRID_HOURS,
  hourLabel,
  repeatCount,
  seriesIds,
  slotsByCell,
  slotsToSave,
  slotTimeText,
  weekDays,
  weekLabel,
  weekWindow,
} from './calendarLogic.js';
import SlotDialog from './SlotDialog.jsx';
import './calendar.css';

const NO_ROWS = [];

const locale = () => (currentEdition() === 'intl' ? 'en-US' : 'ru-RU');

function SlotCard({ slot, onOpen }) {
  const tag = slot.visit_status !== 'scheduled' ? CALENDAR_STATUS_LABELS[slot.visit_status] : null;
  return (
    <button
      type="button"
      className={`calendar-slot calendar-slot--${slot.visit_status}`}
      onClick={(e) => {
        e.stopPropagation();
        onOpen(slot);
      }}
    >
      <span className="calendar-slot-time">
        {slotTimeText(slot)}
        {slot.buffer_minutes > 0 ? <span className="calendar-slot-buffer">+{slot.buffer_minutes}м</span> : null}
      </span>
      <span className="calendar-slot-name">{slot.client_name}</span>
      {tag ? <span className="calendar-slot-tag">{uiText(tag[0], tag[1])}</span> : null}
    </button>
  );
}

// The grid of the week; it renders again only when its days, slots or
// today change. Cells are keyed by their day and hour, so a week change
// reuses them and only the cards are replaced.
const WeekGrid = memo(function WeekGrid({ days, cells, today, loc, onNew, onOpen }) {
  return (
    <div className="calendar-grid-wrap">
      <table className="calendar-grid">
        <thead>
          <tr>
            <th className="calendar-time-col">{uiText('Время', 'Time')}</th>
            {days.map((d, i) => {
              const h = dayHeading(d, loc);
              return (
                <th key={i} className={localDate(d) === today ? 'calendar-day calendar-day--today' : 'calendar-day'}>
                  <span className="calendar-day-name">{h.weekday}</span> <span className="calendar-day-num">{h.day}</span>
                </th>
              );
            })}
          </tr>
        </thead>
        <tbody>
          {GRID_HOURS.map((hour) => (
            <tr key={hour}>
              <th className="calendar-time-col">{hourLabel(hour)}</th>
              {days.map((d, i) => (
                <td
                  key={i}
                  className={localDate(d) === today ? 'calendar-cell calendar-cell--today' : 'calendar-cell'}
                  data-cell={`${i}:${hour}`}
                  onClick={() => onNew(d, hourLabel(hour))}
                >
                  {(cells.get(`${i}:${hour}`) ?? []).map((slot) => (
                    <SlotCard key={slot.slot_id} slot={slot} onOpen={onOpen} />
                  ))}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
});

export default function CalendarScreen({ cfg, onCaseSelect, onNavigate }) {
  const [ref, setRef] = useState(() => new Date());
  const [dialog, setDialog] = useState(null); // {editing, fields, ids, error, opened}
  const openings = useRef(0);
  const week = weekWindow(ref);
  const read = useCommand(calendarKey(week), async () => {
    try {
      const summaries = await listCaseSummaries();
      const slots = await listCalendarSlots(week);
      return { cases: Array.isArray(summaries) ? summaries : [], slots };
    } catch (e) {
      console.error('Failed to load calendar data:', e);
      throw e;
    }
  });
  const slots = read.data?.slots ?? NO_ROWS;
  const cases = read.data?.cases ?? NO_ROWS;
  const loading = read.isLoading;
  const loadedOnce = read.data !== null;
  const loadError = read.error ? `${uiText('Не удалось загрузить расписание: ', 'Failed to load the schedule: ')}${read.error}` : '';

  const days = useMemo(() => weekDays(ref), [ref]);
  const cells = useMemo(() => slotsByCell(slots, days), [slots, days]);
  const today = new Date();

  const openNew = useCallback(
    (day, time) => setDialog({ editing: null, fields: defaultDialog(day, time), ids: [], error: '', opened: ++openings.current }),
    [],
  );
  const openSlot = useCallback((slot) => setDialog({ editing: slot, fields: dialogFromSlot(slot), ids: [], error: '', opened: ++openings.current }), []);
  // An answer of a dialog that was closed meanwhile leaves the one open now
  // (another slot's, or a new one being typed) as it is.
  const settleDialog = (opened, next) => setDialog((d) => (d && d.opened === opened ? next(d) : d));

  // Saves the dialog's slots one after another. The series' ids are fixed on
  // the first attempt, so a retry after a partial failure rewrites the slots
  // already stored instead of adding new ones.
  const save = async () => {
    const { editing, fields, opened } = dialog;
    const ids = editing ? [] : seriesIds(dialog.ids, repeatCount(fields));
    setDialog((d) => ({ ...d, ids, error: '' }));
    const toSave = slotsToSave(fields, { editing, cases, specialistId: cfg?.terminal_user_id ?? '', ids });
    try {
      for (const slot of toSave) await saveCalendarSlot(slot);
    } catch (e) {
      console.error('Save slot failed:', e);
      settleDialog(opened, (d) => ({ ...d, error: `Не удалось сохранить сеанс: ${errorText(e)}` }));
      return;
    }
    settleDialog(opened, () => null);
    read.reload();
  };

  const remove = async () => {
    const { editing, opened } = dialog;
    if (!(await window.confirm('Вы действительно хотите удалить этот сеанс?'))) return;
    try {
      await deleteCalendarSlot(editing.slot_id);
    } catch (e) {
      console.error('Delete slot failed:', e);
      settleDialog(opened, (d) => ({ ...d, error: `Не удалось удалить сеанс: ${errorText(e)}` }));
      return;
    }
    settleDialog(opened, () => null);
    read.reload();
  };

  const goToCase = () => {
    onCaseSelect?.(dialog.editing.case_id);
    onNavigate?.('case_workspace');
  };

  const loc = locale();
  return (
    <section className="card workspace-panel calendar-screen">
      <header className="calendar-header">
        <div>
          <h2>{uiText('Календарь', 'Calendar')}</h2>
          <p className="subtitle">
            {uiText('Управление записями клиентов, буферным временем и расчетом визитов', 'Manage appointments, break buffer, and visit billing calculation')}
          </p>
        </div>
        <div className="calendar-nav">
          <button type="button" className="btn-ghost" onClick={() => setRef(new Date())}>
            {uiText('Сегодня', 'Today')}
          </button>
          <button type="button" className="btn-ghost" onClick={() => setRef((r) => addDays(r, -7))}>
            ← {uiText('Назад', 'Back')}
          </button>
          <span className="calendar-week-label">{weekLabel(ref, loc)}</span>
          <button type="button" className="btn-ghost" onClick={() => setRef((r) => addDays(r, 7))}>
            {uiText('Вперед', 'Forward')} →
          </button>
          <button type="button" className="primary" onClick={() => openNew(new Date(), '12:00')}>
            {uiText('+ Запись', '+ Appointment')}
          </button>
        </div>
      </header>
      <ErrorLine message={loadError} />
      {/* The first load replaces the grid; a week change keeps it standing
          (the previous week's slots fall in no cell of the new days) until
          the new week's slots arrive, so the page is not rebuilt each time. */}
      {loading ? <p className="muted calendar-loading">{uiText('Загрузка расписания...', 'Loading schedule...')}</p> : null}
      {loading && !loadedOnce ? null : <WeekGrid days={days} cells={cells} today={localDate(today)} loc={loc} onNew={openNew} onOpen={openSlot} />}
      {dialog ? (
        <SlotDialog
          editing={dialog.editing}
          fields={dialog.fields}
          cases={cases}
          error={dialog.error}
          onChange={(patch) => setDialog((d) => ({ ...d, fields: { ...d.fields, ...patch } }))}
          onSave={save}
          onDelete={remove}
          onGoToCase={goToCase}
          onClose={() => setDialog(null)}
        />
      ) : null}
    </section>
  );
}
