// What the page opens once the profile gate has let the user in: the
// onboarding, the educator set-up or a workspace. The root (AppRoot.jsx)
// loads this script once the gate's first frame is drawn; its code and what
// it imports are not part of the scripts loaded with the page.
import React, { Suspense, lazy, useCallback, useEffect } from 'react';
import { LoadingCard } from '../common/fields.jsx';
import { errorText, invoke, whenCommandsQuiet } from '../common/invoke.js';
import { situationCasesKey } from '../common/cases/api.js';
import { listSituationCases } from '../common/cases/caseRecords.js';
import { readAheadWhenQuiet } from '../common/readAhead.js';
import { startKnownPeople } from '../common/privacy/knownPeople.js';
import { loadNameDictionary } from '../common/privacy/nameDictionary.js';
import { loadPersonMatcher } from '../common/privacy/personMatcher.js';
import { runMonthlyResearchUpload } from '../registry/reporting/research.js';
import { isEducatorLiteConfig, isTerritorialManagerConfig } from '../common/catalogue/modules.js';
import { headerKind, importSharedCase, isWorkspaceReady } from './bootLogic.js';
import { firstScreenSignal } from './firstScreen.js';
import { ModuleHostContext } from '../common/moduleSlot.jsx';
import { ModuleHost, preloadModules } from './loader/ModuleHost.jsx';
import { OpenFailed, ShellFrame } from './ShellFrame.jsx';
import { educatorBootstrap } from './setup/educatorBootstrap.js';
import { entryPreset } from './setup/entryPreset.js';
import { loadWordBuilders, warmWordExport } from '../common/word/wordExport.js';
import { useCommand } from '../common/useCommand.jsx';
import { installationKey, researchUploadKey, sharedCaseKey } from './api.js';
import { useScreenFocus } from '../common/useScreenFocus.jsx';

// The set-up screens and the workspaces are evaluated only when first shown:
// the build folds their code into this script's as functions that run on
// first use.
const OnboardingWizard = lazy(() => import('./setup/OnboardingWizard.jsx'));
const loadSpecialistShell = () => import('./workspace/SpecialistShell.jsx');
const loadManagerShell = () => import('./workspace/ManagerShell.jsx');
const loadEducatorFreeMode = () => import('../ai/educator/EducatorFreeMode.jsx');
const SpecialistShell = lazy(loadSpecialistShell);

// While the back end checks the password the page is idle: the workspace's
// code (the shared workspace shell with the specialist's) and the outgoing
// guard's (the person matcher and the dictionary of names) are loaded then,
// so that neither the first screen after the unlock nor the guard's reading
// of the profile's people after it waits for them. The document library
// follows the workspace's script and is warmed while the key is derived
// (web/common/word/wordExport.js).
export const warmWorkspace = (unlocking) => {
  const shell = loadSpecialistShell().catch(() => {});
  loadPersonMatcher().catch(() => {});
  loadNameDictionary().catch(() => {});
  if (unlocking) shell.then(() => warmWordExport(undefined, undefined, unlocking));
};
// The page's next idle moment (at most a second away).
const nextIdle = () =>
  new Promise((resolve) => (globalThis.requestIdleCallback ? requestIdleCallback(() => resolve(), { timeout: 1000 }) : setTimeout(resolve, 0)));

const ManagerShell = lazy(loadManagerShell);
const EducatorFreeMode = lazy(loadEducatorFreeMode);

// The workspace a complete configuration opens, loaded before it is shown so
// that the first frame after the unlock is the workspace itself.
function loadWorkspaceOf(cfg) {
  if (cfg?.mode === 'manager') return loadManagerShell();
  return isEducatorLiteConfig(cfg) ? loadEducatorFreeMode() : loadSpecialistShell();
}

const READS = ['installation_get_meta', 'terminal_get_config', 'db_get_org_profile', 'db_get_specialist_profile'];

// What the page opens after the unlock: the workspace of a complete
// installation (its code loaded first), the educator's own set-up, or the
// onboarding; a failed step gives the error the root shows.
async function openInstallation() {
  let answers;
  try {
    answers = await Promise.all(READS.map((cmd) => invoke(cmd)));
  } catch (e) {
    return { kind: 'error', message: 'Не удалось загрузить данные установки: ' + errorText(e) };
  }
  const [meta, terminalConfig, orgProfile, specialistProfile] = answers;
  const data = { meta, orgProfile, specialistProfile, terminalConfig };
  try {
    // Every screen after the gate pseudonymises with the person matcher.
    const matcher = loadPersonMatcher();
    if (isWorkspaceReady(data)) {
      await Promise.all([loadWorkspaceOf(terminalConfig), matcher]);
      return { kind: 'ready', data };
    }
    if (entryPreset().kind === 'educator') {
      try {
        await matcher;
        return { kind: 'ready', data: await educatorBootstrap(data) };
      } catch (e) {
        return { kind: 'error', message: 'Не удалось открыть кабинет педагога: ' + errorText(e) };
      }
    }
    await matcher;
    return { kind: 'missing' };
  } catch (e) {
    return { kind: 'error', message: 'Не удалось загрузить данные установки: ' + errorText(e) };
  }
}

