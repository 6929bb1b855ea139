// The setup hook that the onboarding wizard and the settings screen each
// mount: loads the four stored records, holds the drafts and saves them.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { currentEdition } from '../../common/edition.js';
import { invoke } from '../../common/invoke.js';
import { useCommand } from '../../common/useCommand.jsx';
import { describeBackendError } from '../textLimits.js';
import { registerAndAttach } from '../../registry/rollup/network.js';
import { hoursToMinutes } from '../../common/catalogue/modules.js';
import { defaultLocation } from './geocoders.js';
import {
  LOAD_FAILED_PREFIX,
  SAVE_BLOCKED_MESSAGE,
  applyDefaultLocation,
  applyLoaded,
  applyOrgType as applyOrgTypeTo,
  applyProfileRole as applyProfileRoleTo,
  deriveSetup,
  initialSetupState,
  rolesOnOffer,
  saveArgs,
  saveFailureText,
  saveSetup,
  setupProblem,
  stepProblem,
  validateSetup,
} from './setupModel.js';
import { networkOutcome } from './sectionsLogic.js';
import { setupKey } from '../api.js';

const resolve = (next, prev) => (typeof next === 'function' ? next(prev) : next);

// The four stored records the set-up starts from.
const readStoredRecords = () =>
  Promise.all([invoke('installation_get_meta'), invoke('terminal_get_config'), invoke('db_get_org_profile'), invoke('db_get_specialist_profile')]).then(
    ([meta, config, org, specialist]) => ({ meta, config, org, specialist }),
  );

// settings: true on the settings screen, where the role is fixed once the
// profile exists and a type choice does not bring role presets.
export function useSetup({ settings = false } = {}) {
  const [state, setState] = useState(() => initialSetupState());
  const [loadFailed, setLoadFailed] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setErrorState] = useState(null);
  // What the last save did with a pasted code (see networkOutcome), or null.
  const [network, setNetwork] = useState(null);
  const edition = currentEdition();
  const stateRef = useRef(state);
  stateRef.current = state;
  const locationRef = useRef(null);
  const checkOptions = useMemo(() => ({ roleFixed: settings }), [settings]);

  // The stored records, read once more on each reload. Their answer goes into
  // the drafts in the same render that shows the form as loaded, so no frame
  // shows the form before its records.
  const [loadRound, setLoadRound] = useState(0);
  const [appliedRound, setAppliedRound] = useState(-1);
  const records = useCommand(setupKey(loadRound), readStoredRecords);
  if (appliedRound !== loadRound && !records.isLoading && (records.data !== null || records.error !== null)) {
    setAppliedRound(loadRound);
    setLoadFailed(records.error !== null);
    setErrorState(records.error !== null ? LOAD_FAILED_PREFIX + records.error : null);
    if (records.error === null) setState((s) => applyLoaded(s, records.data));
  }
  const loaded = appliedRound === loadRound;

  // The default place, asked for once the records are in; a save waits for it.
  const location = useCommand(setupKey(loadRound, 'defaultLocation'), () => (locationRef.current = defaultLocation()), { enabled: loaded });
  useEffect(() => {
    if (location.data) setState((s) => applyDefaultLocation(s, location.data));
  }, [location.data]);

  const field = useCallback((key) => (next) => setState((s) => ({ ...s, [key]: resolve(next, s[key]) })), []);
  const setters = useMemo(
    () => ({
      setRegistryEnabled: field('registryEnabled'),
      setJobTitle: field('jobTitle'),
      setParentIn: field('parentIn'),
      setChildIn: field('childIn'),
      setModules: field('modules'),
      setOrgDraft: field('orgDraft'),
      setSpecialistDraft: field('specialistDraft'),
      setDisplayName: field('displayName'),
      setWeeklyHours: (next) =>
        setState((s) => {
          const hours = resolve(next, s.weeklyHours);
          return {
            ...s,
            weeklyHours: hours,
            weeklyHoursEdited: true,
            specialistDraft: { ...s.specialistDraft, weekly_contract_minutes: hoursToMinutes(hours) },
          };
        }),
      setInstallationField: (key, value) => setState((s) => ({ ...s, installationDraft: { ...s.installationDraft, [key]: value } })),
      applyProfileRole: (role) => setState((s) => applyProfileRoleTo(s, role)),
      applyOrgType: (type) => setState((s) => applyOrgTypeTo(s, type, { reapplyRole: !settings })),
      setError: (next) => setErrorState((e) => resolve(next, e)),
    }),
    [field, settings],
  );

  const derived = useMemo(() => deriveSetup(state), [state]);

  const validateAll = useCallback(() => validateSetup(stateRef.current, checkOptions), [checkOptions]);
  const checkStep = useCallback((step) => stepProblem(step, stateRef.current, checkOptions), [checkOptions]);
  const roles = useMemo(() => rolesOnOffer(state, checkOptions), [state, checkOptions]);

  const reload = useCallback(() => {
    setErrorState(null);
    setLoadRound((n) => n + 1);
  }, []);

  // Checks, then writes. A save pressed while the default place is still
  // arriving waits for it (at most the geocoder's limit) rather than failing
  // on a settlement that the user never had to type. A failing check rejects
  // with an error that names the step holding the field.
  const save = useCallback(async () => {
    // The lines tell of this save alone: a connection of an earlier one is
    // not said beside this one's refusal.
    setNetwork(null);
    if (loadFailed) {
      setErrorState(SAVE_BLOCKED_MESSAGE);
      throw new Error(SAVE_BLOCKED_MESSAGE);
    }
    setErrorState(null);
    setBusy(true);
    try {
      let s = stateRef.current;
      if (locationRef.current && String(s.installationDraft.settlement ?? '').trim() === '') {
        const location = await locationRef.current;
        s = applyDefaultLocation(stateRef.current, location);
        setState((prev) => applyDefaultLocation(prev, location));
      }
      const problem = setupProblem(s, checkOptions);
      if (problem) {
        setErrorState(problem.message);
        throw Object.assign(new Error(problem.message), { step: problem.step });
      }
      try {
        const { registrationError, ...records } = await saveSetup(saveArgs(s, edition), { invoke, registerNode: registerAndAttach });
        const outcome = networkOutcome({ ...s, ...deriveSetup(s) }, registrationError);
        setNetwork(outcome);
        return { ...records, network: outcome };
      } catch (e) {
        setErrorState(saveFailureText(e, describeBackendError));
        throw e;
      }
    } finally {
      setBusy(false);
    }
  }, [edition, loadFailed, checkOptions]);

  return {
    edition,
    loaded,
    loadFailed,
    reload,
    busy,
    error,
    network,
    orgType: state.orgType,
    profileRole: state.profileRole,
    registryEnabled: state.registryEnabled,
    jobTitle: state.jobTitle,
    childCode: state.childCode,
    parentCode: state.parentCode,
    parentIn: state.parentIn,
    childIn: state.childIn,
    modules: state.modules,
    installationDraft: state.installationDraft,
    orgDraft: state.orgDraft,
    specialistDraft: state.specialistDraft,
    weeklyHours: state.weeklyHours,
    displayName: state.displayName,
    workspacePreset: derived.workspacePreset,
    isManagerPreset: derived.isManagerPreset,
    territorialManager: derived.territorialManager,
    schoolLike: derived.schoolLike,
    isEducatorLite: derived.isEducatorLite,
    rolePreset: derived.rolePreset,
    ...setters,
    roles,
    validateAll,
    checkStep,
    save,
  };
}
