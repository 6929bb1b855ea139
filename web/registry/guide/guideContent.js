// The registry guide: who needs it, the master device, the two secrets, the
// encrypted backup, the organisation's legal responsibility, where to keep
// the recovery key, a backup checklist and a short FAQ. Pure content, chosen
// by edition and by the commercial flag.
import { currentEdition } from '../../common/edition.js';
import { editionProductName } from './wording.js';

export const passwordManagerTagLabels = Object.freeze({
  corporate: 'для организации',
  'self-hosted': 'на своём сервере',
  offline: 'без облака',
  'ru-vendor': 'российский вендор',
  free: 'бесплатно',
  international: 'международный',
});

export function passwordManagerTagLabel(tag) {
  return passwordManagerTagLabels[tag] ?? tag;
}

export function registryGuideAudienceSection(commercial) {
  const paragraphs = commercial
    ? [
        'Повышенная секретность нужна только психологу центра, который включил реестр с ФИО: карточки с именами и контактами хранятся на его компьютере.',
        'Руководителю центра эта инструкция не нужна: в его дашборде только обезличенные сводки, без реестра.',
      ]
    : [
        'Повышенная секретность нужна только школьному психологу или соцпедагогу, который включил реестр с ФИО: карточки с именами и контактами хранятся на его компьютере.',
        'Директору и завучу эта инструкция не нужна: в дашборде руководителя только обезличенные сводки, без реестра.',
        'Обычному педагогу в рабочем месте «Педагог lite» доступны ИИ-помощник и планы групповой работы — реестра там нет.',
      ];
  return {
    id: 'who-needs-this',
    title: 'Кому нужна эта инструкция',
    paragraphs,
    bullets: ['Специалист без реестра — обычный пароль профиля, без vault.', 'Специалист с реестром — пароль реестра + ключ восстановления + резервная копия.'],
  };
}

export function registryGuideSectionsRu(commercial) {
  const product = editionProductName(commercial);
  const disk = commercial ? 'центра' : 'школы';
  return [
    registryGuideAudienceSection(commercial),
    {
      id: 'what-is-registry',
      title: 'Что такое реестр (если вы его создали)',
      paragraphs: [
        commercial
          ? 'Реестр — список карточек клиентов с ФИО и формальными полями (пол, возраст, дата рождения, контакты). Жалобы, приём и протоколы ведутся в «Консультациях».'
          : 'Реестр — список карточек учеников с ФИО и формальными полями (класс, контакты, законный представитель). Жалобы, приём и протоколы ведутся в «Консультациях».',
        'Реестр не обязателен: кейсы можно вести на условных обозначениях, без имён.',
        'Реестр хранится только на мастер-устройстве.',
      ],
    },
    {
      id: 'master-device',
      title: 'Мастер-устройство реестра (не компьютер руководителя)',
      paragraphs: [
        'Мастер-устройство — компьютер специалиста, который создал реестр.',
        commercial
          ? 'Руководитель центра видит только сводки в дашборде — без имён и без vault.'
          : 'Директор видит только rollup в своём дашборде — без имён и без vault.',
      ],
      bullets: ['На главном компьютере: полный реестр и резервная копия.'],
    },
    {
      id: 'passwords',
      title: 'Два секрета: пароль реестра и ключ восстановления',
      paragraphs: [
        'Пароль реестра — для ежедневного входа на мастер-устройстве.',
        'Ключ восстановления — длинный код (или 24 слова), который открывает резервную копию, если пароль забыт или компьютер вышел из строя.',
        `${product} не хранит ни пароль, ни ключ на своих серверах: без них и без файла копии восстановить реестр нельзя.`,
      ],
      bullets: [
        'Никогда не храните пароль и ключ вместе в одном незащищённом файле на рабочем столе.',
        'Не отправляйте ключ в мессенджеры и общие чаты.',
        commercial ? 'Для центров: руководитель и ответственный сотрудник — два разных носителя.' : 'Для организаций: директор + зам — два разных носителя.',
      ],
    },
    {
      id: 'backup',
      title: 'Что такое резервная копия и зачем она нужна',
      paragraphs: [
        'Резервная копия — один файл с полной копией реестра (фамилии и формальные поля карточек). Она выручает, если компьютер сломался, украден или Windows переустановлен.',
        `Файл заперт: без ключа восстановления его не прочитают даже сотрудники ${product}. Файл и ключ храните в разных местах.`,
      ],
      bullets: [
        'Как создать: «Реестр» → «Создать .vault.enc»; имя файла заканчивается на .vault.enc.',
        `Куда положить: флешка в сейфе, папка на диске ${disk}, облако организации (Яндекс.Диск, OneDrive). В облако ${product} файл не попадает.`,
        'Как восстановить: установите терминал на новом главном компьютере → «Реестр» → «У меня уже есть ключ и копия» → введите ключ, нажмите «Восстановить из копии» и выберите файл.',
        'Раз в месяц проверяйте копию и делайте свежую после большого числа новых записей.',
      ],
    },
    {
      id: '152fz',
      title: '152-ФЗ и ответственность организации',
      paragraphs: [
        `Оператор персональных данных — ${commercial ? 'центр' : 'школа'}, а не ${product}.`,
        `Реестр с ФИО никогда не уходит в облако ${product} — туда попадают только обезличенные счётчики.`,
        'Где хранить файл копии и какой менеджер паролей выбрать, организация решает сама по своим локальным актам.',
      ],
    },
  ];
}

