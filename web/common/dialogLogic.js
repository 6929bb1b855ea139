// Keyboard and pointer rules of a modal window: Tab and Shift+Tab go round
// the window's own controls, and a press outside the window's box (on its
// backdrop) is told apart from one inside it.

// The index of the control Tab moves to, or null to leave the move to the
// browser: from the last control Tab goes to the first, from the first
// Shift+Tab goes to the last; with the focus outside the window (index -1)
// it enters at the first control (the last with Shift).
export function tabTrapTarget(count, index, shift) {
  if (!Number.isInteger(count) || count <= 0) return null;
  if (!Number.isInteger(index) || index < 0 || index >= count) return shift ? count - 1 : 0;
  if (shift && index === 0) return count - 1;
  if (!shift && index === count - 1) return 0;
  return null;
}

// Whether a point lies outside a box {left, top, right, bottom}.
export function outsideBox(box, x, y) {
  if (!box) return false;
  return x < box.left || x > box.right || y < box.top || y > box.bottom;
}
