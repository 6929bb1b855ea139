// Bundled by calendar_workload_page.mjs into one script for headless
// Chromium: builds a journal of n work entries and packs it to .docx bytes
// with the page's own modules, timing the model and the packing apart.
import { journalDocumentToBytes } from '../../web/common/documents/journalDocument.js';
import { journalDocumentModel } from '../../web/planning/workload/journals.js';
import { newWorkEntry } from '../../web/common/workload/workEntries.js';

function entries(n) {
  const list = [];
  for (let i = 0; i < n; i += 1) {
    const day = String(1 + (i % 28)).padStart(2, '0');
    list.push({
      ...newWorkEntry('journal_4b_consultation', new Date('2026-03-15T12:00:00Z')),
      entry_id: `e${i}`,
      work_date: `2026-03-${day}`,
      time_start: '10:00',
      time_end: '10:45',
      anonymous_code: `K-${i + 1}`,
      title: `Повод обращения ${i + 1}: трудности в классе`,
      notes: `Динамика после встречи ${i + 1}: стало спокойнее, договорились о следующей встрече.`,
    });
  }
  return list;
}

window.benchJournal = async (n) => {
  const list = entries(n);
  const t0 = performance.now();
  const model = journalDocumentModel({
    formId: 'journal_4b_consultation',
    entries: list,
    periodLabel: 'март 2026 г.',
    orgName: 'Школа №3',
    specialistName: 'Ольга Петрова',
  });
  const t1 = performance.now();
  const bytes = await journalDocumentToBytes(model);
  const t2 = performance.now();
  let binary = '';
  for (let at = 0; at < bytes.length; at += 32768) binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 32768));
  return { modelMs: t1 - t0, packMs: t2 - t1, totalMs: t2 - t0, size: bytes.length, base64: btoa(binary) };
};
