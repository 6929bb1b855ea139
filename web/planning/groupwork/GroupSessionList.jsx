// The journal of group-session plans: the loading line or the empty hint, the
// sort control and one row per plan.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { ErrorLine } from '../../common/fields.jsx';
import ListSortControl from '../../common/ListSortControl.jsx';
import { listSortOptions, sortGroupSessions } from '../../common/cases/model/listSort.js';

export default function GroupSessionList({ sessions, busy, error, order, onOrder, onNew, onOpen }) {
  return (
    <section className="card workspace-panel group-work">
      <h2>{uiText('Групповая работа', 'Group work')}</h2>
      <p className="subtitle">
        {uiText(
          'Журнал планов групповых занятий и циклов: у каждого плана — таблица строк (мероприятия, этапы, сроки), заполняемая вручную или из текста ИИ, затем сохранение и выгрузка в Word.',
          'A journal of plans for group sessions and cycles: each plan has a table of rows (activities, stages, terms) filled by hand or from AI-generated text, then saved and exported to Word.',
        )}
      </p>
      {busy && sessions.length === 0 ? <p className="muted">{uiText('Загрузка…', 'Loading…')}</p> : null}
      {!busy && sessions.length === 0 ? (
        <>
          <p className="muted">
            {uiText(
              'Пока нет планов. Создайте первый — укажите название и заполните таблицу строк.',
              'No plans yet. Create the first one — specify a name and fill out the row table.',
            )}
          </p>
          <button type="button" className="primary" onClick={onNew}>
            {uiText('Создать план', 'Create plan')}
          </button>
        </>
      ) : null}
      {sessions.length > 0 ? (
        <>
          <div className="planning-list-head">
            <h3>{uiText('В журнале планов', 'In plan journal')}</h3>
            <button type="button" className="primary" onClick={onNew}>
              {uiText('Создать план', 'Create plan')}
            </button>
          </div>
          <ListSortControl options={listSortOptions()} value={order} onChange={onOrder} />
          <ul className="case-rows">
            {sortGroupSessions(sessions, order).map((s) => (
              <li key={s.session_id}>
                <button type="button" className="case-row" onClick={() => onOpen(s)}>
                  {String(s.title ?? '').trim() === '' ? uiText('Без названия', 'Untitled') : s.title}
                </button>
              </li>
            ))}
          </ul>
        </>
      ) : null}
      <ErrorLine message={error} />
    </section>
  );
}