export const registryGuideSectionsEn = Object.freeze([
  {
    id: 'what-is-registry',
    title: 'What the registry is',
    paragraphs: [
      'Kovrel Terminal is your daily workspace: consultations, documents, AI, leads, cloud rollups without names.',
      'The registry is a card list with formal fields only; reception notes and complaints live in Consultations.',
      'It lives only on the master device, encrypted. Kovrel can neither read it nor reset the password.',
    ],
  },
  {
    id: 'master-device',
    title: 'Master device (not the manager PC)',
    paragraphs: ['The first PC where the specialist created the registry is the master. The manager dashboard shows rollups only.'],
    bullets: ['Master: registry cards and backups.'],
  },
  {
    id: 'passwords',
    title: 'Registry password and recovery key',
    paragraphs: ['Registry password — daily unlock.', 'Recovery key — opens backup if PC dies or password is forgotten.', 'We store neither.'],
  },
  {
    id: 'backup',
    title: 'Backup when hardware fails',
    paragraphs: ['Export encrypted .vault.enc to USB or org cloud.', 'Backup is useless without the recovery key.'],
  },
]);

export function passwordManagersRu(commercial) {
  const product = editionProductName(commercial);
  return [
    {
      id: 'passwork',
      name: 'Passwork',
      url: 'https://passwork.ru/',
      tags: ['corporate', 'ru-vendor', 'self-hosted'],
      description: 'Корпоративный менеджер паролей российской компании; разворачивается на сервере организации в России (152-ФЗ, данные остаются внутри).',
      howTo: `Сейф «${product} — реестр», ключ восстановления — в карточке-заметке. ${
        commercial ? 'Доступ — руководителю центра и ответственному сотруднику' : 'Доступ — директору и одному заместителю'
      }, не всем сотрудникам.`,
    },
    {
      id: 'kaspersky-pm',
      name: 'Kaspersky Password Manager',
      url: 'https://www.kaspersky.ru/password-manager',
      tags: ['ru-vendor', 'corporate'],
      description: 'Менеджер паролей российского вендора; корпоративную лицензию оформляет ИТ-отдел.',
      howTo: `Запись «Ключ восстановления реестра ${product}», двухфакторная защита учётной записи; не на личных телефонах без решения организации.`,
    },
    {
      id: 'keepass',
      name: 'KeePass / KeePassXC',
      url: 'https://keepassxc.org/',
      tags: ['offline', 'free'],
      description: 'Файл базы остаётся у организации (флешка, NAS, папка на сервере); облако не нужно.',
      howTo: `Запись «${product} — ключ реестра»; файл .kdbx — на защищённом носителе, его копия — отдельно от бумажного ключа.`,
    },
    {
      id: 'bitwarden-selfhost',
      name: 'Bitwarden (свой сервер)',
      url: 'https://bitwarden.com/help/install-on-premise-linux/',
      tags: ['corporate', 'self-hosted', 'international'],
      description: 'Международный продукт, который ставят на собственный сервер организации в России; есть журнал доступа.',
      howTo: 'Secure Note в корпоративном хранилище; ключ — только для роли «администратор реестра».',
    },
  ];
}

