// The state of the expertise screens and its transitions: the expert panel
// (chosen protocol, comment, last reply, error line) and the case panel
// around it (focus, synthesis under way, confirmation and error lines).
import { setParticipantExpert } from '../../common/cases/context/expertResults.js';
import { keptFocus } from './expertiseLogic.js';

export const initialExpertPanel = { protocol: null, comment: '', reply: null, error: null };

// Actions: {type: 'pick', protocol}, {type: 'comment', text}, {type: 'runStart'},
// {type: 'replied', reply, protocol}, {type: 'runFailed', error, protocol},
// {type: 'actionStart'} (a download or a save of the reply), {type: 'failed',
// error}, {type: 'subjectChanged'} (another participant in focus: the reply
// and the error line, which were of the one before, go). Every action that
// starts clears the error line of the one before.
// A run's answer names the protocol it was run for: one that comes after
// another protocol was chosen is dropped, as a save from there would store
// it as that protocol's conclusion.
export function expertPanelReducer(state, action) {
  if ((action.type === 'replied' || action.type === 'runFailed') && action.protocol !== undefined && action.protocol !== state.protocol) {
    return state;
  }
  switch (action.type) {
    case 'pick':
      return { ...state, protocol: action.protocol, reply: null, comment: '', error: null };
    case 'comment':
      return { ...state, comment: action.text };
    case 'runStart':
    case 'actionStart':
      return { ...state, error: null };
    case 'replied':
      return { ...state, reply: action.reply, comment: '' };
    case 'runFailed':
      return { ...state, error: action.error, reply: null };
    case 'failed':
      return { ...state, error: action.error };
    case 'subjectChanged':
      return { ...state, reply: null, error: null };
    default:
      return state;
  }
}

export const initialExpertise = { focus: '', synthesizing: false, confirm: null, error: null };

// Actions: {type: 'focus', focus}, {type: 'loaded', participants} (keeps the
// focus while its participant is still in the case), {type: 'synthStart'},
// {type: 'synthEnd'}, {type: 'confirm', text}, {type: 'failed', error}. A
// synthesis starting, a confirmed save and a read that succeeds clear the
// error line.
export function expertiseReducer(state, action) {
  switch (action.type) {
    case 'focus':
      return { ...state, focus: action.focus };
    case 'loaded':
      return { ...state, focus: keptFocus(state.focus, action.participants), error: null };
    case 'synthStart':
      return { ...state, synthesizing: true, confirm: null, error: null };
    case 'synthEnd':
      return { ...state, synthesizing: false };
    case 'confirm':
      return { ...state, confirm: action.text, error: null };
    case 'failed':
      return { ...state, error: action.error };
    default:
      return state;
  }
}

// The patch that stores one protocol's result: under the focused participant,
// or among the case's general conclusions.
export function expertResultPatch(artifacts, focus, protocolId, result) {
  return focus
    ? { expert_by_participant: setParticipantExpert(artifacts, focus, protocolId, result).expert_by_participant }
    : { expert: { ...(artifacts.expert ?? {}), [protocolId]: result } };
}
