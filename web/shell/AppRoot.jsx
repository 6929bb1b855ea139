// The page's root: the profile gate until a profile is unlocked, then the
// onboarding, the educator set-up or a workspace.
import React, { Suspense, lazy, useCallback, useEffect, useRef, useState } from 'react';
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
import ProfileGate from './gate/ProfileGate.jsx';
import { ModuleHostContext } from '../common/moduleSlot.jsx';
import { ModuleHost, preloadModules } from './loader/ModuleHost.jsx';
import { appTitle, workspaceSubtitle } from './loader/loaderLogic.js';
import { educatorBootstrap } from './setup/educatorBootstrap.js';
import { entryPreset } from './setup/entryPreset.js';
import { loadWordBuilders, warmWordExport } from '../common/word/wordExport.js';
import { useCommand } from '../common/useCommand.jsx';
import { installationKey, researchUploadKey, sharedCaseKey } from './api.js';
import { useScreenFocus } from '../common/useScreenFocus.jsx';

// The set-up screens and the workspaces are evaluated only when first shown:
// the build folds their code into the entry script as functions that run on
// first use, so nothing of them runs before the profile gate.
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
const warmWorkspace = (unlocking) => {
  const shell = loadSpecialistShell().catch(() => {});
  loadPersonMatcher().catch(() => {});
  loadNameDictionary().catch(() => {});
  if (unlocking) shell.then(() => warmWordExport(undefined, undefined, unlocking));
};
// The page's next idle moment (at most a second away).
const nextIdle = () =>
  new Promise((resolve) => (globalThis.requestIdleCallback ? requestIdleCallback(() => resolve(), { timeout: 1000 }) : setTimeout(resolve, 0)));

// After the gate's first frames, so that the password field comes first.
const GATE_LOAD_DELAY_MS = 500;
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

// firstProfiles: the profile list's answer asked for before the first render.
export default function AppRoot({ firstProfiles = null }) {
  const [authorized, setAuthorized] = useState(false);
  // The installation, opened once the gate lets the user in; a saved
  // configuration or an upload's new one replaces what it holds.
  const opened = useCommand(installationKey(), openInstallation, { enabled: authorized });
  const load = authorized ? (opened.data ?? { kind: 'loading' }) : { kind: 'idle' };
  const { setData: setLoad } = opened;
  const firstScreen = useRef(null);
  const peopleRead = useRef(null);

  const ready = load.kind === 'ready';
  const cfg = ready ? load.data.terminalConfig : null;

  // The first screen after the gate is on the page: once it has drawn, the
  // guard reads the profile's people.
  useEffect(() => {
    if (authorized && load.kind !== 'idle' && load.kind !== 'loading') firstScreen.current?.shown();
  }, [authorized, load.kind]);

  useEffect(() => {
    if (cfg) preloadModules(cfg);
  }, [ready, cfg?.terminal_user_id]); // eslint-disable-line react-hooks/exhaustive-deps

  // The document library is loaded while the gate waits for the password
  // (once its field is on screen), packs its first documents while the key
  // is derived (warmWorkspace) and the rest once a workspace is open, so the
  // session's first Word export is about as quick as the later ones.
  useEffect(() => {
    if (authorized) return undefined;
    const timer = setTimeout(() => loadWordBuilders().catch(() => {}), GATE_LOAD_DELAY_MS);
    return () => clearTimeout(timer);
  }, [authorized]);
  useEffect(() => {
    if (ready) warmWordExport();
  }, [ready]);

  // The specialist's case list is read ahead once the guard knows the
  // profile's people and the page is quiet, so that "Cases" shows its rows at
  // once however many the profile holds (web/common/readAhead.js).
  const listsCases = ready && cfg?.mode !== 'manager' && !isEducatorLiteConfig(cfg);
  useEffect(() => {
    if (listsCases) readAheadWhenQuiet(situationCasesKey(null), listSituationCases, { after: peopleRead.current, quiet: whenCommandsQuiet, idle: nextIdle });
  }, [listsCases, cfg?.terminal_user_id]);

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

  // Past the gate, the set-up's or the error's heading takes the focus; a
  // workspace sees to its own screens.
  const bodyKind = authorized ? load.kind : 'gate';
  const mainRef = useScreenFocus(bodyKind, { skip: '.terminal-header', onFirst: false, enabled: !ready });

  let body;
  let shellClass = '';
  if (!authorized) {
    body = (
      <ProfileGate
        firstList={firstProfiles}
        onUnlocking={warmWorkspace}
        onAuthorized={() => {
          // Every person of the profile becomes known to the outgoing guard
          // before any request of the workspace can leave; the list is read
          // once the first screen has drawn, and requests wait for it.
          firstScreen.current = firstScreenSignal();
          peopleRead.current = startKnownPeople(invoke, { after: firstScreen.current.drawn });
          setAuthorized(true);
        }}
      />
    );
  } else if (load.kind === 'idle' || load.kind === 'loading') {
    body = <LoadingCard text="Проверяем данные установки…" />;
  } else if (load.kind === 'missing') {
    shellClass = ' terminal-shell--onboarding';
    body = (
      <Suspense fallback={null}>
        <OnboardingWizard onCompleted={toReady} />
      </Suspense>
    );
  } else if (load.kind === 'error') {
    body = (
      <section className="card">
        <h2>Не удалось открыть Терминал</h2>
        <p className="error">{load.message}</p>
      </section>
    );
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
    <main className={`terminal-shell${shellClass}`} ref={mainRef}>
      <header className="terminal-header">
        <div>
          <h1>{appTitle()}</h1>
          <p className="subtitle">{workspaceSubtitle(headerKind(load))}</p>
        </div>
      </header>
      <ModuleHostContext.Provider value={ModuleHost}>{body}</ModuleHostContext.Provider>
    </main>
  );
}
