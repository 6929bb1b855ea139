// Whether a guarded request is waiting for the profile's people (the list
// being read after unlock, or the changes since before the request), for
// the one notice that tells the user why nothing has gone yet. A wait shorter
// than a moment (the usual read of the changes) is never shown.
export const GUARD_WAIT_SHOWN_AFTER_MS = 300;

// The notice's text: ru, en.
export const PEOPLE_LOADING_TEXTS = Object.freeze([
  'Загружаем людей профиля, чтобы скрыть их имена: запрос уйдёт, как только они будут загружены',
  "Loading the profile's people so that their names can be hidden: the request goes out once they are loaded",
]);

let shown = 0; // waits longer than a moment, still going on
const listeners = new Set();

function changed() {
  for (const listener of listeners) listener();
}

// Starts one wait; the function it returns ends it.
export function beginGuardWait(shownAfterMs = GUARD_WAIT_SHOWN_AFTER_MS) {
  let counted = false;
  const timer = setTimeout(() => {
    counted = true;
    shown += 1;
    if (shown === 1) changed();
  }, shownAfterMs);
  return () => {
    clearTimeout(timer);
    if (!counted) return;
    counted = false;
    shown -= 1;
    if (shown === 0) changed();
  };
}

export function guardWaiting() {
  return shown > 0;
}

export function subscribeGuardWait(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
