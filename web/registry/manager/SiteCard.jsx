import React from 'react';
import SiteWidgetsSection from './SiteWidgetsSection.jsx';

// The manager's card of the centre's website.
export default function SiteCard({ organizationName, enabled = true }) {
  if (!enabled) return null;
  return (
    <section className="card site-card">
      <h3>Сайт центра</h3>
      <SiteWidgetsSection organizationName={organizationName} isSchoolLike={false} busy={false} />
    </section>
  );
}
