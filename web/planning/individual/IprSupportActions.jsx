// The planned support actions of an IPR card, category by category: a quick
// pick of a listed action, an action of one's own, and the table of the
// category's actions.
import React from 'react';
import { ActionsTable } from './IprCardParts.jsx';
import { addAction, cardActions, removeAction, updateAction } from './iprCard.js';
import { SUPPORT_ACTION_CATEGORIES } from './supportActions.js';

const QUICK_PICK = '-- Быстрый выбор действия --';

export default function IprSupportActions({ card, disabled, onChange }) {
  return (
    <>
      <p className="muted">Трудовые действия и мероприятия по направлениям работы. Нажмите «＋ Добавить» в соответствующей категории.</p>
      {SUPPORT_ACTION_CATEGORIES.map((cat) => {
        const actions = cardActions(card).filter((a) => a?.category === cat.id);
        return (
          <section key={cat.id} className="card ipr-category">
            <div className="ipr-category-head">
              <h4>{cat.title}</h4>
              <div className="ipr-category-controls">
                <select
                  aria-label={`${cat.title}: быстрый выбор`}
                  value=""
                  disabled={disabled}
                  onChange={(e) => {
                    if (e.target.value !== '') onChange(addAction(card, cat.id, e.target.value));
                  }}
                >
                  <option value="">{QUICK_PICK}</option>
                  {cat.actions.map((name) => (
                    <option key={name} value={name}>
                      {name}
                    </option>
                  ))}
                </select>
                <button type="button" className="secondary" disabled={disabled} onClick={() => onChange(addAction(card, cat.id))}>
                  ＋ Своё действие
                </button>
              </div>
            </div>
            {actions.length === 0 ? (
              <p className="muted">Мероприятия не запланированы.</p>
            ) : (
              <ActionsTable
                actions={actions}
                disabled={disabled}
                onEdit={(id, key, value) => onChange(updateAction(card, id, key, value))}
                onRemove={(id) => onChange(removeAction(card, id))}
              />
            )}
          </section>
        );
      })}
    </>
  );
}
