import { describe, expect, it, vi } from 'vitest';
import { addressWithoutSharedCase, headerKind, importSharedCase, isWorkspaceReady, readSharedCaseToken } from './bootLogic.js';
import { createCheck, gateFromList, PREVIEW_PROFILE, unlockCheck, unlockFailureText } from './gate/gateLogic.js';
import { appTitle, workspaceSubtitle } from './headerTexts.js';
import { PRELOAD_STORAGE_KEY, preloadModules, preloadPlan } from './loader/loaderLogic.js';
import { breadcrumbs, isModuleGroupOn, setModuleGroup, stepSummary, visibleModuleGroups } from './setup/sectionsLogic.js';
import { navItems, navigationTarget, railBlocks, settingsSections, visibleSection } from './workspace/navLogic.js';
import { managerRoutes, specialistRoutes } from './workspace/routes.jsx';

// The route table reaches the map field, whose map library needs a browser.
vi.mock('leaflet', () => ({ default: {} }));
import { products } from '../common/products/products.js';
import { defaultModuleSet } from '../common/catalogue/modules.js';

const specialistNav = (cfg) => navItems(specialistRoutes, cfg);

const allOn = { org_type: 'education', enabled_modules: {} };

describe('profile gate checks', () => {
  const p = { slug: 'a' };
  it.each([
    ['login', null, 'x', '', 'Сначала выберите или создайте профиль.'],
    ['login', p, '', '', 'Введите мастер-пароль.'],
    ['login', p, 'x', '', null],
    ['register', p, '123456789', '123456789', 'Пароль должен быть не короче 10 символов.'],
    ['register', p, '1234567890', '1234567891', 'Пароли не совпадают.'],
    ['register', p, ' 234567890', ' 234567890', null],
  ])('%s %j %j', (phase, selected, password, repeat, message) => {
    expect(unlockCheck(phase, selected, password, repeat)).toBe(message);
  });

  it('words the unlock failures and the name check', () => {
    expect(unlockFailureText('Invalid password')).toBe('Неверный мастер-пароль.');
    expect(unlockFailureText('inbox server bind 0.0.0.0:47831: in use')).toBe('Не удалось разблокировать БД. Проверьте права доступа.');
    const newer = 'Этот профиль сохранён более новой версией программы: обновите её, чтобы открыть профиль.';
    expect(unlockFailureText(newer)).toBe(newer);
    expect(unlockFailureText(`Error: ${newer}`)).toBe(newer);
    expect(createCheck('  я ')).toBe('Введите имя профиля, минимум 2 символа.');
    expect(createCheck(' Ян ')).toBeNull();
    // 40 Cyrillic letters are the back end's 80 bytes; 41 are refused here, not after the press.
    expect(createCheck('Я'.repeat(40))).toBeNull();
    expect(createCheck('Я'.repeat(41))).toBe('Поле «Имя профиля» слишком длинное: не более 80 байт (около 40 русских букв или 80 латинских).');
  });
});

describe('profile gate from the profile list', () => {
  const ready = { slug: 'a', is_initialized: true };
  const fresh = { slug: 'b', is_initialized: false };
  it.each([
    ['the first profile, initialised', { list: [ready, fresh] }, true, { profiles: [ready, fresh], selected: ready, phase: 'login', message: null }],
    ['the first profile, without a database', { list: [fresh] }, true, { profiles: [fresh], selected: fresh, phase: 'register', message: null }],
    ['no profile', { list: [] }, true, { profiles: [], selected: null, phase: 'profile-required', message: null }],
    ['an answer that is no list', { list: null }, true, { profiles: [], selected: null, phase: 'profile-required', message: null }],
    [
      'a back-end failure',
      { errorText: 'disk' },
      true,
      { profiles: [], selected: null, phase: 'unavailable', message: 'Не удалось прочитать список профилей: disk' },
    ],
  ])('%s', (_, answer, bridge, shown) => {
    expect(gateFromList(answer, bridge)).toEqual(shown);
  });

  it('offers the preview profile without the desktop bridge', () => {
    expect(gateFromList({ errorText: 'command bridge is not available' }, false)).toMatchObject({ selected: PREVIEW_PROFILE, phase: 'register' });
  });
});

