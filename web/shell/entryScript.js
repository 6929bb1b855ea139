// index.html names the entry script that the first frame's script loads, and
// the page's style sheet, which it links before that (web/build/chunks.js
// writes both names into the built page; the head links only the gate's
// sheet, web/shell/gate.css, so the first frame is drawn with that alone).
export const ENTRY_META = 'kovrel-entry';
export const SHEET_META = 'kovrel-sheet';

const named = (doc, name) => doc?.querySelector(`meta[name="${name}"]`)?.getAttribute('content') ?? null;

// The entry script's address as `doc` names it, or null where it names none
// (the development server's page runs the entry script itself).
export function entryScriptOf(doc) {
  return named(doc, ENTRY_META);
}

// Links the page's style sheet that `doc` names after the sheets it has, and
// settles once it is loaded or could not be (at once where none is named):
// the entry script runs with every rule there, as the screens after the gate
// need them. The sheet loads for a medium the window is not and applies
// once it is there: a sheet of the head's that applies may be waited for
// before the page is painted again, and the gate's frame is on the screen.
export function linkPageSheet(doc) {
  const href = named(doc, SHEET_META);
  if (!href) return Promise.resolve();
  return new Promise((resolve) => {
    const link = doc.createElement('link');
    link.rel = 'stylesheet';
    link.crossOrigin = '';
    link.media = 'print';
    link.href = href;
    link.onload = () => {
      link.removeAttribute('media');
      resolve();
    };
    link.onerror = () => resolve();
    doc.head.append(link);
  });
}
