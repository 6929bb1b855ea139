// The page's root: the profile gate until a profile is unlocked, then what
// the unlock opens (AfterGate.jsx: the onboarding, the educator set-up or a
// workspace). The page loads with it only the gate's own code; the rest is
// loaded once the gate's first frame is drawn, while the user types the
// password, so that the unlock finds it there.
import React, { useEffect, useState } from 'react';
import { LoadingCard } from '../common/fields.jsx';
import { errorText } from '../common/invoke.js';
import { useScreenFocus } from '../common/useScreenFocus.jsx';
import { afterFirstFrame } from './afterFirstFrame.js';
import ProfileGate from './gate/ProfileGate.jsx';
import { GATE_KIND } from './frameView.js';
import { OpenFailed, ShellFrame } from './ShellFrame.jsx';

const loadAfterGate = () => import('./AfterGate.jsx');

// The document library waits until after the gate's first frames, so that
// the password field comes first.
const GATE_LOAD_DELAY_MS = 500;

// firstProfiles: the profile list's answer asked for before the first render;
// firstGate: the gate's state as its first frame drawn before React left it.
export default function AppRoot({ firstProfiles = null, firstGate = null }) {
  const [unlocked, setUnlocked] = useState(false);
  // Once unlocked: {AfterGate, session}, or {failed} when its script could
  // not be loaded.
  const [opened, setOpened] = useState(null);

  useEffect(() => {
    afterFirstFrame().then(() => loadAfterGate().catch(() => {}));
  }, []);
  useEffect(() => {
    if (unlocked) return undefined;
    const timer = setTimeout(
      () =>
        loadAfterGate()
          .then((m) => m.loadWordBuilders())
          .catch(() => {}),
      GATE_LOAD_DELAY_MS,
    );
    return () => clearTimeout(timer);
  }, [unlocked]);

  const open = () => {
    setUnlocked(true);
    loadAfterGate().then(
      (m) => setOpened({ AfterGate: m.default, session: m.openSession() }),
      (e) => setOpened({ failed: 'Не удалось загрузить данные установки: ' + errorText(e) }),
    );
  };
  const warm = (unlocking) =>
    loadAfterGate().then(
      (m) => m.warmWorkspace(unlocking),
      () => {},
    );

  // The gate's frame keeps the focus in it; past the gate, the next screen
  // sees to it.
  const mainRef = useScreenFocus(unlocked ? 'loading' : 'gate', { skip: '.terminal-header', onFirst: false, enabled: !opened?.AfterGate });

  if (opened?.AfterGate) return <opened.AfterGate session={opened.session} />;
  let body;
  if (opened?.failed) body = <OpenFailed message={opened.failed} />;
  else if (unlocked) body = <LoadingCard text="Проверяем данные установки…" />;
  else body = <ProfileGate firstList={firstProfiles} firstState={firstGate} onUnlocking={warm} onAuthorized={open} />;
  // The gate's header is the one the installation shows while it loads.
  return (
    <ShellFrame kind={GATE_KIND} ref={mainRef}>
      {body}
    </ShellFrame>
  );
}
