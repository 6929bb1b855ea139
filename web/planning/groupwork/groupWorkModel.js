// What the group work screen holds between renders and how each step changes
// it: the list order, whether the editor is open and on which tab, the plan
// being edited (form, artifacts, plan table), which session is stored, the
// save under way and the info and error lines. The list of sessions itself is
// the screen's command read; a read's start clears the error line and its
// failure shows there, as a save's does.
import { emptyPlanTable } from '../planrows/planTable.js';
import { appliedAnswer, groupSessionForm, newGroupSessionForm, parseGroupSessionArtifacts, planTableOf, savedForm, withTableChange } from './groupSession.js';

export function initialGroupWorkState(headers) {
  return {
    order: 'created_desc',
    editorOpen: false,
    tab: 'plan',
    form: newGroupSessionForm(),
    artifacts: {},
    table: emptyPlanTable(headers),
    savedId: null,
    saving: false,
    info: null,
    error: null,
  };
}

// Whether the plan in the editor is a stored session (later saves update it).
export const isCardSaved = (state) => state.savedId !== null && state.savedId === state.form.session_id;

const opened = (state, fields) => ({ ...state, ...fields, error: null, info: null, editorOpen: true });

const withTable = (state, form, table) => {
  const r = withTableChange(form, state.artifacts, table);
  return { ...state, table, artifacts: r.artifacts, form: r.form };
};

// Actions: {type: 'openNew', sessionId, headers}, {type: 'openRecord', record,
// headers}, {type: 'applyAnswer', stage, text, segments, headers}, and the
// plain ones below.
export function groupWorkReducer(state, action) {
  switch (action.type) {
    case 'order':
      return { ...state, order: action.order };
    case 'tab':
      return { ...state, tab: action.tab };
    case 'openNew':
      return opened(state, {
        form: { ...newGroupSessionForm(), session_id: action.sessionId },
        artifacts: {},
        table: emptyPlanTable(action.headers),
        savedId: null,
      });
    case 'openRecord':
      return opened(state, {
        form: groupSessionForm(action.record),
        artifacts: parseGroupSessionArtifacts(action.record.artifacts_json),
        table: planTableOf(action.record, action.headers),
        savedId: action.record.session_id,
      });
    case 'back':
      return { ...state, editorOpen: false, error: null, info: null };
    case 'change':
      return { ...state, form: { ...state.form, ...action.patch } };
    case 'changeTable':
      return withTable(state, state.form, action.table);
    case 'problem':
      return { ...state, error: action.error, info: null };
    case 'saveStart':
      return { ...state, saving: true, error: null, info: null };
    case 'saved':
      if (state.form.session_id !== action.values.session_id) return state;
      return {
        ...state,
        form: savedForm(state.form, action.values),
        artifacts: action.values.artifacts,
        savedId: action.values.session_id,
        info: action.info,
      };
    // A session whose insert went through stands: later saves update it.
    // formId: the id the form had when the save began; a failure of a plan
    // the user has since left says nothing of the plan now shown.
    case 'saveFailed':
      if (state.form.session_id !== action.formId) return state;
      if (!action.stored) return { ...state, error: action.error };
      return { ...state, form: { ...state.form, session_id: action.sessionId }, savedId: action.sessionId, error: action.error };
    case 'saveEnd':
      return { ...state, saving: false };
    case 'applyAnswer': {
      const applied = appliedAnswer(state.form, action.stage, action.text, action.segments, action.headers);
      return applied.table ? withTable(state, applied.form, applied.table) : { ...state, form: applied.form };
    }
    // The line of an answer applied to the stored plan `sessionId`.
    case 'info':
      if (state.form.session_id !== action.sessionId) return state;
      return { ...state, info: action.info };
    case 'listRead':
      return { ...state, error: null };
    case 'listFailed':
      return { ...state, error: action.error };
    default:
      return state;
  }
}
