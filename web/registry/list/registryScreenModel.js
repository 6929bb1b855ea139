// What the registry screen holds besides the list itself: the list's notice
// and skipped-rows lines, the one error line, the card editor, the sort order
// and the set-up wizard's state; the reducer of its steps.
//
// The error line shows the last of: a list read (its own error, kept by the
// data hook) or an action on the screen (errorFrom says which one: 'list',
// 'screen', or 'csv' (the import), whose error shows beside the import's notice rather
// than under a list that may be thousands of rows long). Every read
// of the list clears the notice and skipped lines: an export or import result
// stays only until the list is read again, except that an import's result,
// shown as soon as the people are stored, stays through the one read that
// follows it (the import's own reload).
import { emptyRegistryProfile } from '../../common/cases/model/registry.js';

export function initialRegistryScreen(introOnly = false) {
  return {
    notice: null,
    skippedLines: [],
    dateLines: [],
    noticeOutlastsRead: false,
    error: null,
    errorFrom: 'screen',
    editorOpen: false,
    profile: emptyRegistryProfile(),
    editingId: null,
    editorNotice: null,
    confirmOpen: false,
    order: 'name_asc',
    wizardError: null,
    introOnly,
    importing: false,
  };
}

const openEditor = (state, profile, editingId) => ({
  ...state,
  profile,
  editingId,
  editorOpen: true,
  editorNotice: null,
  confirmOpen: false,
  opened: (state.opened ?? 0) + 1,
});

export function registryScreenReducer(state, action) {
  switch (action.type) {
    case 'listRead':
      if (state.noticeOutlastsRead) return { ...state, error: null, errorFrom: 'list', noticeOutlastsRead: false };
      return { ...state, error: null, errorFrom: 'list', notice: null, skippedLines: [], dateLines: [] };
    case 'failed':
      return { ...state, error: action.error, errorFrom: action.from ?? 'screen' };
    case 'clearError':
      return { ...state, error: null, errorFrom: 'screen', editorNotice: null };
    case 'openEntry':
      return openEditor(state, action.profile, action.id);
    case 'openNew':
      return openEditor(state, emptyRegistryProfile(), null);
    case 'closeEditor':
      return { ...state, editorOpen: false, editorNotice: null };
    case 'field':
      return { ...state, profile: { ...state.profile, [action.field]: action.value } };
    case 'saveStart':
      return { ...state, editorNotice: null, error: null, errorFrom: 'screen' };
    case 'saved':
      if (action.opened !== state.opened) return state;
      return { ...state, editingId: action.id, editorNotice: action.notice, profile: { ...state.profile, full_name: state.profile.full_name.trim() } };
    case 'deleted':
      return { ...state, editorOpen: false, confirmOpen: false };
    case 'confirm':
      return { ...state, confirmOpen: action.open };
    case 'order':
      return { ...state, order: action.order };
    case 'wizardStart':
      return { ...state, wizardError: null };
    case 'wizardFailed':
      return { ...state, wizardError: action.error };
    case 'introOnly':
      return { ...state, introOnly: action.value };
    case 'exportStart':
      return { ...state, notice: null, skippedLines: [], dateLines: [], noticeOutlastsRead: false };
    case 'importStart':
      return { ...state, importing: true, notice: null, skippedLines: [], dateLines: [], noticeOutlastsRead: false, error: null, errorFrom: 'screen' };
    case 'result':
      return { ...state, notice: action.notice, skippedLines: action.skippedLines ?? [], dateLines: [], noticeOutlastsRead: false };
    case 'importDone':
      return { ...state, notice: action.notice, skippedLines: action.skippedLines ?? [], dateLines: action.dateLines ?? [], noticeOutlastsRead: true };
    // Shown after the list was read again: the notice says how many people
    // were stored before the failure, the error line what failed.
    case 'importStopped':
      return {
        ...state,
        notice: action.notice,
        skippedLines: action.skippedLines ?? [],
        dateLines: action.dateLines ?? [],
        noticeOutlastsRead: false,
        error: action.error,
        errorFrom: 'csv',
      };
    case 'importEnd':
      return { ...state, importing: false };
    default:
      return state;
  }
}

// The error line's text, given the list read's own error.
export function shownError(state, listError) {
  return state.errorFrom === 'list' ? listError : state.error;
}
