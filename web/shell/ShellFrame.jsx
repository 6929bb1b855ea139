// The window's frame around every screen of the root (frameView.js), with
// the screen below it.
import React, { forwardRef } from 'react';
import { viewToReact } from '../common/viewReact.jsx';
import { shellFrameView } from './frameView.js';

export const ShellFrame = forwardRef(function ShellFrame({ kind, shellClass = '', children }, ref) {
  return viewToReact(shellFrameView({ kind, shellClass, content: children }), { frame: ref });
});

// What the root shows when the installation cannot be opened.
export function OpenFailed({ message }) {
  return (
    <section className="card">
      <h2>Не удалось открыть Терминал</h2>
      <p className="error">{message}</p>
    </section>
  );
}
