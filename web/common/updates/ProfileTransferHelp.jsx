import React from 'react';
import { uiText } from '../edition.js';
import { platformOf, profileFolderExample, profileFolderSteps } from './dataFolder.js';

// How a profile moves to another computer; the gate shows it in Russian,
// the update panel in the edition's language.
export default function ProfileTransferHelp({ bilingual = false }) {
  const t = (ru, en) => (bilingual ? uiText(ru, en) : ru);
  const platform = platformOf(navigator.userAgent);
  return (
    <details className="forgot-password-details">
      <summary>{t('Как перенести свой профиль на другой компьютер?', 'How to transfer your profile to another computer?')}</summary>
      <p>
        {t(
          'Все данные Терминала хранятся строго локально на вашем компьютере. Для переноса профиля:',
          'All Terminal data is stored strictly locally on your computer. To transfer your profile:',
        )}
      </p>
      <ol>
        {profileFolderSteps(platform).map((parts, i) => (
          <li key={i}>{parts.map((part, j) => (part.kind === 'code' ? <code key={j}>{part.ru}</code> : t(part.ru, part.en)))}</li>
        ))}
        <li>
          {t('Скопируйте папку вашего профиля (например, ', 'Copy your profile folder (for example, ')}
          <code>{profileFolderExample(platform)}</code>
          {t('), содержащую файлы базы данных ', '), containing database file ')}
          <code>cases.sqlite</code>
          {t(', соли ', ', salt ')}
          <code>cases.sqlite.salt</code>
          {t(' и метаданных ', ' and metadata ')}
          <code>profile.json</code>.
        </li>
        <li>
          {t(
            'Вставьте скопированную папку по аналогичному пути на новой машине. При входе введите тот же мастер-пароль.',
            'Paste the copied folder into the same path on the new machine. Enter the same master password upon launch.',
          )}
        </li>
      </ol>
    </details>
  );
}