// The document library, which the gate loads while it waits for the
// password (once its field is on screen) so that the session's first Word
// export is about as quick as the later ones; warmWorkspace packs its first
// documents while the key is derived, and the root the rest once a workspace
// is open.
export { loadWordBuilders };

// Called as the gate lets the user in, before anything of the workspace is
// shown: every person of the profile becomes known to the outgoing guard
// before any request of the workspace can leave; the list is read once the
// first screen has drawn, and requests wait for it.
export function openSession() {
  const firstScreen = firstScreenSignal();
  return { firstScreen, peopleRead: startKnownPeople(invoke, { after: firstScreen.drawn }) };
}

// session: openSession's answer.
export default function AfterGate({ session }) {
  // The installation, opened as soon as this is shown; a saved configuration
  // or an upload's new one replaces what it holds.
  const opened = useCommand(installationKey(), openInstallation);
  const load = opened.data ?? { kind: 'loading' };
  const { setData: setLoad } = opened;

  const ready = load.kind === 'ready';
  const cfg = ready ? load.data.terminalConfig : null;

  // The first screen after the gate is on the page: once it has drawn, the
  // guard reads the profile's people.
  useEffect(() => {
    if (load.kind !== 'loading') session.firstScreen.shown();
  }, [session, load.kind]);

  useEffect(() => {
    if (cfg) preloadModules(cfg);
  }, [ready, cfg?.terminal_user_id]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (ready) warmWordExport();
  }, [ready]);

  // The specialist's case list is read ahead once the guard knows the
  // profile's people and the page is quiet, so that "Cases" shows its rows at
  // once however many the profile holds (web/common/readAhead.js).
  const listsCases = ready && cfg?.mode !== 'manager' && !isEducatorLiteConfig(cfg);
  useEffect(() => {
    if (listsCases) readAheadWhenQuiet(situationCasesKey(null), listSituationCases, { after: session.peopleRead, quiet: whenCommandsQuiet, idle: nextIdle });
  }, [listsCases, cfg?.terminal_user_id, session.peopleRead]);

  // A case shared from the consumer app is imported once per link.
  const linkOn = Boolean(cfg) && cfg.enabled_modules?.consumer_app_link !== false;
  const shared = useCommand(sharedCaseKey(cfg?.terminal_user_id, cfg?.child_invite_code), () => importSharedCase(cfg), { enabled: linkOn });
  const deepLinkMsg = shared.error ?? (shared.data ? `Импорт из Mirtavo: заявка ${shared.data}` : null);

  // The monthly research upload; a new configuration it stored replaces the
  // one the workspace holds.
  const researchOn = cfg?.research_contribution_enabled === true;
  const upload = useCommand(
    researchUploadKey(cfg?.research_contribution_last_period_key, cfg?.terminal_user_id),
    () => runMonthlyResearchUpload({ cfg, meta: load.data.meta }),
    { enabled: researchOn },
  );
  const uploaded = upload.data;
  useEffect(() => {
    if (!uploaded?.uploaded || !uploaded.terminalConfig) return;
    setLoad((l) => (l?.kind === 'ready' ? { kind: 'ready', data: { ...l.data, terminalConfig: uploaded.terminalConfig } } : l));
  }, [uploaded, setLoad]);

  const toReady = useCallback((data) => setLoad({ kind: 'ready', data }), [setLoad]);

  // Past the gate, the set-up's or the error's heading takes the focus (the
  // loading card's first, as this replaces the gate); a workspace sees to
  // its own screens.
  const mainRef = useScreenFocus(load.kind, { skip: '.terminal-header', enabled: !ready });

  let body;
  let shellClass = '';
  if (load.kind === 'loading') {
    body = <LoadingCard text="Проверяем данные установки…" />;
  } else if (load.kind === 'missing') {
    shellClass = ' terminal-shell--onboarding';
    body = (
      <Suspense fallback={null}>
        <OnboardingWizard onCompleted={toReady} />
      </Suspense>
    );
  } else if (load.kind === 'error') {
    body = <OpenFailed message={load.message} />;
  } else if (cfg.mode === 'manager') {
    shellClass = ' terminal-shell--workspace';
    body = <ManagerShell {...load.data} territorial={isTerritorialManagerConfig(cfg)} onConfigSaved={toReady} />;
  } else if (isEducatorLiteConfig(cfg)) {
    body = <EducatorFreeMode />;
  } else {
    shellClass = ' terminal-shell--workspace';
    body = <SpecialistShell {...load.data} deepLinkMsg={deepLinkMsg} onConfigSaved={toReady} />;
  }
  if (ready) body = <Suspense fallback={<LoadingCard text="Открываем рабочее место…" />}>{body}</Suspense>;

  return (
    <ShellFrame kind={headerKind(load)} shellClass={shellClass} ref={mainRef}>
      <ModuleHostContext.Provider value={ModuleHost}>{body}</ModuleHostContext.Provider>
    </ShellFrame>
  );
}