describe('application root', () => {
  const cfg = { onboarding_complete: true, mode: 'specialist', child_invite_code: 'CHILD-A', enabled_modules: { ipr: true } };
  const data = {
    meta: {},
    terminalConfig: cfg,
    orgProfile: { display_name: 'Ш', org_kind: 'other' },
    specialistProfile: { display_name: 'А', role_text: 'р', weekly_contract_minutes: 0 },
  };
  it.each([
    [{}, true],
    [{ meta: null }, false],
    [{ orgProfile: { display_name: ' ', org_kind: 'other' } }, false],
    [{ terminalConfig: { ...cfg, onboarding_complete: false } }, false],
  ])('ready %j', (patch, ready) => expect(isWorkspaceReady({ ...data, ...patch })).toBe(ready));

  it('chooses the header by the mode first', () => {
    expect(headerKind({ kind: 'ready', data: { terminalConfig: { mode: 'manager', workspace_preset: 'educator_lite' } } })).toBe('manager');
    expect(headerKind({ kind: 'ready', data: { terminalConfig: { mode: 'specialist', workspace_preset: 'educator_lite' } } })).toBe('educator_lite');
    expect(headerKind({ kind: 'missing' })).toBe('onboarding');
    expect(headerKind({ kind: 'idle' })).toBe('specialist');
  });

  it('takes the first long enough hand-off token and clears every one after import', async () => {
    const search = '?shared_case_token=12345&token=abcdefghij&x=1&token=again';
    expect(readSharedCaseToken(search)).toBe('abcdefghij');
    expect(addressWithoutSharedCase({ pathname: '/', search, hash: '#h' })).toBe('/?x=1#h');
    expect(addressWithoutSharedCase({ pathname: '/', search: '?x=1', hash: '' })).toBeNull();
    const replaced = [];
    const win = { location: { pathname: '/', search, hash: '' }, history: { replaceState: (...a) => replaced.push(a) } };
    const id = await importSharedCase(
      { terminal_user_id: 't', child_invite_code: 'CHILD-A' },
      {
        window: win,
        confirm: async () => true,
        fetchSharedCase: async (a) => ({ shared_case_token: a.sharedCaseToken }),
        createRequestFromHandoff: async (h) => `req-${h.shared_case_token}`,
      },
    );
    expect(id).toBe('req-abcdefghij');
    expect(replaced).toEqual([[null, '', '/?x=1']]);
    expect(await importSharedCase({ child_invite_code: ' ' }, { window: win })).toBeNull();
  });
});

describe('module loader', () => {
  it.each([
    [{ mode: 'specialist', workspace_preset: 'educator_lite' }, ['ai_workspace']],
    [{ mode: 'manager', enabled_modules: { reporting_panel: false } }, ['inbox', 'rollup', 'manager_admin']],
    [
      { mode: 'specialist', org_type: 'commercial', enabled_modules: defaultModuleSet('specialist', 'commercial') },
      ['reporting_panel', 'inbox', 'reception_journal', 'consultation_journal', 'document_upload', 'ai_workspace'],
    ],
    [
      { mode: 'specialist', org_type: 'commercial', enabled_modules: { reception_journal: false, embed_client_widget: false, consumer_app_link: false } },
      ['reporting_panel', 'consultation_journal', 'document_upload', 'ai_workspace'],
    ],
    [
      { mode: 'specialist', workspace_preset: 'manager' },
      ['reporting_panel', 'inbox', 'reception_journal', 'consultation_journal', 'consumer_app_link', 'document_upload', 'ai_workspace'],
    ],
  ])('preloads %j', (cfg, ids) => expect(preloadPlan(cfg)).toEqual(ids));

  it('records the started loads, failed ones included', async () => {
    const stored = {};
    const loaders = { ai_workspace: () => Promise.reject(new Error('offline')) };
    const ids = await preloadModules({ workspace_preset: 'educator_lite' }, loaders, { setItem: (k, v) => (stored[k] = v) }, () => 7);
    expect(ids).toEqual(['ai_workspace']);
    expect(JSON.parse(stored[PRELOAD_STORAGE_KEY])).toEqual({ at: 7, ids: ['ai_workspace'] });
    await expect(
      preloadModules({ workspace_preset: 'educator_lite' }, loaders, {
        setItem: () => {
          throw new Error('full');
        },
      }),
    ).resolves.toEqual(['ai_workspace']);
  });

  it('titles the workspace', () => {
    expect(appTitle(products.platform, 'intl')).toBe('Kovrel Terminal');
    expect(appTitle(products.school, 'intl')).toBe('Kovrel Terminal — School');
    expect(appTitle(products.school, 'ru')).toBe('Kovrel Terminal — школа');
    expect(workspaceSubtitle('onboarding', 'intl')).toBe('Workspace Configuration');
    expect(workspaceSubtitle('onboarding', 'ru')).toBe('Настройка рабочего места');
    expect(workspaceSubtitle('manager', 'ru')).toBe('Дашборд руководителя');
  });
});

