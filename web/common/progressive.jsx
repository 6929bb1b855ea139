// Long lists shown in steps: the first rows at once, the rest in slices,
// one after each frame is painted, so a list of thousands is on screen (and
// answers clicks) before all its rows exist. Returns how many of `total`
// rows to render now.
import { useEffect, useState } from 'react';

export function useProgressiveCount(total, first = 200, slice = 2000) {
  const [shown, setShown] = useState(Math.min(total, first));
  useEffect(() => {
    setShown((s) => Math.min(total, Math.max(s, first)));
  }, [total, first]);
  useEffect(() => {
    if (shown >= total) return undefined;
    let timer = null;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setShown((s) => Math.min(total, s + slice)), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== null) clearTimeout(timer);
    };
  }, [shown, total, slice]);
  return Math.min(shown, total);
}
