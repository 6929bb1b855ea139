// Enter inside the wizard's form. A typed value never moves between steps
// or finishes the setup, so Enter in a field does nothing; Enter on a
// focused button (or link) keeps its own action and presses it, and Enter in
// a multi-line text starts a new line.

const PRESSABLE_INPUTS = new Set(['button', 'submit', 'reset', 'image']);

// Whether a key press of Enter on the element (tagName, type, href as the
// DOM gives them) has its default action cancelled.
export function cancelsEnter(element) {
  const tag = String(element?.tagName ?? '').toUpperCase();
  if (tag === 'TEXTAREA' || tag === 'BUTTON' || tag === 'SUMMARY') return false;
  if (tag === 'A') return !element.href;
  if (tag === 'INPUT') return !PRESSABLE_INPUTS.has(String(element.type ?? '').toLowerCase());
  return true;
}
