// The row of sort buttons above a list.
import React from 'react';
import { uiText } from './edition.js';

export default function ListSortControl({ options, value, onChange, className }) {
  return (
    <div className={['list-sort', className].filter(Boolean).join(' ')} role="group" aria-label={uiText('Сортировка списка', 'List Sorting')}>
      <span className="list-sort-caption">{uiText('Сортировка', 'Sorting')}</span>
      {options.map((o) => (
        <button
          key={o.id}
          type="button"
          className={o.id === value ? 'list-sort-btn active' : 'list-sort-btn'}
          aria-pressed={o.id === value}
          onClick={() => onChange(o.id)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}
