// The window's frame around every screen of the root: the header with the
// application's title and the subtitle of `kind`, and the screen below it.
import React, { forwardRef } from 'react';
import { appTitle, workspaceSubtitle } from './headerTexts.js';

export const ShellFrame = forwardRef(function ShellFrame({ kind, shellClass = '', children }, ref) {
  return (
    <main className={`terminal-shell${shellClass}`} ref={ref}>
      <header className="terminal-header">
        <div>
          <h1>{appTitle()}</h1>
          <p className="subtitle">{workspaceSubtitle(kind)}</p>
        </div>
      </header>
      {children}
    </main>
  );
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
