// First-run setup: one step at a time, checked at the step boundaries,
// saved on the last step.
import React, { useEffect, useMemo, useRef, useState } from 'react';
import { currentEdition, editionLabel, editionProfile } from '../../common/edition.js';
import { ensureSitePortal } from '../../registry/manager/sitePortal.js';
import { orgTypeCards } from '../../common/catalogue/modules.js';
import { currentProduct } from '../../common/products/products.js';
import { entryPreset } from './entryPreset.js';
import NetworkOutcome from './NetworkOutcome.jsx';
import SetupSection from './SetupSection.jsx';
import { onboardingSteps, stepTitle } from './setupRules.js';
import { useSetup } from './useSetup.jsx';
import { cancelsEnter } from './wizardKeys.js';

const typed = (t) => t === 'education' || t === 'commercial';

export default function OnboardingWizard({ onCompleted }) {
  const preset = useMemo(() => entryPreset(), []);
  const setup = useSetup();
  const [step, setStep] = useState(preset.skipOrgStep && preset.orgType ? 'profile' : 'org');
  // The stored setup, kept while the wizard says what became of a pasted code.
  const [stored, setStored] = useState(null);

  const steps = onboardingSteps(setup.workspacePreset, {
    skipOrgStep: preset.skipOrgStep,
    territorialManager: setup.territorialManager,
    includeAdvancedOrganization: setup.orgType !== 'commercial',
  });
  const position = steps.indexOf(step);
  const last = position === steps.length - 1;

  // An entry preset fixes the organisation type, also after a role change.
  const applyOrgType = useRef(setup.applyOrgType);
  applyOrgType.current = setup.applyOrgType;
  useEffect(() => {
    if (setup.loaded && preset.skipOrgStep && preset.orgType) applyOrgType.current(preset.orgType);
  }, [setup.loaded, setup.profileRole, preset]);

  const stepsKey = steps.join(',');
  useEffect(() => {
    if (!steps.includes(step)) setStep(steps[steps.length - 1]);
  }, [stepsKey]); // eslint-disable-line react-hooks/exhaustive-deps

  // Each step checks the fields it holds; the finish checks everything.
  function next() {
    setup.setError(null);
    let problem;
    if (step === 'org' && !typed(setup.orgType)) problem = 'Выберите тип организации.';
    else if (step === 'profile' && !typed(setup.orgType)) problem = 'Сначала выберите тип организации.';
    else if (step === 'profile' && !setup.roles.includes(setup.profileRole)) problem = 'Выберите вашу роль.';
    else problem = setup.checkStep(step);
    if (problem) {
      setup.setError(problem);
      return;
    }
    if (position >= 0 && position < steps.length - 1) setStep(steps[position + 1]);
  }

  // The save checks everything first and writes nothing when a check fails;
  // the step that holds the failing field is shown. The site portal is set up
  // only once the setup itself is stored.
  async function finish() {
    setup.setError(null);
    let saved;
    try {
      saved = await setup.save();
    } catch (e) {
      if (e?.step && steps.includes(e.step)) setStep(e.step);
      return; // the setup shows why
    }
    const { network, ...data } = saved;
    if (steps.includes('site_widgets') && setup.workspacePreset === 'manager') {
      const name = setup.installationDraft.organization_label.trim() || setup.orgDraft.display_name.trim() || 'Моя организация';
      await ensureSitePortal(name).catch(() => null);
    }
    // A pasted code: the wizard says whether it connected before it opens
    // the workspace.
    if (network) setStored(data);
    else onCompleted(data);
  }

  if (stored) {
    return (
      <section className="card installation-wizard unified-wizard">
        <h2>Первичная настройка</h2>
        <NetworkOutcome outcome={setup.network} />
        <div className="workspace-actions wizard-nav">
          <button type="button" className="wizard-btn wizard-btn--finish" onClick={() => onCompleted(stored)}>
            Открыть рабочее место
          </button>
        </div>
      </section>
    );
  }

  const profile = editionProfile();
  // Nothing can be chosen before the stored records are in: their arrival
  // sets the drafts, and would undo a choice made before it.
  if (!setup.loaded) {
    return (
      <section className="card installation-wizard unified-wizard">
        <h2>Первичная настройка</h2>
        <p className="muted">Загружаем настройки…</p>
      </section>
    );
  }
  return (
    <section className="card installation-wizard unified-wizard">
      <p className="ob-edition-badge">
        {currentProduct().title_ru} · {editionLabel(currentEdition())} · карты: {profile.map_provider}
      </p>
      <h2>Первичная настройка</h2>
      {preset.skipOrgStep && preset.presetSource === 'url' && typed(setup.orgType) ? (
        <p className="ob-landing-segment muted">
          С лендинга: <strong>{orgTypeCards[setup.orgType].title}</strong>
        </p>
      ) : null}
      <p className="muted">
        Шаг {position + 1} из {steps.length}
      </p>
      <div className="wizard-steps" aria-label="Шаги настройки">
        {steps.map((id) => (
          <button key={id} type="button" className={id === step ? 'active' : undefined} onClick={() => setStep(id)}>
            {stepTitle(id)}
          </button>
        ))}
      </div>
      <form
        className={`installation-form${step === 'site_widgets' ? ' installation-form--site' : ''}`}
        onSubmit={(e) => e.preventDefault()}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && !last && cancelsEnter(e.target)) e.preventDefault();
        }}
      >
        <SetupSection
          setup={setup}
          section={step}
          visibleSteps={steps}
          locale={profile.locale_default}
          busy={setup.busy}
          onJumpToSection={setStep}
          lockedSteps={preset.skipOrgStep ? ['org'] : []}
        />
        {setup.error ? <p className="error">{setup.error}</p> : null}
        {setup.loadFailed ? (
          <div className="workspace-actions">
            <button type="button" className="secondary" onClick={setup.reload}>
              Загрузить настройки снова
            </button>
          </div>
        ) : null}
        <div className="workspace-actions wizard-nav">
          {position > 0 ? (
            <button type="button" className="wizard-btn wizard-btn--back" disabled={setup.busy} onClick={() => setStep(steps[position - 1])}>
              Назад
            </button>
          ) : null}
          {!last ? (
            <button type="button" className="wizard-btn wizard-btn--next" disabled={setup.busy} onClick={next}>
              Далее
            </button>
          ) : (
            <button type="button" className="wizard-btn wizard-btn--finish" disabled={setup.busy || setup.loadFailed} onClick={finish}>
              {setup.busy ? 'Сохраняем…' : 'Открыть рабочее место'}
            </button>
          )}
        </div>
      </form>
    </section>
  );
}
