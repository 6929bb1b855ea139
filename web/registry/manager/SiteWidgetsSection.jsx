import React, { useEffect, useState } from 'react';
import { errorText, invoke } from '../../common/invoke.js';
import { centerIdFromName } from './sitePortal.js';

// Site widgets of the organisation's website. This frame makes sure the
// site-portal record exists and shows its centre; the widget editor and the
// embed snippets arrive with the site-widget work.
export default function SiteWidgetsSection({ organizationName, busy }) {
  const displayName = String(organizationName ?? '').trim() || 'Моя организация';
  const [portal, setPortal] = useState(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState(null);

  useEffect(() => {
    let alive = true;
    setLoading(true);
    setError(null);
    Promise.all([
      invoke('inbox_server_status').catch(() => null),
      invoke('site_portal_ensure', { organizationName: displayName, centerId: centerIdFromName(displayName) }),
    ]).then(
      ([, record]) => {
        if (!alive) return;
        setPortal(record);
        setLoading(false);
      },
      (e) => {
        if (!alive) return;
        setError(errorText(e));
        setLoading(false);
      },
    );
    return () => {
      alive = false;
    };
  }, [displayName]);

  const centerId = portal?.center_id ?? centerIdFromName(displayName);
  return (
    <div className="site-widgets-section">
      <p className="site-widgets-heading">
        <strong>{displayName}</strong> · <code>{centerId}</code>
      </p>
      {busy ? null : loading ? <p className="muted">Загружаем настройки…</p> : null}
      {!busy && error ? <p className="error">{error}</p> : null}
    </div>
  );
}
