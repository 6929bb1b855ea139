// How a profile moves to another computer, as a view (../view.js): the gate
// draws it in Russian, before React's code too, and the update panel in the
// edition's language. platform: "windows" or "linux" (dataFolder.js).
import { uiText } from '../edition.js';
import { el } from '../view.js';
import { profileFolderExample, profileFolderSteps } from './dataFolder.js';

export function transferHelpView({ bilingual = false, platform }) {
  const t = (ru, en) => (bilingual ? uiText(ru, en) : ru);
  return el(
    'details',
    { className: 'forgot-password-details' },
    el('summary', null, t('Как перенести свой профиль на другой компьютер?', 'How to transfer your profile to another computer?')),
    el(
      'p',
      null,
      t(
        'Все данные Терминала хранятся строго локально на вашем компьютере. Для переноса профиля:',
        'All Terminal data is stored strictly locally on your computer. To transfer your profile:',
      ),
    ),
    el(
      'ol',
      null,
      profileFolderSteps(platform).map((parts) =>
        el(
          'li',
          null,
          parts.map((part) => (part.kind === 'code' ? el('code', null, part.ru) : t(part.ru, part.en))),
        ),
      ),
      el(
        'li',
        null,
        t('Скопируйте папку вашего профиля (например, ', 'Copy your profile folder (for example, '),
        el('code', null, profileFolderExample(platform)),
        t('), содержащую файлы базы данных ', '), containing database file '),
        el('code', null, 'cases.sqlite'),
        t(', соли ', ', salt '),
        el('code', null, 'cases.sqlite.salt'),
        t(' и метаданных ', ' and metadata '),
        el('code', null, 'profile.json'),
        '.',
      ),
      el(
        'li',
        null,
        t(
          'Вставьте скопированную папку по аналогичному пути на новой машине. При входе введите тот же мастер-пароль.',
          'Paste the copied folder into the same path on the new machine. Enter the same master password upon launch.',
        ),
      ),
    ),
  );
}
