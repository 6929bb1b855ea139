// Long lists shown in steps: the first rows at once, the rest in slices
// after each paint, so a list of thousands is on screen (and usable) before
// all its rows exist. Returns how many of `total` rows to render now.
import { useEffect, useState } from 'react';

export function useProgressiveCount(total, first = 200, slice = 2000) {
  const [shown, setShown] = useState(Math.min(total, first));
  useEffect(() => {
    setShown((s) => Math.min(total, Math.max(s, first)));
  }, [total, first]);
  useEffect(() => {
    if (shown >= total) return undefined;
    const timer = setTimeout(() => setShown((s) => Math.min(total, s + slice)), 0);
    return () => clearTimeout(timer);
  }, [shown, total, slice]);
  return Math.min(shown, total);
}
