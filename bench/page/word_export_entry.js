// Bundled by word_export_page.mjs: the Word export of a journal of n work
// entries through the page's own modules, the document library loaded on the
// first export as the screens load it, and the page's idle-time warm-up.
import { loadWordBuilders, warmWordExport } from '../../web/common/word/wordExport.js';
import { journalDocxBytes } from '../../web/planning/workload/journalExport.js';
import { journalDocumentModel } from '../../web/planning/workload/journals.js';
import { newWorkEntry } from '../../web/common/workload/workEntries.js';

function entries(n) {
  return Array.from({ length: n }, (_, i) => ({
    ...newWorkEntry('journal_4b_consultation', new Date('2026-03-15T12:00:00Z')),
    entry_id: `e${i}`,
    work_date: `2026-03-${String(1 + (i % 28)).padStart(2, '0')}`,
    time_start: '10:00',
    time_end: '10:45',
    anonymous_code: `K-${i + 1}`,
    title: `Повод обращения ${i + 1}: трудности в классе`,
    notes: `Динамика после встречи ${i + 1}: стало спокойнее, договорились о следующей встрече.`,
  }));
}

window.benchWarm = async () => {
  const t0 = performance.now();
  await warmWordExport();
  return performance.now() - t0;
};

// A busy page: the warm-up started as the workspace starts it, while tasks of
// about 10 ms follow one another for `ms` (the user at work: no idle period
// in between). Resolves with whether the warm-up finished meanwhile.
window.benchBusy = (ms) =>
  new Promise((resolve) => {
    let warmed = false;
    warmWordExport().then(() => {
      warmed = true;
    });
    const end = performance.now() + ms;
    let sink = 0;
    // Each task posts the next at once (a message, which no timer clamp delays).
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const stop = performance.now() + 10;
      while (performance.now() < stop) sink += Math.sqrt(sink + 1);
      if (performance.now() < end) channel.port2.postMessage(0);
      else resolve({ warmed, sink: sink > 0 });
    };
    channel.port2.postMessage(0);
  });

// The gate as the user meets it: the library loaded once the password field
// is shown (after the gate's delay), the password typed in `typeMs`, then the
// warm-up started at the unlock, which the back end answers after
// `unlockMs` (the key derivation); the export follows the answer at once,
// with no idle time after the workspace opens.
window.benchUnlock = async (typeMs, unlockMs) => {
  const typed = new Promise((resolve) => setTimeout(resolve, typeMs));
  setTimeout(() => loadWordBuilders().catch(() => {}), Math.min(500, typeMs));
  await typed;
  const answer = new Promise((resolve) => setTimeout(resolve, unlockMs));
  warmWordExport(undefined, undefined, answer);
  await answer;
};

window.benchExport = async (n) => {
  const list = entries(n);
  const t0 = performance.now();
  const model = journalDocumentModel({
    formId: 'journal_4b_consultation',
    entries: list,
    periodLabel: 'март 2026 г.',
    orgName: 'Школа №3',
    specialistName: 'Ольга Петрова',
  });
  const bytes = await journalDocxBytes(model);
  return { ms: performance.now() - t0, size: bytes.length };
};
