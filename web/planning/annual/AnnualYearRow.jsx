// The school year the annual report holds, the years that have texts to
// open, and a word when the current year has none and an earlier one has.
import React from 'react';
import { uiText } from '../../common/edition.js';

export default function AnnualYearRow({ shown, current, choices, earlier, held, disabled, loading, onOpen }) {
  return (
    <>
      <div className="annual-year-row">
        <label className="annual-year">
          <span className="muted">{uiText('Учебный год', 'School year')}</span>{' '}
          <select value={shown} disabled={disabled || loading} onChange={(e) => onOpen(e.target.value)}>
            {(choices.includes(shown) ? choices : [shown, ...choices]).map((y) => (
              <option key={y} value={y}>
                {y}
              </option>
            ))}
          </select>
        </label>
        {held !== null && held !== current ? (
          <button type="button" className="btn-ghost" disabled={disabled} onClick={() => onOpen(current)}>
            {uiText(`К текущему году ${current}`, `Back to the current year ${current}`)}
          </button>
        ) : null}
      </div>
      {earlier ? (
        <p className="annual-earlier" role="status">
          {uiText(
            `В учебном году ${current} текстов отчёта пока нет. Есть отчёт за ${earlier}.`,
            `The school year ${current} has no report texts yet. There is a report for ${earlier}.`,
          )}{' '}
          <button type="button" className="secondary" disabled={disabled} onClick={() => onOpen(earlier)}>
            {uiText(`Открыть ${earlier}`, `Open ${earlier}`)}
          </button>
        </p>
      ) : null}
    </>
  );
}
