// The one place that tells the user why a request has not gone yet: while a
// guarded request waits for the profile's people, a line says they are
// being loaded (privacy/guardWait.js).
import React, { useSyncExternalStore } from 'react';
import { uiText } from './edition.js';
import { PEOPLE_LOADING_TEXTS, guardWaiting, subscribeGuardWait } from './privacy/guardWait.js';

export default function PeopleLoadingNotice() {
  const waiting = useSyncExternalStore(subscribeGuardWait, guardWaiting);
  if (!waiting) return null;
  return (
    <p className="muted people-loading-notice" role="status">
      {uiText(...PEOPLE_LOADING_TEXTS)}
    </p>
  );
}
