// One tab row of the page: role="tablist" with one role="tab" button per
// item, the chosen one aria-selected and the only one in the Tab order;
// Left/Right, Home and End move between the tabs and choose them. A
// TabPanel with the same id holds what the chosen tab shows.
import React, { useRef } from 'react';
import { tabElementId, tabKeyTarget, tabPanelId } from './tabsLogic.js';

// items: [{id, label, disabled?, title?}]; tabClassName(item, selected)
// gives each button's classes; children (not tabs) follow the buttons.
export function Tabs({ id, label, items, selected, onSelect, className, tabClassName, children }) {
  const buttons = useRef([]);
  const selectedIndex = items.findIndex((item) => item.id === selected);
  // With nothing chosen the first enabled tab takes the Tab stop.
  const stop = selectedIndex >= 0 ? selectedIndex : items.findIndex((item) => !item.disabled);
  const onKeyDown = (event, index) => {
    const target = tabKeyTarget(
      event.key,
      index,
      items.length,
      items.map((item) => item.disabled === true),
    );
    if (target === null) return;
    event.preventDefault();
    buttons.current[target]?.focus();
    onSelect(items[target].id);
  };
  return (
    <div className={className} role="tablist" aria-label={label}>
      {items.map((item, index) => {
        const active = item.id === selected;
        return (
          <button
            key={item.id}
            ref={(el) => {
              buttons.current[index] = el;
            }}
            id={tabElementId(id, item.id)}
            type="button"
            role="tab"
            aria-selected={active}
            aria-controls={tabPanelId(id)}
            tabIndex={index === stop ? 0 : -1}
            disabled={item.disabled}
            title={item.title}
            className={tabClassName ? tabClassName(item, active) : undefined}
            onClick={() => onSelect(item.id)}
            onKeyDown={(e) => onKeyDown(e, index)}
          >
            {item.label}
          </button>
        );
      })}
      {children}
    </div>
  );
}

// The panel of the tab row with the same id, labelled by its chosen tab;
// a plain block while no tab row is shown (tabsId null). `as` names the
// element (a div unless told).
export function TabPanel({ tabsId, selected, className, as: Element = 'div', children }) {
  if (tabsId == null) return <Element className={className}>{children}</Element>;
  return (
    <Element role="tabpanel" id={tabPanelId(tabsId)} aria-labelledby={tabElementId(tabsId, selected)} className={className}>
      {children}
    </Element>
  );
}
