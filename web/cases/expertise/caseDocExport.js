// Saving a case document (an expert conclusion or the summary report): the
// save dialog and save_docx, and when no path comes back or the write fails,
// the bytes as a browser download instead. No error is shown either way.
import { DOCX_MEDIA_TYPE } from '../../common/word/documentRules.js';
import { offerDownload } from '../../common/download.js';
import { aiDocumentBytes, saveWordDocument } from '../../common/word/wordExport.js';
import { caseDocFileName, caseDocSegments } from './expertiseLogic.js';

function browserDownload(bytes, fileName) {
  offerDownload(new Blob([bytes], { type: DOCX_MEDIA_TYPE }), fileName);
}

export async function exportCaseDocx(title, stem, text, segments) {
  let bytes = null;
  const build = async () => {
    bytes = await aiDocumentBytes({ title, segments: caseDocSegments(text, segments), rawFallback: text });
    return bytes;
  };
  const saved = await saveWordDocument({ build, defaultPath: caseDocFileName(stem) }).then(
    (r) => r.saved,
    () => false,
  );
  if (!saved) {
    if (bytes === null) bytes = await build();
    browserDownload(bytes, `${stem}.docx`);
  }
  return saved;
}
