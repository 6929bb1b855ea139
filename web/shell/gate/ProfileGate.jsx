// The first screen: choose, create or delete a work profile and enter its
// master password. The first password of a profile creates its database.
import { useEffect, useReducer } from 'react';
import { errorText, hasBridge, invoke } from '../../common/invoke.js';
import { beginAiSession } from '../../common/ai/aiSession.js';
import { describeBackendError } from '../textLimits.js';
import { useCommand } from '../../common/useCommand.jsx';
import { platformOf } from '../../common/updates/dataFolder.js';
import { viewToReact } from '../../common/viewReact.jsx';
import { DELETE_QUESTION, createCheck, gateFromList, listProfiles, unlockCheck, unlockFailureText } from './gateLogic.js';
import { CHANGE_HANDLERS, changeAction, gateReducer, initialGateState } from './gateState.js';
import { gateView } from './gateView.js';
import { profileInitializedKey, profilesKey } from '../api.js';

// Whether a profile's database exists yet: the entry with is_initialized
// filled in, or failed when the back end cannot tell.
function readInitialized(entry) {
  return invoke('db_profile_is_initialized', { profileSlug: entry.slug }).then(
    (initialized) => ({ entry: { ...entry, is_initialized: initialized === true } }),
    () => ({ entry, failed: true }),
  );
}

// firstList: the list's answer when the page asked for it before the first
// render, so that the first frame already shows the gate ready; firstState:
// the gate's state as the first frame drawn before React left it
// (firstFrame.js), which the gate goes on from.
// onUnlocking(answer): called as a password goes to the back end, with the
// unlock's answer still to come, while the page waits.
export default function ProfileGate({ onAuthorized, onUnlocking = () => {}, firstList = null, firstState = null }) {
  const [state, dispatch] = useReducer(gateReducer, null, () => firstState ?? initialGateState(firstList, hasBridge()));
  const { phase, selected, newName, password, repeat, busy, choice } = state;

  // The profile list, unless the page brought it along.
  const listed = useCommand(profilesKey(), listProfiles, { enabled: !state.listed });
  useEffect(() => {
    if (listed.data) dispatch({ type: 'listed', shown: gateFromList(listed.data, hasBridge()) });
  }, [listed.data]);

  // The chosen profile's state, read anew for each choice; the answer of an
  // earlier choice is dropped.
  const checked = useCommand(profileInitializedKey(choice?.entry.slug ?? null, choice?.n ?? 0), () => readInitialized(choice.entry), {
    enabled: choice !== null,
  });
  useEffect(() => {
    if (checked.data) dispatch({ type: 'checked', answer: checked.data });
  }, [checked.data]);

  async function create(event) {
    event.preventDefault();
    const problem = createCheck(newName);
    if (problem) {
      dispatch({ type: 'failed', message: problem });
      return;
    }
    dispatch({ type: 'started' });
    try {
      const entry = await invoke('db_create_profile', { displayName: newName });
      dispatch({ type: 'created', entry });
    } catch (e) {
      dispatch({ type: 'failed', message: 'Не удалось создать профиль: ' + describeBackendError(errorText(e)) });
    }
  }

  async function remove() {
    if (!selected) return;
    const yes = await Promise.resolve(window.confirm(DELETE_QUESTION));
    if (!yes) return;
    dispatch({ type: 'started' });
    try {
      await invoke('db_delete_profile', { profileSlug: selected.slug });
      dispatch({ type: 'removed', slug: selected.slug });
    } catch (e) {
      dispatch({ type: 'failed', message: 'Не удалось удалить профиль: ' + errorText(e) });
    }
  }

  async function unlock(event) {
    event.preventDefault();
    if (busy) return;
    const problem = unlockCheck(phase, selected, password, repeat);
    if (problem) {
      dispatch({ type: 'failed', message: problem });
      return;
    }
    dispatch({ type: 'started' });
    try {
      const unlocked = invoke('db_unlock_profile', { profileSlug: selected.slug, password });
      onUnlocking(unlocked);
      await unlocked;
      beginAiSession(selected.slug);
      dispatch({ type: 'unlocked' });
      onAuthorized();
    } catch (e) {
      dispatch({ type: 'failed', message: unlockFailureText(errorText(e)) });
    }
  }

  const handlers = { remove, create, unlock };
  for (const name of CHANGE_HANDLERS) {
    handlers[name] = (event) => {
      const action = changeAction(state, name, event.target.value);
      if (action) dispatch(action);
    };
  }
  return viewToReact(gateView(state, { platform: platformOf(navigator.userAgent) }), handlers);
}
