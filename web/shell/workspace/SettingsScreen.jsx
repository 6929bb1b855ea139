// The settings view of both workspaces: the setup steps again, with one save
// for all of them, the inbox panel where the workspace preloads it, plus
// feedback, research contribution and updates.
import React, { useEffect, useMemo, useState } from 'react';
import { editionLabel, editionProfile, uiText } from '../../common/edition.js';
import { NAME_DICTIONARY_CREDIT } from '../../common/privacy/nameDictionary.js';
import ResearchContributionSection from '../../registry/ResearchContributionSection.jsx';
import FeedbackForm from '../feedback/FeedbackForm.jsx';
import { ModuleHost } from '../loader/ModuleHost.jsx';
import { appTitle } from '../headerTexts.js';
import { preloadPlan } from '../loader/loaderLogic.js';
import NetworkOutcome from '../setup/NetworkOutcome.jsx';
import SetupSection from '../setup/SetupSection.jsx';
import { onboardingSteps } from '../setup/setupRules.js';
import { useSetup } from '../setup/useSetup.jsx';
import UpdatesPanel from '../../common/updates/UpdatesPanel.jsx';
import { RecordGate } from '../../common/useStoredRecord.jsx';
import { PANEL_SECTIONS, SETTINGS_LABELS, settingsSections } from './navLogic.js';

export default function SettingsScreen({ terminalUserId, terminalConfig, requestedSection, onRequestedSectionHandled, onSaved, onTerminalConfigChange }) {
  const setup = useSetup({ settings: true });
  const [selected, setSelected] = useState('federation');
  const inbox = preloadPlan(terminalConfig).includes('inbox');
  const sections = useMemo(
    () => settingsSections(setup.workspacePreset, setup.territorialManager, { inbox }),
    [setup.workspacePreset, setup.territorialManager, inbox],
  );
  const setupSteps = useMemo(
    () => onboardingSteps(setup.workspacePreset, { territorialManager: setup.territorialManager, includeAdvancedOrganization: true }),
    [setup.workspacePreset, setup.territorialManager],
  );

  useEffect(() => {
    if (!sections.includes(selected)) setSelected(sections[0]);
  }, [sections, selected]);

  useEffect(() => {
    if (requestedSection && sections.includes(requestedSection)) {
      setSelected(requestedSection);
      onRequestedSectionHandled?.();
    }
  }, [requestedSection, sections]); // eslint-disable-line react-hooks/exhaustive-deps

  async function save() {
    try {
      const { network: _network, ...data } = await setup.save();
      onSaved?.(data);
    } catch {
      // the setup shows why in its error line
    }
  }

  const locale = editionProfile().locale_default;
  let body;
  if (selected === 'feedback') body = <FeedbackForm terminalUserId={terminalUserId} />;
  else if (selected === 'research_contribution') {
    body = terminalConfig ? (
      <ResearchContributionSection terminalConfig={terminalConfig} onTerminalConfigChange={onTerminalConfigChange} />
    ) : (
      <p className="muted">Загружаем настройки…</p>
    );
  } else if (selected === 'updates') body = <UpdatesPanel />;
  else if (selected === 'inbox') {
    body = <ModuleHost id="inbox" enabled commercial={terminalConfig?.org_type === 'commercial'} />;
  } else {
    body = (
      <SetupSection setup={setup} section={selected} visibleSteps={setupSteps} locale={locale} busy={setup.busy} onJumpToSection={setSelected} isSettings />
    );
  }
  const panel = PANEL_SECTIONS.includes(selected);

  return (
    <div className="workspace-panel-stack terminal-settings-embedded">
      <section className="card workspace-panel">
        <div className="terminal-settings-header">
          <div>
            <h2>Настройки</h2>
            <p className="muted tiny">
              {appTitle()} · {editionLabel(setup.edition)} · {SETTINGS_LABELS[selected]}
            </p>
            <p className="muted tiny terminal-settings-credit">{uiText(NAME_DICTIONARY_CREDIT.ru, NAME_DICTIONARY_CREDIT.en)}</p>
          </div>
        </div>
        {!setup.loaded ? (
          <p className="muted">Загружаем настройки…</p>
        ) : (
          <div className="terminal-settings-body">
            <nav className="terminal-settings-nav" aria-label="Разделы настроек">
              {sections.map((id) => (
                <button
                  key={id}
                  type="button"
                  className={id === selected ? 'active' : undefined}
                  onClick={() => {
                    setup.setError(null);
                    setSelected(id);
                  }}
                >
                  {SETTINGS_LABELS[id]}
                </button>
              ))}
            </nav>
            <div className="terminal-settings-content">
              {panel ? (
                body
              ) : setup.loadFailed ? (
                // The stored records could not be read: no section takes input
                // and nothing is saved over them, until they are read again.
                <RecordGate of={{ status: 'failed', error: setup.error, retry: setup.reload }} retryLabel="Загрузить настройки снова" />
              ) : (
                <>
                  {body}
                  {setup.error ? <p className="error">{setup.error}</p> : null}
                  <NetworkOutcome outcome={setup.network} />
                  <div className="workspace-actions terminal-settings-actions">
                    <button type="button" className="primary" disabled={setup.busy} onClick={save}>
                      {setup.busy ? 'Сохраняем…' : 'Сохранить'}
                    </button>
                  </div>
                </>
              )}
            </div>
          </div>
        )}
      </section>
    </div>
  );
}
