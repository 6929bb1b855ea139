// Export of a workload journal to its Word form: the document is packed
// first (the docx library is loaded on the first export), then the save
// dialog asks for a path and save_docx writes the file.
import { saveWordDocument } from '../../common/word/wordExport.js';
import { officialForm } from '../../common/workload/officialForms.js';
import { journalDocumentModel, journalFileName } from './journals.js';

export const JOURNAL_FILTERS = Object.freeze([Object.freeze({ name: 'Word', extensions: Object.freeze(['docx']) })]);
export const CANCELLED = 'cancelled';

export async function journalDocxBytes(model) {
  return (await import('../../common/documents/journalDocument.js')).journalDocumentToBytes(model);
}

// The chosen path; fails with "cancelled" when the dialog was cancelled and
// with the back end's text when the write fails.
export async function exportJournalDocx({ formId, entries, periodLabel, orgName, specialistName }, deps) {
  const model = journalDocumentModel({ formId, entries, periodLabel, orgName, specialistName });
  const result = await saveWordDocument(
    { build: () => journalDocxBytes(model), defaultPath: journalFileName(officialForm(formId)), filters: JOURNAL_FILTERS },
    deps,
  );
  if (!result.saved) throw new Error(CANCELLED);
  return result.path;
}
