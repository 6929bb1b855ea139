// One step of the setup, shared by the onboarding wizard and the settings
// screen; every control edits the setup model, nothing is stored here.
import React from 'react';
import { uiText } from '../../common/edition.js';
import SiteWidgetsSection from '../../registry/manager/SiteWidgetsSection.jsx';
import { orgTypeCards, orgTypeChoices, presetLabel, roleCards } from '../../common/catalogue/modules.js';
import FederationPanel from './FederationPanel.jsx';
import OrganizationSection from './OrganizationSection.jsx';
import { breadcrumbs, isModuleGroupOn, setModuleGroup, visibleModuleGroups } from './sectionsLogic.js';

export function SetupBreadcrumbs({ visibleSteps, currentSection, setup, onJumpToSection, lockedSteps = [] }) {
  const crumbs = breadcrumbs(visibleSteps, currentSection, setup);
  if (crumbs.length === 0) return null;
  return (
    <div className="ob-setup-breadcrumbs" aria-label="Выбранные параметры">
      {crumbs.map(({ step, title, summary }) => {
        const body = (
          <>
            <span className="ob-crumb-step">{title}</span>
            <span className="ob-crumb-value">
              Выбрано: <strong>{summary}</strong>
            </span>
          </>
        );
        return onJumpToSection && !lockedSteps.includes(step) ? (
          <button key={step} type="button" className="ob-crumb" title={`Изменить: ${title}`} onClick={() => onJumpToSection(step)}>
            {body}
          </button>
        ) : (
          <span key={step} className="ob-crumb ob-crumb--static" aria-label={`${title}: ${summary}`}>
            {body}
          </span>
        );
      })}
    </div>
  );
}

function Card({ name, checked, disabled, onChange, title, hint }) {
  return (
    <label className="ob-card">
      <input type="radio" name={name} checked={checked} disabled={disabled} onChange={onChange} />
      <strong>{title}</strong>
      <span>{hint}</span>
    </label>
  );
}

function OrgTypeCards({ setup, busy }) {
  return (
    <div className="ob-choices ob-section-body">
      {orgTypeChoices.map((type) => (
        <Card
          key={type}
          name="orgSegment"
          checked={setup.orgType === type}
          disabled={busy || setup.isEducatorLite}
          onChange={() => setup.applyOrgType(type)}
          title={orgTypeCards[type].title}
          hint={orgTypeCards[type].hint}
        />
      ))}
    </div>
  );
}

function RoleCards({ setup, busy, isSettings }) {
  const typed = setup.orgType === 'education' || setup.orgType === 'commercial';
  return (
    <>
      {isSettings ? (
        <p className="muted ob-profile-intro" style={{ fontWeight: 700, color: 'var(--terminal-accent)' }}>
          {uiText(
            '⚠️ Роль профиля (Психолог / Руководитель) задается при первом запуске и не может быть изменена после создания профиля во избежание сбоев в базе данных. Для смены роли создайте новый рабочий профиль на стартовом экране.',
            '⚠️ Profile role (Psychologist / Manager) is set during first launch and cannot be changed after profile creation to avoid database corruption. To change the role, create a new working profile on the startup screen.',
          )}
        </p>
      ) : (
        <p className="muted ob-profile-intro">
          {uiText(
            'Настройка рабочего места определяет набор инструментов в меню. Его можно изменить позже в разделе «Настройки». Выберите роль — дальше уточним имя и сетевые связи.',
            "Workplace setup determines the set of tools in the menu. It can be changed later in the 'Settings' section. Select a role — next we will specify the name and network connections.",
          )}
        </p>
      )}
      <div className="ob-choices ob-section-body" style={isSettings ? { opacity: 0.65 } : undefined}>
        {typed
          ? setup.roles.map((role) => (
              <Card
                key={role}
                name="profileRole"
                checked={setup.profileRole === role}
                disabled={busy || Boolean(isSettings)}
                onChange={() => setup.applyProfileRole(role)}
                title={roleCards[role].title}
                hint={setup.orgType === 'education' ? roleCards[role].hintEducation : roleCards[role].hintCommercial}
              />
            ))
          : null}
      </div>
    </>
  );
}

