// Workspace presets, the feature-module catalogue, organisation types and
// setup roles, and the pure rules derived from them.

export const PRESET_IDS = ['manager', 'specialist', 'educator_lite'];

const M = (id, flags, title_ru, title_en, description_ru, description_en) => ({
  id,
  ...flags,
  title_ru,
  title_en,
  description_ru,
  description_en,
});

export const moduleCatalogue = Object.freeze({
  reporting_panel: M(
    'reporting_panel',
    { always_on: true, school_default: true, commercial_default: true },
    'Отчётная панель',
    'Reporting panel',
    'Сводка нагрузки, консультаций, ИПР и групповой работы без персональных данных в облаке. Встроена в рабочее место; в дашборде — rollup по иерархии.',
    'Workload and activity summary; cloud sees aggregates only.',
  ),
  reception_journal: M(
    'reception_journal',
    { school_default: true, commercial_default: true, specialist_only: true, requires_registry: true, pii_level: 'maximum' },
    'Журнал приёма',
    'Reception journal',
    'Конкретные ФИО учеников или клиентов. Доступно только специалисту, который создал реестр. Отдельный vault, максимальная секретность.',
    'Named clients/students; local encrypted storage only.',
  ),
  consultation_journal: M(
    'consultation_journal',
    { school_default: true, commercial_default: true },
    'Журнал ведения консультаций',
    'Consultation case journal',
    'Ход одной консультации: пол, возраст, problem_key, протоколы, этапы X1–X5.',
    'Single-case workflow with taxonomy codes',
  ),
  ipr: M(
    'ipr',
    { school_default: true, commercial_default: false, school_only: true },
    'ИПР — личное дело ребёнка',
    'IEP / individual child record',
    'Личное дело, исполнение ИПР, digital twin документов (5-У).',
    'Individual education plan; school context only.',
  ),
  group_sessions: M(
    'group_sessions',
    { school_default: true, commercial_default: true, specialist_only: true },
    'Групповые занятия',
    'Group sessions',
    'План и отчёт групповой работы.',
    'Group prevention sessions with document twin.',
  ),
  safe_environment: M(
    'safe_environment',
    { school_default: true, commercial_default: false, school_only: true },
    'Безопасная среда',
    'Safe environment program',
    'Школьная программа; отчёт может подтягивать счётчики консультаций, ИПР и групп из других модулей.',
    'School-wide safe environment program with cross-module aggregates.',
  ),
  embed_client_widget: M(
    'embed_client_widget',
    { school_default: false, commercial_default: true, manager_only: true },
    'Виджет на сайт (чат + подбор)',
    'Website embed (chat + match)',
    'Сгенерировать код виджета: бот, рекомендации, переход к отфильтрованному иконостасу специалистов.',
    'Embed snippet for client chat and specialist matching.',
  ),
  specialist_registration_widget: M(
    'specialist_registration_widget',
    { school_default: false, commercial_default: true, manager_only: true },
    'Виджет регистрации специалистов',
    'Specialist registration form',
    'Страница/блок для заполнения профиля специалиста с тегами таксономии (draft → published).',
    'Public form for roster onboarding.',
  ),
  specialist_iconostasis: M(
    'specialist_iconostasis',
    { school_default: false, commercial_default: true, manager_only: true },
    'Иконостас специалистов',
    'Specialist directory page',
    'Публичная страница опубликованных специалистов; фильтр для embed или полный каталог.',
    'Published specialist grid for website.',
  ),
  ai_consultant_lite: M(
    'ai_consultant_lite',
    { specialist_only: false, educator_lite_default: true },
    'ИИ-консультант (просто спросить)',
    'AI consultant (ask mode)',
    'Режим «просто спросить» без Expert/Architect.',
    'Consultant mode only',
  ),
  consumer_app_link: M(
    'consumer_app_link',
    { specialist_only: true, workspace_only: true },
    'Связь с пользовательским приложением',
    'Consumer app bridge',
    'Дочерняя ссылка: Mirtavo (госорганизация/школа) или Ruvo (коммерческий центр). ИИ-мост специалист ↔ клиент (см. docs, shared_case).',
    'Link workspace to Mirtavo or Ruvo consumer PWA.',
  ),
});

export const MODULE_IDS = Object.keys(moduleCatalogue);

export const siteWidgetModules = new Set(['embed_client_widget', 'specialist_registration_widget', 'specialist_iconostasis']);

export const orgTypeChoices = ['education', 'commercial'];

