// The shell's focus rule for a container of screens (screenFocus.js): the
// heading of each new screen takes the focus when `screenKey` changes (and
// when the container first shows one, unless `onFirst` is false), and a
// focus dropped inside the container is put back.
import { useEffect, useRef } from 'react';
import { focusScreenHeading, keepFocusInScreen } from './screenFocus.js';

export function useScreenFocus(screenKey, { skip = null, onFirst = true, enabled = true } = {}) {
  const ref = useRef(null);
  const first = useRef(true);
  useEffect(() => {
    if (!enabled) return undefined;
    const isFirst = first.current;
    first.current = false;
    if (isFirst && !onFirst) return undefined;
    return focusScreenHeading(ref.current, { skip });
  }, [screenKey, skip, onFirst, enabled]);
  useEffect(() => (enabled ? keepFocusInScreen(ref.current, { skip }) : undefined), [skip, enabled]);
  return ref;
}