export const passwordManagersEn = Object.freeze([
  {
    id: 'bitwarden',
    name: 'Bitwarden',
    url: 'https://bitwarden.com/',
    tags: ['corporate', 'international', 'self-hosted'],
    description: 'Corporate vault with audit log; self-hosted option.',
    howTo: 'A Secure Note «Kovrel Terminal — registry recovery key» holding the key only, not the daily password.',
  },
  {
    id: '1password',
    name: '1Password Business',
    url: 'https://1password.com/business',
    tags: ['corporate', 'international'],
    description: 'Team vaults, emergency access for a deputy director, strong 2FA.',
    howTo: 'A dedicated vault «Kovrel Registry», the key in a Secure Note, Emergency Access for a second responsible person.',
  },
  {
    id: 'keepass',
    name: 'KeePass / KeePassXC',
    url: 'https://keepassxc.org/',
    tags: ['offline', 'free'],
    description: 'Offline database file; nothing leaves the PC.',
    howTo: 'An entry «Kovrel registry recovery»; the .kdbx on an encrypted USB stick or internal share, backed up apart from the key.',
  },
]);

function ruModel(commercial) {
  const product = editionProductName(commercial);
  return {
    title: 'Реестр, резервная копия и безопасное хранение ключей',
    intro: commercial
      ? 'Только для психолога центра, который включает реестр с ФИО. Руководитель центра этот режим не использует.'
      : 'Только для школьного психолога или соцпедагога, который включает реестр с ФИО. Руководитель организации этот режим не использует.',
    pmIntegratorNote: `${product} не подключается к этим сервисам автоматически — вы сами создаёте запись и вставляете ключ. Ссылки ведут на официальные сайты.`,
    sections: registryGuideSectionsRu(commercial),
    passwordManagers: passwordManagersRu(commercial),
    backupSteps: [
      'Создайте копию на главном компьютере: «Настройки → Реестр → Создать резервную копию».',
      'Сохраните файл .vault.enc на флешку или в хранилище организации.',
      'Ключ восстановления храните в менеджере паролей или на бумаге в сейфе — отдельно от файла.',
      'Раз в месяц проверяйте, что файл на месте и открывается ключом.',
      commercial
        ? 'При смене ответственного — передайте доступ к сейфу и обновите резервную копию.'
        : 'При смене руководителя — передайте доступ к сейфу и обновите резервную копию.',
    ],
    legalNote: `${product} не является оператором персональных данных в реестре. Выбор облака для резервной копии и менеджера паролей — решение вашей организации. Мы не получаем копию файла и не интегрируемся с перечисленными сервисами автоматически.`,
    supportFaq: [
      { q: commercial ? 'Руководителю центра нужен пароль реестра?' : 'Директору нужен пароль реестра?', a: 'Нет. У дашборда только сводки, реестра нет.' },
      { q: 'Можно восстановить пароль через поддержку?', a: 'Нет. Zero-knowledge — ключ только у вас.' },
      { q: 'Где вести приём и жалобы?', a: 'В разделе «Консультации». В реестре — только формальные поля карточки.' },
      { q: 'Где хранить ключ восстановления?', a: 'В корпоративном менеджере паролей или в сейфе организации — отдельно от файла резервной копии.' },
    ],
  };
}

const EN_MODEL = Object.freeze({
  title: 'Registry, backup, and safe key storage',
  intro: 'For psychologists who enable the named registry only. Center managers do not use this flow.',
  pmIntegratorNote: 'Kovrel does not auto-integrate — create a secure note and paste the key yourself. Official vendor links.',
  sections: registryGuideSectionsEn,
  passwordManagers: passwordManagersEn,
  backupSteps: [
    'On master: Settings → Registry → Create backup (next update).',
    'Save .vault.enc to USB or org storage.',
    'Store recovery key in a password manager (below) or paper in a safe.',
    'Monthly: verify backup opens with the key.',
    'Leadership change: transfer vault access and refresh backup.',
  ],
  legalNote: "Kovrel is not the data controller for registry PII. Cloud and password-manager choice is your organization's decision.",
  supportFaq: [
    { q: 'Can support reset my password?', a: 'No. Zero-knowledge.' },
    { q: 'No IT — where to put the key?', a: 'KeePass on USB in a safe + paper with a deputy.' },
    { q: 'Where are reception notes?', a: 'In Consultations. The registry is formal card fields only.' },
  ],
});

export function buildRegistryGuide(commercial = false, edition = currentEdition()) {
  const c = commercial === true;
  const base = edition === 'ru' ? ruModel(c) : EN_MODEL;
  return { edition, commercial: c, productName: editionProductName(c), ...base };
}
