// A page that mounts the AI layer's components and hands its client and Word
// export to the end-to-end tests, for use before the screens that call them.
import React, { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { aiChat, requestArchitectHandoff } from '../../../web/common/ai/aiClient.js';
import { beginAiSession, endAiSession } from '../../../web/common/ai/aiSession.js';
import { DictationButton } from '../../../web/common/dictation/DictationButton.jsx';
import DocumentUploadCard from '../../../web/common/documents/DocumentUploadCard.jsx';
import { exportAiDocument, exportAiReply, exportDemoIpr } from '../../../web/common/word/wordExport.js';
import { loadPersonMatcher } from '../../../web/common/privacy/personMatcher.js';

function Harness() {
  const [context, setContext] = useState('');
  const [notes, setNotes] = useState('');
  return (
    <main>
      <DocumentUploadCard onContext={setContext} />
      <pre data-testid="context">{context}</pre>
      <textarea aria-label="Заметки" value={notes} onChange={(e) => setNotes(e.target.value)} />
      <DictationButton onText={(t) => setNotes((n) => (n ? `${n} ${t}` : t))} />
    </main>
  );
}

// The page's workspace opens once the person matcher is loaded; so does this one.
await loadPersonMatcher();
window.kovrelHarness = { aiChat, requestArchitectHandoff, beginAiSession, endAiSession, exportAiDocument, exportAiReply, exportDemoIpr };
createRoot(document.getElementById('root')).render(<Harness />);
