// The texts of the registry set-up wizard, one record per language.
import { currentEdition } from '../../common/edition.js';
import { toCommercialWording } from '../guide/wording.js';

const RU = Object.freeze({
  introTitle: 'Нужен ли реестр с именами?',
  introLead:
    'Консультации можно вести и без него — на условных обозначениях, без ФИО. Реестр подключают, когда нужен приём с полными именами, телефонами и заявками с сайта.',
  withoutRegistry: ['Консультации и кейсы — без полных имён', 'ИИ и документы — как обычно', 'Руководитель видит только обезличенные сводки'],
  withRegistry: [
    'Карточки с ФИО и формальными полями; приём и жалобы — в «Консультациях»',
    'Данные только на этом компьютере — не у нас в облаке',
    'Ключ восстановления + резервная копия .vault.enc в разделе «Реестр»',
  ],
  dismissLabel: 'Пока не нужен',
  continueLabel: 'Настроить реестр',
  steps: [
    {
      id: 'master-pc',
      title: 'Шаг 1. Этот компьютер — главный',
      lead: 'Реестр живёт на одном главном компьютере — обычно это рабочий компьютер психолога в кабинете.',
      bullets: [
        'Резервные копии делаются на этом компьютере, и доступ помощникам выдаётся отсюда.',
        'Не общий компьютер учительской и не компьютер директора.',
        'Для переноса на новый компьютер нужны файл резервной копии и ключ восстановления (шаги 2–3).',
      ],
      confirmLabel: 'Да, реестр будет на этом компьютере',
    },
    {
      id: 'two-secrets',
      title: 'Шаг 2. Два секрета: пароль и ключ',
      lead: 'Kovrel не хранит ни пароль, ни ключ на своих серверах и не может прислать пароль по почте.',
      bullets: [
        'Мастер-пароль защищает локальную базу при входе в терминал.',
        'Ключ восстановления — длинный код для файла .vault.enc; его создают в «Реестр» → «Настроить ключ восстановления».',
        'Пароль и ключ — разные вещи; ключ хранится отдельно от файла копии.',
      ],
      tip: 'Не отправляйте пароль и ключ в мессенджеры.',
      confirmLabel: 'Понятно: мастер-пароль на вход, ключ — для .vault.enc',
    },
    {
      id: 'what-is-backup',
      title: 'Шаг 3. Что такое резервная копия',
      lead: 'Файл .vault.enc — полная зашифрованная копия реестра. Без ключа из шага 2 его не открыть.',
      bullets: [
        'Создаётся в «Реестр» → ключ → «Создать .vault.enc».',
        'Восстанавливается кнопкой «Восстановить из копии» с тем же ключом.',
        'Экспорт в Excel — для CRM, .vault.enc — для переезда на другой компьютер.',
        'Файл храните на флешке или в хранилище организации.',
      ],
      confirmLabel: 'Понятно: .vault.enc — запасной сейф с реестром',
    },
    {
      id: 'save-key',
      title: 'Шаг 4. Где хранить ключ',
      lead: 'Решите до настройки ключа или сразу после неё.',
      bullets: ['Менеджер паролей, KeePass на флешке или запечатанный конверт у заместителя.', 'Ключ хранится отдельно от файла резервной копии.'],
      confirmLabel: 'Выбрал(а) способ хранения ключа',
    },
    {
      id: 'backup-plan',
      title: 'Шаг 5. План резервной копии',
      lead: 'Первая копия — сразу после настройки ключа, дальше — раз в месяц.',
      bullets: ['Раз в месяц проверяйте копию кнопкой «Проверить копию» в реестре.', 'Excel — для CRM, .vault.enc — для смены компьютера.'],
      confirmLabel: 'Запомнил(а): файл копии и ключ — в разных местах',
    },
  ],
  keyStorageOptions: [
    { id: 'pm', label: 'Менеджер паролей организации', hint: 'Passwork, Kaspersky PM, Bitwarden — отдельная заметка «Ключ реестра».' },
    { id: 'keepass', label: 'KeePass на флешке / сервере школы', hint: 'Без облака; файл .kdbx в сейфе.' },
    { id: 'paper', label: 'Бумага в сейфе + второй человек', hint: 'Запечатанный конверт у директора или зама.' },
  ],
  createTitle: 'Шаг 6. Создать реестр',
  createLead: 'После нажатия кнопки терминал включит карточки реестра с ФИО на этом устройстве. Приём, жалобы и протоколы — в разделе «Консультации».',
  createConfirmLabel: 'Готов(а) создать реестр: понимаю ответственность за пароль, ключ и резервную копию',
  createButtonLabel: 'Создать реестр',
  fullGuideLabel: 'Полная инструкция (менеджеры паролей, 152-ФЗ, FAQ)',
  hideGuideLabel: 'Скрыть полную инструкцию',
  backLabel: 'Назад',
  nextLabel: 'Далее',
  stepAckRequiredHint: 'Отметьте галочку с подтверждением — без неё шаг не засчитывается.',
  keyStorageRequiredHint: 'Выберите, где будете хранить резервные копии.',
  createAckRequiredHint: 'Подтвердите галочкой, что готовы создать реестр.',
});

