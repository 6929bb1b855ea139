// A row of toggle chips: protocols, sub-modes, document categories and stages.
import React from 'react';

export default function Chips({ label, items, selected, onChoose }) {
  return (
    <div className="ai-chips" role="group" aria-label={label}>
      {items.map((item) => (
        <button
          key={item.id}
          type="button"
          title={item.hint}
          aria-pressed={item.id === selected}
          className={item.id === selected ? 'ai-chip active' : 'ai-chip'}
          onClick={() => onChoose(item.id)}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}
