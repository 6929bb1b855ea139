// index.html names the entry script that the first frame's script loads
// (web/build/chunks.js writes the name into the built page).
export const ENTRY_META = 'kovrel-entry';

// The entry script's address as `doc` names it, or null where it names none
// (the development server's page runs the entry script itself).
export function entryScriptOf(doc) {
  return doc?.querySelector(`meta[name="${ENTRY_META}"]`)?.getAttribute('content') ?? null;
}
