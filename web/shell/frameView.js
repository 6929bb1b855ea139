// The window's frame around every screen of the root, as a view
// (../common/view.js): the header with the application's title and the
// subtitle of `kind`, and `content` below it. The element takes the ref
// handler "frame".
import { el } from '../common/view.js';
import { appTitle, workspaceSubtitle } from './headerTexts.js';

// The frame's kind around the profile gate.
export const GATE_KIND = 'specialist';

export function shellFrameView({ kind, shellClass = '', content }) {
  const frame = el(
    'main',
    { className: `terminal-shell${shellClass}` },
    el('header', { className: 'terminal-header' }, el('div', null, el('h1', null, appTitle()), el('p', { className: 'subtitle' }, workspaceSubtitle(kind)))),
    content,
  );
  return { ...frame, ref: 'frame' };
}
