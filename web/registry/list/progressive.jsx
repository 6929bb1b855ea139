// Long lists shown in steps: the first rows at once, the rest in slices,
// one after each frame is painted, so a list of thousands is on screen (and
// answers clicks) before all its rows exist, and a list read again keeps
// the rows it showed (rowsToDraw). Returns the rows of `list` to render now.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { rowsToDraw } from './progressiveRows.js';

export function useProgressiveRows(list, idOf, first = 200, slice = 2000) {
  const drawn = useRef(new Set());
  const idRef = useRef(idOf);
  idRef.current = idOf;
  // A new list starts with `first` new rows; each frame after adds `slice`.
  const [step, setStep] = useState({ list, budget: first, frame: 0 });
  let current = step;
  if (step.list !== list) {
    current = { list, budget: first, frame: 0 };
    setStep(current);
  }
  const { rows, complete } = useMemo(
    () => rowsToDraw(list, idRef.current, drawn.current, current.budget),
    // The drawn set is read as the last commit left it; `frame` asks again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [list, current.budget, current.frame],
  );
  useLayoutEffect(() => {
    drawn.current = new Set(rows.map((r) => idRef.current(r)));
  }, [rows]);
  useEffect(() => {
    if (complete) return undefined;
    let timer = null;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setStep((s) => ({ ...s, budget: slice, frame: s.frame + 1 })), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== null) clearTimeout(timer);
    };
  }, [rows, complete, slice]);
  return rows;
}
