// Keyboard rules of a tab row: Left and Right move to the previous and next
// tab (round the ends), Home and End to the first and last; disabled tabs
// are passed over. The ids tie each tab to the panel it controls.

const MOVES = Object.freeze({ ArrowLeft: -1, ArrowRight: 1 });

// The index of the tab a key moves to from `current`, or null when the key
// is not a tab row key or no other tab can take the focus.
// disabled: a list of flags, one per tab (missing flags count as enabled).
export function tabKeyTarget(key, current, count, disabled = []) {
  if (!Number.isInteger(count) || count <= 0) return null;
  const enabled = (i) => disabled[i] !== true;
  const firstFrom = (start, step) => {
    for (let k = 0, i = start; k < count; k += 1, i = (i + step + count) % count) if (enabled(i)) return i;
    return null;
  };
  let target;
  if (key === 'Home') target = firstFrom(0, 1);
  else if (key === 'End') target = firstFrom(count - 1, -1);
  else if (Object.hasOwn(MOVES, key)) {
    const step = MOVES[key];
    const from = Number.isInteger(current) && current >= 0 && current < count ? current : step > 0 ? -1 : 0;
    target = firstFrom((from + step + count) % count, step);
  } else return null;
  return target === current ? null : target;
}

const safe = (v) => String(v ?? '').replace(/[^A-Za-z0-9_-]/g, '_');

export const tabElementId = (base, id) => `${safe(base)}-tab-${safe(id)}`;
export const tabPanelId = (base) => `${safe(base)}-panel`;
