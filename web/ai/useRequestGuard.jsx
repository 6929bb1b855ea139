// The request guard of one screen part, closed when the part goes away.
import { useEffect, useRef } from 'react';
import { createRequestGuard } from './requestGuard.js';

export function useRequestGuard() {
  const guard = useRef(null);
  if (guard.current === null) guard.current = createRequestGuard();
  useEffect(() => {
    const g = guard.current;
    return () => g.close();
  }, []);
  return guard.current;
}
