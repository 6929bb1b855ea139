// The rows of a plan table edited by hand: add, change, delete; every change
// hands the whole table to onChange.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { addPlanRow, normalizePlanTable, planTablePreview, removePlanRow, setPlanCell } from './planTable.js';

export default function PlanRowsEditor({ table, onChange, disabled }) {
  const filled = normalizePlanTable(table, table.headers).rows.length > 0;
  return (
    <div className="plan-rows">
      <div className="plan-rows-head">
        <div>
          <h4>{uiText('Строки плана (мероприятия)', 'Plan rows (activities)')}</h4>
          <p className="muted tiny">{uiText('Строки можно добавлять, менять и удалять вручную.', 'Rows can be added, changed and deleted by hand.')}</p>
        </div>
        <button type="button" className="secondary" disabled={disabled} onClick={() => onChange(addPlanRow(table))}>
          {uiText('Добавить строку', 'Add row')}
        </button>
      </div>
      {table.rows.length === 0 ? (
        <p className="muted">
          {uiText('Строк пока нет — нажмите «Добавить строку» и заполните таблицу вручную.', "No rows yet — click 'Add row' and fill out the table manually.")}
        </p>
      ) : (
        <div className="plan-rows-scroll">
          <table className="plan-rows-table">
            <thead>
              <tr>
                {table.headers.map((h, i) => (
                  <th key={i}>{h}</th>
                ))}
                <th aria-label={uiText('Действия', 'Actions')} />
              </tr>
            </thead>
            <tbody>
              {table.rows.map((row, r) => (
                <tr key={r}>
                  {table.headers.map((h, c) => (
                    <td key={c}>
                      <input
                        type="text"
                        aria-label={`${h} ${r + 1}`}
                        value={row[c] ?? ''}
                        disabled={disabled}
                        onChange={(e) => onChange(setPlanCell(table, r, c, e.target.value))}
                      />
                    </td>
                  ))}
                  <td>
                    <button
                      type="button"
                      className="btn-ghost"
                      aria-label={uiText('Удалить строку', 'Delete row')}
                      disabled={disabled}
                      onClick={() => onChange(removePlanRow(table, r))}
                    >
                      ×
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {filled ? (
        <details className="plan-rows-preview">
          <summary>{uiText('Предпросмотр текста плана', 'Plan text preview')}</summary>
          <pre>{planTablePreview(table)}</pre>
        </details>
      ) : null}
    </div>
  );
}

export { PlanRowsEditor };