const EN = Object.freeze({
  introTitle: 'Do you need a named reception journal?',
  introLead: 'Consultation journal works on markers without full names. Enable the registry only if you need reception with PII.',
  withoutRegistry: ['Cases without student names', 'AI and documents as usual', 'Manager sees rollups only'],
  withRegistry: ['Reception with names and phones', 'Data stays on this PC only', 'Password, recovery key, and backup required'],
  dismissLabel: 'Not now — journal without names only',
  continueLabel: 'Yes, set up registry',
  steps: [
    {
      id: 'master-pc',
      title: 'Step 1. This PC is the master',
      lead: 'The registry lives on one master computer, usually the psychologist’s office PC.',
      bullets: [
        'Backups are made here, and assistants get access from here.',
        'Not a shared staff-room PC, not the director’s.',
        'A new computer needs the backup file and the recovery key (steps 2–3).',
      ],
      confirmLabel: 'Yes, registry will be on this computer',
    },
    {
      id: 'two-secrets',
      title: 'Step 2. Two secrets: password and key',
      lead: 'Kovrel cannot reset your password or email it to you.',
      bullets: [
        'A short registry password for daily use.',
        'A long recovery key (or word list) for emergencies.',
        'Store the key apart from the backup file: password manager, safe or sealed envelope — not on this computer.',
      ],
      confirmLabel: 'I understand: daily password, emergency key',
    },
    {
      id: 'what-is-backup',
      title: 'Step 3. What a backup file is',
      lead: 'The .vault.enc file is a locked copy of the registry.',
      bullets: [
        'Create it under Registry → recovery key → “Create .vault.enc”.',
        'Inside: every registry card, encrypted with your recovery key.',
        'Restore it with “Restore backup” and the same key — only on a new master PC.',
        'Store it on a USB stick or your organization’s storage.',
        'File and key live apart: one without the other opens nothing.',
      ],
      confirmLabel: 'I understand: backup is a locked copy of the journal',
    },
    {
      id: 'save-key',
      title: 'Step 4. Where to store the key',
      lead: 'Decide before or right after setting up the key.',
      bullets: ['Password manager, KeePass on a USB stick or a sealed envelope with a deputy.', 'The key lives apart from the backup file.'],
      confirmLabel: 'I chose how to store the key',
    },
    {
      id: 'backup-plan',
      title: 'Step 5. Backup routine',
      lead: 'The first backup right after the key is set up, then monthly.',
      bullets: ['Copy the file to USB or your organization’s storage.', 'After many new entries, make a fresh backup.'],
      confirmLabel: 'I remember: file and key in different places',
    },
  ],
  keyStorageOptions: [
    { id: 'pm', label: 'Org password manager', hint: 'Secure note «Registry recovery key».' },
    { id: 'keepass', label: 'KeePass on USB', hint: 'Offline .kdbx in a safe.' },
    { id: 'paper', label: 'Paper in safe + deputy', hint: 'Sealed envelope for leadership.' },
  ],
  createTitle: 'Step 6. Create registry',
  createLead: 'This enables the named reception journal on this device.',
  createConfirmLabel: 'I accept responsibility for password, key, and backup',
  createButtonLabel: 'Create registry',
  fullGuideLabel: 'Full guide (password managers, legal, FAQ)',
  hideGuideLabel: 'Hide full guide',
  backLabel: 'Back',
  nextLabel: 'Next',
  stepAckRequiredHint: 'Check the confirmation box above to continue.',
  keyStorageRequiredHint: 'Choose where you will store the recovery key.',
  createAckRequiredHint: 'Confirm with the checkbox that you are ready to create the registry.',
});

function commercialCopy(t) {
  const w = toCommercialWording;
  return {
    ...t,
    steps: t.steps.map((s) => ({
      ...s,
      lead: w(s.lead),
      bullets: s.bullets.map(w),
      confirmLabel: w(s.confirmLabel),
      ...(s.tip === undefined ? {} : { tip: w(s.tip) }),
    })),
    keyStorageOptions: t.keyStorageOptions.map((o) =>
      o.id === 'paper' ? { ...o, label: 'Бумага в сейфе + второй человек', hint: 'Запечатанный конверт у руководителя центра.' } : o,
    ),
    createLead: w(t.createLead),
  };
}

export function pickRegistryWizardTexts(commercial = false, edition = currentEdition()) {
  if (edition !== 'ru') return EN;
  return commercial ? commercialCopy(RU) : RU;
}
