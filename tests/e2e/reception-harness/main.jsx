// A page that mounts the reception journal of one case against the real back
// end, for use before the consultation screens host it:
//   /?edition=ru&case=ID[&primary=1][&commercial=1]
import React from 'react';
import { createRoot } from 'react-dom/client';
import ReceptionJournal from '../../../web/cases/reception/ReceptionJournal.jsx';
import { subscribeOpenConsultationCase } from '../../../web/cases/inbox/events.js';
import { loadPersonMatcher } from '../../../web/common/privacy/personMatcher.js';
import '../../../web/shell/styles.css';
import '../../../web/cases/cases.css';

const params = new URLSearchParams(window.location.search);
const opened = [];
window.kovrelOpenedCases = opened;
subscribeOpenConsultationCase((id) => opened.push(id));

// The page's workspace opens once the person matcher is loaded; so does this one.
await loadPersonMatcher();
createRoot(document.getElementById('root')).render(
  <main className="terminal-shell">
    <ReceptionJournal
      caseId={params.get('case') ?? ''}
      primaryOnly={params.get('primary') === '1'}
      commercial={params.get('commercial') === '1'}
      terminalUserId="term_e2e"
    />
  </main>,
);
