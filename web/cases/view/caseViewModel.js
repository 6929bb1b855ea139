// The state of one case's screen and its transitions: the stored artifacts and
// what the screen edits of them (title, kind, notes, conclusion, analyses),
// whether they were read, the confirmation and error lines, the analysis being
// exported and the open windows (supervision token, text viewer).
//
// Until the artifacts of the open case are read, nothing the screen shows of
// them is stored: a failed read leaves empty fields, and a save of those would
// overwrite the case's notes or conclusion with nothing. So saving waits for a
// successful read, and a failed read stays on the error line until then.
export function initialCaseView({ titleHint, kindHint } = {}) {
  return {
    artifacts: {},
    title: titleHint ?? '',
    kind: kindHint ?? '',
    notes: '',
    report: '',
    analyses: [],
    // The artifacts of the open case (and hints) were read; saves wait for it.
    artifactsRead: false,
    // The text of a failed read, shown while no action error is.
    readError: null,
    // The error line of the conclusion's last failed merge, cleared once one is stored.
    reportFailure: null,
    success: null,
    error: null,
    exportingAnalysis: null,
    token: null,
    viewer: null,
  };
}

// Actions:
//   {type: 'opened', titleHint, kindHint}   another case: title and kind from the hints
//   {type: 'hinted', titleHint, kindHint}   the list's hints changed: title and kind where the stored artifacts name none
//   {type: 'loaded', artifacts, titleHint, kindHint}   the stored artifacts arrived
//   {type: 'readFailed', text}              the read failed: empty fields, saves refused
//   {type: 'notes', update}                 typed or dictated notes (a value or a function of them), once read
//   {type: 'notesSaved', artifacts, notes, typed, message}   notes: as stored; typed: the field when the save began
//   {type: 'report', text}                  the conclusion as typed or as the copilot wrote it
//   {type: 'reportFailed', text}, {type: 'reportStored'}   a merge of the conclusion failed, or one was stored
//   {type: 'analysisAdded', entry}, {type: 'analysisFailed', id, text}   an analysis listed, or not stored after all
//   {type: 'success', text}, {type: 'error', text}, {type: 'clearLines'}, {type: 'clearError'}
//   {type: 'exportingAnalysis', id}, {type: 'token', text}, {type: 'viewer', window}
// Stored texts as the screen shows them: a value of another shape (a record
// written by hand, or by an older version) shows as nothing rather than
// stopping the screen. Only what is shown is shaped; the store is untouched.
const textOf = (v) => (typeof v === 'string' ? v : '');
const shownAnalyses = (list) =>
  Array.isArray(list) ? list.filter((x) => x !== null && typeof x === 'object').map((x) => ({ ...x, label: textOf(x.label), text: textOf(x.text) })) : [];

export function caseViewReducer(state, action) {
  switch (action.type) {
    case 'opened':
      return { ...state, title: action.titleHint ?? '', kind: action.kindHint ?? '', artifactsRead: false, readError: null };
    // The list reads itself anew while a case is open, so its hints come and
    // go; they never read the case again nor touch what is typed.
    case 'hinted': {
      const a = state.artifactsRead ? state.artifacts : {};
      return { ...state, title: textOf(a.situation_title) || action.titleHint || state.title, kind: String(a.situation_kind || action.kindHint || state.kind) };
    }
    case 'loaded': {
      const a = action.artifacts ?? {};
      return {
        ...state,
        artifactsRead: true,
        readError: null,
        artifacts: a,
        title: textOf(a.situation_title) || action.titleHint || '',
        kind: String(a.situation_kind || action.kindHint || ''),
        notes: a.situation_notes_append || '',
        report: a.situation_report?.text || '',
        analyses: shownAnalyses(a.ai_analyses),
      };
    }
    case 'readFailed':
      return { ...state, artifactsRead: false, readError: action.text, artifacts: {}, notes: '', report: '', analyses: [] };
    case 'notes':
      // Notes typed before the case is read would be replaced by the stored
      // ones when the read answers: the field takes them only once it has.
      if (!state.artifactsRead) return state;
      return { ...state, notes: typeof action.update === 'function' ? action.update(state.notes) : action.update };
    // The field shows the notes as stored, unless they were typed on meanwhile.
    case 'notesSaved': {
      const kept = action.typed !== undefined && state.notes !== action.typed;
      return { ...state, artifacts: action.artifacts || state.artifacts, notes: kept ? state.notes : action.notes, success: action.message };
    }
    case 'report':
      return { ...state, report: action.text };
    case 'reportFailed':
      return { ...state, error: action.text, reportFailure: action.text };
    // A stored conclusion takes its own failure off the error line, not another's.
    case 'reportStored':
      if (state.reportFailure === null) return state;
      return { ...state, error: state.error === state.reportFailure ? null : state.error, reportFailure: null };
    case 'analysisAdded':
      return { ...state, analyses: [...state.analyses, action.entry] };
    case 'analysisFailed':
      return { ...state, analyses: state.analyses.filter((a) => a.id !== action.id), error: action.text };
    case 'success':
      return { ...state, success: action.text };
    case 'error':
      return { ...state, error: action.text };
    case 'clearError':
      return { ...state, error: null };
    case 'clearLines':
      return { ...state, success: null, error: null };
    case 'exportingAnalysis':
      return { ...state, exportingAnalysis: action.id };
    case 'token':
      return { ...state, token: action.text };
    case 'viewer':
      return { ...state, viewer: action.window };
    default:
      return state;
  }
}

// The text of the screen's error line: the last action's failure, else a failed read.
export function errorLine(state) {
  return state.error ?? state.readError;
}

// Whether the screen may write what it shows into the case's artifacts.
export function canSave(state) {
  return state.artifactsRead;
}

// Why a conclusion is refused while the case's artifacts are not read: it is
// stored as it is typed or applied, and could not be stored now. The AI
// answer stays in the panel, with its Word download.
export const REPORT_NOT_SAVED = Object.freeze([
  'Заключение не применено: данные дела не прочитаны, сохранить его нельзя. Скачайте ответ в Word или откройте дело снова.',
  'Conclusion not applied: the case data could not be read, so it cannot be saved. Download the answer as Word or open the case again.',
]);

// Why an applied conclusion is refused when its merge failed: it is not in
// the case, and the error line says why.
export const REPORT_NOT_STORED = Object.freeze([
  'Заключение не сохранено в деле. Ответ остаётся в панели — примените его ещё раз или скачайте в Word.',
  'Conclusion not saved to the case. The answer stays in the panel: apply it again or download it as Word.',
]);

// Whether a list read answered with at least one entry; a failed read counts as none.
export function hasEntries(list) {
  return Array.isArray(list) && list.length > 0;
}