describe('workspace navigation', () => {
  const ids = (cfg) => specialistNav(cfg).map((i) => i.id);
  it.each([
    [
      allOn,
      [
        'dashboard',
        'calendar',
        'registry',
        'case_workspace',
        'consultations',
        'ipr',
        'group_work',
        'safe_environment',
        'workload_journals',
        'analytical_report',
        'ai_consultant',
        'academy',
        'settings',
      ],
    ],
    [
      { org_type: 'commercial', enabled_modules: { ipr: true, safe_environment: true } },
      [
        'dashboard',
        'calendar',
        'registry',
        'case_workspace',
        'consultations',
        'group_work',
        'workload',
        'analytical_report',
        'ai_consultant',
        'academy',
        'settings',
      ],
    ],
    [
      { org_type: 'education', enabled_modules: { consultation_journal: false, reception_journal: false, ipr: false } },
      ['dashboard', 'case_workspace', 'group_work', 'safe_environment', 'workload_journals', 'analytical_report', 'ai_consultant', 'academy', 'settings'],
    ],
  ])('items of %j', (cfg, list) => expect(ids(cfg)).toEqual(list));

  it('groups the rail into work and AI clusters', () => {
    const blocks = railBlocks(specialistNav({ org_type: 'commercial', enabled_modules: {} }));
    expect(blocks.map((b) => [b.kind, b.items.map((i) => i.id).join('+')])).toEqual([
      ['item', 'dashboard'],
      ['item', 'calendar'],
      ['item', 'registry'],
      ['work', 'case_workspace+consultations+group_work'],
      ['item', 'workload'],
      ['item', 'analytical_report'],
      ['ai', 'ai_consultant+academy'],
      ['item', 'settings'],
    ]);
  });

  it('falls back to the dashboard for a hidden section', () => {
    const items = specialistNav({ org_type: 'commercial' });
    expect(visibleSection('ipr', items)).toBe('dashboard');
    expect(visibleSection('workload', items)).toBe('workload');
  });

  it.each([
    ['specialist', false, ['org', 'profile', 'federation', 'organization', 'modules', 'feedback', 'research_contribution', 'updates']],
    ['manager', false, ['org', 'profile', 'federation', 'organization', 'site_widgets', 'feedback', 'research_contribution', 'updates']],
    ['manager', true, ['org', 'profile', 'federation', 'organization', 'feedback', 'research_contribution', 'updates']],
    ['educator_lite', false, ['org', 'federation', 'feedback', 'research_contribution', 'updates']],
  ])('settings sections of %s (territorial %s)', (preset, territorial, list) => {
    expect(settingsSections(preset, territorial)).toEqual(list);
    // A workspace that preloads the inbox module lists its panel after the setup steps.
    const withInbox = settingsSections(preset, territorial, { inbox: true });
    expect(withInbox.filter((id) => id !== 'inbox')).toEqual(list);
    expect(withInbox.indexOf('inbox')).toBe(list.indexOf('feedback'));
  });

  it.each([
    ['dashboard', { section: 'dashboard', settingsSection: null }],
    ['settings/inbox', { section: 'settings', settingsSection: 'inbox' }],
    ['settings', { section: 'settings', settingsSection: null }],
  ])('navigation target %s', (target, expected) => {
    expect(navigationTarget(target)).toEqual(expected);
  });
});

describe('setup sections', () => {
  const setup = {
    orgType: 'education',
    profileRole: 'psychologist',
    workspacePreset: 'specialist',
    parentIn: '',
    displayName: 'Анна',
    installationDraft: { organization_label: ' Школа ', settlement: '' },
  };
  it.each([
    ['org', setup, 'Психологическая служба в системе образования'],
    ['org', { ...setup, orgType: 'preventive_public' }, ''],
    ['profile', setup, 'Психолог'],
    ['federation', setup, 'Автономный режим'],
    ['federation', { ...setup, parentIn: 'PARENT-ABCD' }, 'Подключён к руководителю'],
    ['federation', { ...setup, workspacePreset: 'manager', territorialManager: true, childIn: '' }, 'Организации не подключены'],
    ['federation', { ...setup, workspacePreset: 'manager', childIn: 'CHILD-ABCD' }, 'Специалист подключён'],
    ['organization', setup, 'Школа'],
    ['organization', { ...setup, installationDraft: { organization_label: '', settlement: ' ' } }, 'Анна'],
    ['organization', { ...setup, displayName: '', installationDraft: {} }, 'Не заполнено'],
  ])('summary of %s %#', (step, s, text) => expect(stepSummary(step, s)).toBe(text));

  it('shows crumbs only for earlier steps with a summary', () => {
    const steps = ['org', 'profile', 'federation', 'organization', 'modules'];
    expect(breadcrumbs(steps, 'org', setup)).toEqual([]);
    expect(breadcrumbs(steps, 'federation', { ...setup, orgType: '' }).map((c) => c.step)).toEqual(['profile']);
    expect(breadcrumbs(steps, 'nope', setup)).toEqual([]);
  });

  it('switches module groups whole', () => {
    const [reception] = visibleModuleGroups(false);
    expect(visibleModuleGroups(false).map((g) => g.id)).toEqual(['individual_reception', 'group_sessions']);
    expect(visibleModuleGroups(true)).toHaveLength(4);
    const mixed = { reception_journal: true, consultation_journal: false, reporting_panel: false };
    expect(isModuleGroupOn(reception, mixed)).toBe(false);
    expect(setModuleGroup(mixed, reception, true)).toEqual({ reception_journal: true, consultation_journal: true, reporting_panel: false });
  });
});

describe('route tables', () => {
  it.each([
    ['specialist', specialistRoutes],
    ['manager', managerRoutes],
  ])('the %s table names a screen for every section, settings last', (_, routes) => {
    const ids = routes.map((r) => r.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids.at(-1)).toBe('settings');
    for (const r of routes) {
      expect(r.screen, r.id).toBeTruthy();
      expect(r.label).toHaveLength(2);
    }
  });
});