export const orgTypeCards = Object.freeze({
  education: {
    title: 'Психологическая служба в системе образования',
    hint: 'Школа, колледж, ДОУ, муниципальная или региональная служба в контуре образования',
  },
  commercial: {
    title: 'Коммерческий психологический центр',
    hint: 'Частная клиника, центр, сеть специалистов — Ruvo Kit и платные услуги',
  },
});

export const roleCards = Object.freeze({
  psychologist: {
    title: 'Психолог',
    hintEducation:
      'образовательной или иной организации, осуществляющей профилактическую работу с детьми и молодежью: Рабочее место специалиста — журнал ведения приёма, защищённый реестр, ИИ-помощник в планировании и подготовке отчётности',
    hintCommercial: 'Документооборот, ИИ-помощник, Отчётность',
    jobTitleEducation: 'Педагог-психолог',
    jobTitleCommercial: 'Психолог',
  },
  director: {
    title: 'Руководитель',
    hintEducation: 'Осуществляющей профилактическую работу с детьми и молодёжью: панель управления профилактической работой в организации',
    hintCommercial: 'Мониторинг работы психологов',
    jobTitleEducation: 'Директор',
    jobTitleCommercial: 'Директор центра',
  },
  territorial_admin: {
    title: 'Орган управления системой образования или иного ведомства, осуществляющего профилактику',
    hintEducation:
      'Панель управления профилактической работой на территории. Верификация источников данных осуществляется самими пользователями. Источники привязаны к административно-территориальному делению',
    hintCommercial: '',
    jobTitleEducation: 'Координатор профилактики',
    jobTitleCommercial: '',
  },
});

const RD = (jobTitle, organizationPlaceholder, organizationLabelIfEmpty, orgKind, weeklyHours) => ({
  jobTitle,
  organizationPlaceholder,
  organizationLabelIfEmpty,
  orgKind,
  weeklyHours,
});

export const roleDefaults = Object.freeze({
  psychologist: {
    education: RD('Педагог-психолог', 'ГБОУ Школа №123', '', 'combined_school', 36),
    commercial: RD('Психолог', 'Центр «Синхронизация»', '', 'psych_support_center', 30),
  },
  director: {
    education: RD('Директор', 'ГБОУ Школа №123', '', 'combined_school', 0),
    commercial: RD('Директор центра', 'Центр «Синхронизация»', '', 'psych_support_center', 0),
  },
  territorial_admin: {
    education: RD('Координатор профилактики', 'Управление образования (муниципалитет / регион)', 'Управление образования', 'other', 0),
    commercial: RD('Координатор профилактики', 'Центр «Синхронизация»', '', 'psych_support_center', 0),
  },
});

export const maxWeeklyHours = 168;

const PRESET_LABELS = {
  manager: { ru: 'Дашборд руководителя', en: 'Manager dashboard' },
  specialist: { ru: 'Специалист (психолог)', en: 'Specialist' },
  educator_lite: { ru: 'Педагог lite', en: 'Educator lite' },
};

export function normalizeOrgType(value) {
  if (value === 'government') return 'education';
  if (value === 'education' || value === 'preventive_public' || value === 'commercial') return value;
  return '';
}

export function isSchoolLike(orgType) {
  return orgType === 'education' || orgType === 'preventive_public';
}

export function deriveManagerScope(orgType, modeOrPreset, choice) {
  if (modeOrPreset !== 'manager') return null;
  if (choice === 'institution' || choice === 'territorial') return choice;
  if (orgType === 'preventive_public') return 'territorial';
  return 'institution';
}

function modulesOf(config) {
  const m = config?.enabled_modules;
  return m && typeof m === 'object' ? m : {};
}

export function isModuleOn(config, moduleId) {
  const entry = Object.hasOwn(moduleCatalogue, moduleId) ? moduleCatalogue[moduleId] : null;
  if (entry?.school_only && !isSchoolLike(config?.org_type)) return false;
  return modulesOf(config)[moduleId] !== false;
}

export function presetFor(mode, orgType, hint) {
  if (mode === 'manager') return 'manager';
  if (orgType === 'commercial') return 'specialist';
  if (hint === 'educator_lite') return 'educator_lite';
  return 'specialist';
}

export function effectivePreset(config) {
  const preset = config?.workspace_preset;
  if (PRESET_IDS.includes(preset)) return preset;
  if (config?.mode === 'manager') return 'manager';
  const m = modulesOf(config);
  if (m.ai_consultant_lite === true && m.consultation_journal !== true && m.reception_journal !== true) {
    return 'educator_lite';
  }
  return 'specialist';
}

