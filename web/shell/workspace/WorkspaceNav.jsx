// The navigation rail of both workspaces.
import React, { useEffect, useState } from 'react';
import NavIcon from './NavIcon.jsx';
import { railBlocks } from './navLogic.js';

const WIDE = '(min-width: 901px)';
const NARROW = '(max-width: 900px)';
const matches = (q) => Boolean(globalThis.window?.matchMedia?.(q).matches);

export default function WorkspaceNav({ items, activeId, onSelect }) {
  const [expanded, setExpanded] = useState(() => matches(WIDE));

  useEffect(() => {
    const mq = window.matchMedia?.(WIDE);
    if (!mq) return undefined;
    setExpanded(mq.matches);
    const onChange = (e) => setExpanded(e.matches);
    mq.addEventListener('change', onChange);
    return () => mq.removeEventListener('change', onChange);
  }, []);

  function button(item, clusterClass) {
    const classes = ['workspace-nav-item'];
    if (item.id === activeId) classes.push('active');
    if (item.id === 'settings') classes.push('workspace-nav-item--settings');
    if (clusterClass) classes.push(clusterClass);
    return (
      <div key={item.id} className="workspace-nav-block">
        <button
          type="button"
          className={classes.join(' ')}
          title={item.label}
          onClick={() => {
            onSelect(item.id);
            if (matches(NARROW)) setExpanded(false);
          }}
        >
          <NavIcon id={item.icon} />
          <span className="workspace-nav-label">{item.label}</span>
        </button>
      </div>
    );
  }

  return (
    <aside className={`workspace-sidebar${expanded ? ' workspace-sidebar--expanded' : ''}`} aria-label="Инструменты рабочего места">
      <button
        type="button"
        className="workspace-sidebar-toggle"
        aria-label={expanded ? 'Свернуть меню' : 'Развернуть меню'}
        aria-expanded={expanded}
        onClick={() => setExpanded((v) => !v)}
      >
        <span className="workspace-sidebar-toggle-bars" aria-hidden="true" />
      </button>
      <nav className="workspace-nav">
        {railBlocks(items).map((block) => {
          if (block.kind === 'item') return button(block.items[0]);
          const ai = block.kind === 'ai';
          return (
            <div key={block.items[0].id} className={ai ? 'workspace-nav-cluster workspace-nav-cluster--ai' : 'workspace-nav-cluster'}>
              {block.items.map((it) => button(it, ai ? 'workspace-nav-item--ai-cluster' : 'workspace-nav-item--cluster'))}
            </div>
          );
        })}
      </nav>
    </aside>
  );
}
