// One run of the registry's CSV import, from the chosen file's bytes to the
// action the registry screen's reducer takes: the file read and checked,
// the new people stored, and the notice of what was stored, what was left
// out and which birth dates the calendar does not have. `reload` reads the
// list again (undefined when that failed); after a stopped run it runs
// before the notice is shown, after a whole run the screen reloads itself
// (`reloadAfter`), so the notice stays through that read.
import { importRegistryProfiles } from '../../common/cases/caseRecords.js';
import { errorText } from '../../common/invoke.js';
import { importNotice, importSkippedLines, importStoppedNotice, impossibleDateLines, readRegistryCsv } from './registryCsv.js';

export async function runRegistryImport({ bytes, commercial, reload, uiText }) {
  const parsed = readRegistryCsv(bytes);
  if (parsed.errors.length > 0) return { type: 'failed', error: parsed.errors.join(' '), from: 'csv' };
  if (parsed.profiles.length === 0) {
    return { type: 'failed', error: uiText('В файле нет строк с ФИО для импорта.', 'No rows with full name found in file for import.'), from: 'csv' };
  }
  const dateLines = impossibleDateLines(parsed.impossibleDates, uiText);
  let result;
  try {
    result = await importRegistryProfiles({ profiles: parsed.profiles, lines: parsed.lines, commercial });
  } catch (err) {
    // The registry to compare with could not be read: nobody was stored.
    const notice = importStoppedNotice({ created: 0, skipped: 0 }, uiText, parsed.unreadColumns);
    return { type: 'importStopped', notice, skippedLines: [], dateLines, error: errorText(err) };
  }
  const skippedLines = importSkippedLines(result.skippedRows, parsed.emptyLines, uiText);
  if (result.error) {
    const reloaded = await reload();
    const stale = reloaded === undefined ? ` ${uiText('Список реестра не перечитан.', 'The registry list was not read again.')}` : '';
    const notice = importStoppedNotice(result, uiText, parsed.unreadColumns);
    return { type: 'importStopped', notice, skippedLines, dateLines, error: `${result.error}${stale}` };
  }
  const notice = importNotice(result, parsed.skippedEmpty, uiText, parsed.unreadColumns);
  return { type: 'importDone', notice, skippedLines, dateLines, reloadAfter: true };
}