export function isEducatorLiteConfig(config) {
  return config ? effectivePreset(config) === 'educator_lite' : false;
}

export function isTerritorialManagerConfig(config) {
  if (!config) return false;
  return effectivePreset(config) === 'manager' && (config.manager_scope === 'territorial' || config.org_type === 'preventive_public');
}

const EDUCATOR_LITE_MODULES = [
  ['reporting_panel', false],
  ['ai_consultant_lite', true],
  ['group_sessions', true],
  ['reception_journal', false],
  ['consultation_journal', false],
  ['ipr', false],
  ['consumer_app_link', false],
  ['embed_client_widget', false],
  ['specialist_registration_widget', false],
  ['specialist_iconostasis', false],
];

export function defaultModuleSet(mode, orgType, preset) {
  const s = orgType ? normalizeOrgType(orgType) || orgType : null;
  const p = preset ?? presetFor(mode, s, isSchoolLike(s) ? 'specialist' : undefined);
  if (p === 'educator_lite') return Object.fromEntries(EDUCATOR_LITE_MODULES);
  const out = {};
  for (const id of MODULE_IDS) {
    const d = moduleCatalogue[id];
    let on = true;
    if (id === 'ai_consultant_lite' || id === 'consumer_app_link' || siteWidgetModules.has(id)) on = false;
    else if (d.manager_only && p !== 'manager') on = false;
    else if (d.specialist_only && p === 'manager') on = false;
    else if (d.workspace_only && p === 'manager') on = false;
    else if (d.school_only && !isSchoolLike(s)) on = false;
    out[id] = on;
  }
  return out;
}

function isBlank(value) {
  return typeof value !== 'string' || value.trim() === '';
}

export function isConfigComplete(config) {
  if (!config || config.onboarding_complete !== true || !config.mode || isBlank(config.child_invite_code)) {
    return false;
  }
  const p = effectivePreset(config);
  if (p === 'manager' && isBlank(config.parent_invite_code)) return false;
  const m = modulesOf(config);
  if (p === 'educator_lite') return m.ai_consultant_lite === true || m.group_sessions === true;
  return Object.values(m).some((v) => v === true);
}

export function installationOrgType(orgType) {
  const t = orgType ? normalizeOrgType(orgType) || orgType : '';
  if (t === 'education') return 'school';
  if (t === 'preventive_public') return 'ngo';
  if (t === 'commercial') return 'psychological_center';
  return 'private_practice';
}

export function rolesForOrgType(orgType) {
  return orgType === 'education' ? ['psychologist', 'director', 'territorial_admin'] : ['psychologist', 'director'];
}

export function roleManagerScope(role) {
  if (role === 'territorial_admin') return 'territorial';
  if (role === 'director') return 'institution';
  return null;
}

export function roleDefaultsFor(role, segment) {
  return roleDefaults[role]?.[segment] ?? null;
}

export function presetLabel(preset, locale) {
  const row = PRESET_LABELS[preset];
  if (!row) return null;
  return String(locale ?? '').startsWith('ru') ? row.ru : row.en;
}

// Rounds half away from zero at the given number of decimals, on the decimal
// text so that 1.65 gives 1.7 as written, not as its binary neighbour.
function roundHalfUp(value, decimals) {
  const scaled = Number(`${Math.abs(value)}e${decimals}`);
  const rounded = Number(`${Math.round(scaled)}e-${decimals}`);
  return value < 0 ? -rounded : rounded;
}

export function minutesToHours(minutes) {
  return roundHalfUp(Number(minutes) / 60, 1);
}

export function hoursToMinutes(hours) {
  return roundHalfUp(Number(hours) * 60, 0);
}

// Invite codes act as linking secrets: ten characters from [A-Z0-9] drawn from
// the platform's secure random source, without modulo bias.
export const INVITE_CODE_LENGTH = 10;
const INVITE_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';

export function makeInviteCode(prefix, randomBytes = (n) => globalThis.crypto.getRandomValues(new Uint8Array(n))) {
  const limit = 256 - (256 % INVITE_ALPHABET.length); // 252: bytes at or above are drawn again
  let code = '';
  while (code.length < INVITE_CODE_LENGTH) {
    for (const byte of randomBytes(INVITE_CODE_LENGTH * 2)) {
      if (byte >= limit) continue;
      code += INVITE_ALPHABET[byte % INVITE_ALPHABET.length];
      if (code.length === INVITE_CODE_LENGTH) break;
    }
  }
  return `${prefix}-${code}`;
}
