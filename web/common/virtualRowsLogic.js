// What a long list drawn as it is seen decides apart from drawing: which row
// a key moves the focus to, and which rows to draw (those in view, and the
// one holding the focus, so that scrolling it away does not drop the focus).

// The row a key takes the focus to from row `index` of `count`, or null when
// the key does not move it: the arrows by one row, Page Up and Page Down by
// `pageRows`, Home and End to the ends.
export function keyTarget(key, index, count, pageRows) {
  if (count === 0 || index === null || index === undefined) return null;
  const page = Math.max(1, Math.floor(pageRows));
  const clamp = (i) => Math.min(count - 1, Math.max(0, i));
  switch (key) {
    case 'ArrowDown':
      return clamp(index + 1);
    case 'ArrowUp':
      return clamp(index - 1);
    case 'PageDown':
      return clamp(index + page);
    case 'PageUp':
      return clamp(index - page);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

// The indexes to draw: `inView` (ascending), with `focused` among them when
// it is a row of the list. With `contiguous` (rows that stand in the flow, as
// a table's do), every row between the view and the focused one is drawn
// too, as long as they are at most `reach` rows away; a focused row farther
// off is let go.
export function rowsWithFocus(inView, focused, count, { contiguous = false, reach = 200 } = {}) {
  if (focused === null || focused === undefined || focused < 0 || focused >= count) return inView;
  if (inView.includes(focused)) return inView;
  if (!contiguous) return [...inView, focused].sort((a, b) => a - b);
  if (inView.length === 0) return [focused];
  const first = Math.min(inView[0], focused);
  const last = Math.max(inView[inView.length - 1], focused);
  if (last - first + 1 - inView.length > reach) return inView;
  return Array.from({ length: last - first + 1 }, (_, i) => first + i);
}

// The height most of the drawn rows have (the one that most share, the
// smallest among equals), or null when none is drawn. A row that wraps to a
// second line is the exception, not the rule.
export function typicalSize(heights) {
  const counts = new Map();
  for (const h of heights) if (Number.isFinite(h) && h > 0) counts.set(h, (counts.get(h) ?? 0) + 1);
  let best = null;
  for (const [h, n] of counts) if (best === null || n > counts.get(best) || (n === counts.get(best) && h < best)) best = h;
  return best;
}