function ModuleGroups({ setup, busy }) {
  return (
    <div className="ob-modules ob-section-body">
      <p className="muted ob-modules-intro">
        {uiText(
          'Выберите инструменты для рабочего поля. Список можно менять здесь сколько угодно — переход в рабочее место произойдёт только после кнопки «Открыть рабочее место» внизу. Позже модули настраиваются в меню «Настройки».',
          "Choose tools for the workspace. You can change the list here as much as you like — transition to the workplace will happen only after clicking the 'Open Workplace' button below. Later, modules can be configured in the 'Settings' menu.",
        )}
      </p>
      {visibleModuleGroups(setup.schoolLike).map((group) => (
        <label key={group.id} className="ob-mod">
          <input
            type="checkbox"
            checked={isModuleGroupOn(group, setup.modules)}
            disabled={busy}
            onChange={(e) => {
              const on = e.target.checked;
              setup.setModules((m) => setModuleGroup(m, group, on));
            }}
          />{' '}
          <strong>{group.title_ru}</strong>
          <div className="ob-mod-desc">{group.description}</div>
        </label>
      ))}
    </div>
  );
}

export default function SetupSection({ setup, section, visibleSteps, locale, busy, onJumpToSection, lockedSteps = [], isSettings }) {
  const crumbs = (
    <SetupBreadcrumbs visibleSteps={visibleSteps} currentSection={section} setup={setup} onJumpToSection={onJumpToSection} lockedSteps={lockedSteps} />
  );
  switch (section) {
    case 'org':
      return (
        <>
          {crumbs}
          <OrgTypeCards setup={setup} busy={busy} />
        </>
      );
    case 'profile':
      return (
        <>
          {crumbs}
          <RoleCards setup={setup} busy={busy} isSettings={isSettings} />
        </>
      );
    case 'federation':
      return (
        <>
          {crumbs}
          <div className="ob-section-body ob-section-body--full">
            <FederationPanel
              preset={setup.workspacePreset}
              presetName={presetLabel(setup.workspacePreset, locale)}
              orgType={setup.orgType === 'commercial' ? 'commercial' : 'education'}
              profileRole={setup.profileRole}
              isManager={setup.isManagerPreset}
              territorial={setup.territorialManager}
              busy={busy}
              parentIn={setup.parentIn}
              childIn={setup.childIn}
              childCode={setup.childCode}
              parentCode={setup.parentCode}
              onParentInChange={setup.setParentIn}
              onChildInChange={setup.setChildIn}
              displayName={setup.displayName}
              organizationLabel={setup.installationDraft.organization_label}
              orgNamePlaceholder={setup.rolePreset?.organizationPlaceholder}
              onDisplayNameChange={(text) => {
                setup.setDisplayName(text);
                setup.setSpecialistDraft((d) => ({ ...d, display_name: text }));
              }}
              onOrganizationLabelChange={(text) => {
                setup.setInstallationField('organization_label', text);
                setup.setOrgDraft((d) => ({ ...d, display_name: text }));
              }}
            />
          </div>
        </>
      );
    case 'organization':
      return (
        <>
          {crumbs}
          <OrganizationSection setup={setup} busy={busy} />
        </>
      );
    case 'modules':
      if (setup.workspacePreset !== 'specialist') return null;
      return (
        <>
          {crumbs}
          <ModuleGroups setup={setup} busy={busy} />
        </>
      );
    case 'site_widgets': {
      if (setup.workspacePreset !== 'manager') return null;
      const label = setup.installationDraft.organization_label;
      return (
        <>
          {crumbs}
          <div className="ob-section-body ob-section-body--full">
            <SiteWidgetsSection
              organizationName={label ? label : setup.orgDraft.display_name}
              isSchoolLike={setup.schoolLike}
              busy={busy}
              isSettings={isSettings}
            />
          </div>
        </>
      );
    }
    default:
      return null;
  }
}
