import React, { useState } from 'react';
import { ErrorLine } from '../common/fields.jsx';
import { errorText } from '../common/invoke.js';
import { setResearchConsent } from './reporting/research.js';

// Russian in both editions.
const T = Object.freeze({
  sectionTitle: 'Вклад в науку',
  sectionLead:
    'По желанию можно раз в месяц отправлять обезличенную статистику работы терминала — без ФИО, текстов протоколов и записей реестра. Это помогает исследованиям в области профилактики и доказательной психологической практики.',
  bullets: [
    'Уходят только счётчики: консультации, минуты, группы, коды таксономии (Y/X), уровни риска — агрегированно.',
    'Персональные данные клиентов и содержание сессий остаются только на вашем компьютере.',
    'Запросы к ИИ уже учитываются в отдельной обезличенной аналитике платформы — здесь дублировать их не нужно.',
    'Отключить можно в любой момент; следующая отправка не произойдёт.',
    'Нужен интернет в момент ежемесячной синхронизации.',
  ],
  checkboxLabel: 'Делать обезличенный вклад в исследования (раз в месяц)',
  checkboxHint: 'При включении терминал один раз в месяц отправит статистику за прошлый календарный месяц на защищённый сервер аналитики.',
  enabledNote: 'Спасибо — ваш вклад помогает улучшать профилактику и обучение специалистов.',
  disabledNote: 'Статистика с этого рабочего места в исследовательский пул не отправляется.',
  lastUploadLabel: 'Последняя отправка за период',
  neverUploaded: 'ещё не было',
  aiNote: 'Статистика использования ИИ-помощника собирается отдельно (без текстов диалогов) — эта галочка касается только данных журнала терминала.',
  privacyLinkLabel: 'Что именно отправляется',
  details: [
    'Количество консультаций и минут работы за месяц',
    'Групповые занятия (число сессий)',
    'Агрегаты по кодам Y/X (уровень риска, этап работы) — без привязки к людям',
    'Тип организации, редакция терминала, страна/регион (без названия школы или центра)',
    'Хеш установки (participant_id) — не позволяет восстановить ФИО или адрес',
  ],
});

export function lastUploadText(cfg) {
  const key = String(cfg?.research_contribution_last_period_key ?? '').trim();
  return `${T.lastUploadLabel}: ${key === '' ? T.neverUploaded : key}`;
}

// Consent to the monthly de-identified research contribution.
export default function ResearchContributionSection({ terminalConfig, onTerminalConfigChange }) {
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState(null);
  const enabled = terminalConfig?.research_contribution_enabled === true;

  async function toggle(event) {
    const next = event.target.checked;
    setSaving(true);
    setError(null);
    try {
      onTerminalConfigChange?.(await setResearchConsent({ cfg: terminalConfig, enabled: next }));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <div className="research-contribution-section">
      <h3>{T.sectionTitle}</h3>
      <p className="muted">{T.sectionLead}</p>
      <ul>
        {T.bullets.map((b) => (
          <li key={b}>{b}</li>
        ))}
      </ul>
      <p className="tiny">{T.aiNote}</p>
      <label className="research-contribution-consent">
        <input type="checkbox" checked={enabled} disabled={saving} onChange={toggle} /> <strong>{T.checkboxLabel}</strong>
        <span className="tiny">{T.checkboxHint}</span>
      </label>
      <p>{enabled ? T.enabledNote : T.disabledNote}</p>
      <p className="muted tiny">{lastUploadText(terminalConfig)}</p>
      <details className="research-contribution-privacy">
        <summary>{T.privacyLinkLabel}</summary>
        <ul className="muted tiny">
          {T.details.map((d) => (
            <li key={d}>{d}</li>
          ))}
        </ul>
      </details>
      <ErrorLine message={error} />
    </div>
  );
}
