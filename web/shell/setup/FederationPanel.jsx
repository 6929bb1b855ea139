// The network step: how the network sees this workplace, and the invite
// codes that link it to the level above and below.
import React from 'react';
import { CopyField, TextField } from '../../common/fields.jsx';
import { normalizeInviteCode } from './setupRules.js';
import { federationCodeErrors, federationIntroText } from './sectionsLogic.js';

function InviteCodeField({ label, value, placeholder, disabled, error, onChange }) {
  return (
    <div className="federation-code-field">
      <TextField label={label} value={value} placeholder={placeholder} disabled={disabled} onChange={(text) => onChange(normalizeInviteCode(text))} />
      {error ? <p className="error-inline federation-field-error">{error}</p> : null}
      {value ? (
        <button type="button" className="linkish" disabled={disabled} onClick={() => onChange('')}>
          Удалить связь
        </button>
      ) : null}
    </div>
  );
}

function Tier({ title, note, children }) {
  return (
    <div className="federation-tier">
      <p className="federation-tier-title">{title}</p>
      {note ? <p className="muted tiny">{note}</p> : null}
      {children}
    </div>
  );
}

export default function FederationPanel(p) {
  const intro = federationIntroText(p);
  const { parentInError, childInError } = federationCodeErrors(p);
  const parentInput = (
    <InviteCodeField
      label="Код руководителя (PARENT-…)"
      placeholder="PARENT-XXXX"
      value={p.parentIn}
      disabled={p.busy}
      error={parentInError}
      onChange={p.onParentInChange}
    />
  );
  let suffix = '';
  let tiers;
  let privacy = null;
  if (p.preset === 'educator_lite') {
    tiers = (
      <>
        <Tier title="Код от дашборда руководителя">{parentInput}</Tier>
        <CopyField label="Ваш дочерний код (CHILD)" value={p.childCode} />
      </>
    );
  } else if (!p.isManager) {
    tiers = (
      <>
        <Tier
          title="1. Подключение к руководителю"
          note="Если руководитель прислал приглашение, вставьте его родительский код (PARENT-…). После подключения анонимные сводки могут попадать в его панель."
        >
          {parentInput}
        </Tier>
        <Tier
          title="2. Ваш код для руководителя"
          note="Отправьте этот дочерний код (CHILD-…) руководителю, чтобы он мог видеть агрегаты вашей работы (без ФИО)."
        >
          <CopyField label="Дочерний код (CHILD)" value={p.childCode} />
        </Tier>
      </>
    );
    privacy =
      'Пока код не передан и приглашение не принято, сводки никуда не уходят. Отключение — удалите вставленный код руководителя до сохранения настроек.';
  } else if (p.territorial) {
    suffix = ' — территориальное управление.';
    tiers = (
      <>
        <Tier
          title="1. Подключить организацию (руководитель)"
          note="Руководитель организации присылает вам дочернюю ссылку (CHILD-…). Вставьте её здесь. Территории для сводки определятся по профилям подключённых организаций."
        >
          <InviteCodeField
            label="Ссылка руководителя организации (CHILD-…)"
            placeholder="CHILD-XXXX"
            value={p.childIn}
            disabled={p.busy}
            error={childInError}
            onChange={p.onChildInChange}
          />
        </Tier>
        <Tier title="2. Ваша ссылка для вышестоящего уровня" note="Если нужно — передайте родительскую ссылку (PARENT-…) вышестоящему дашборду.">
          <CopyField label="Родительская ссылка (PARENT)" value={p.parentCode} />
        </Tier>
      </>
    );
    privacy = 'В облако уходят только агрегаты. Подтверждение подключений — при приёме ссылки на вашей стороне.';
  } else {
    suffix = ' — только сводные данные, без ФИО.';
    tiers = (
      <>
        <Tier
          title="1. Ссылка для специалистов"
          note="Передайте родительскую ссылку (PARENT-…) психологам и другим специалистам. Они вставят её у себя как ссылку руководителя."
        >
          <CopyField label="Родительская ссылка (PARENT)" value={p.parentCode} />
        </Tier>
        <Tier
          title="2. Подключить специалиста"
          note="Если специалист прислал дочернюю ссылку (CHILD-…) — вставьте её здесь. Родительские ссылки специалистов не подходят."
        >
          <InviteCodeField
            label="Ссылка специалиста (CHILD-…)"
            placeholder="CHILD-XXXX"
            value={p.childIn}
            disabled={p.busy}
            error={childInError}
            onChange={p.onChildInChange}
          />
        </Tier>
        <Tier
          title="3. Ваша ссылка для вышестоящего уровня"
          note="Для подключения к панели ведомства или головного офиса сети отправьте наверх эту дочернюю ссылку (CHILD-…)."
        >
          <CopyField label="Дочерняя ссылка (CHILD)" value={p.childCode} />
        </Tier>
      </>
    );
    privacy = 'Пока связи не настроены, персональные данные в облако не отправляются.';
  }

  return (
    <div className="federation-stack">
      <div className="network-identity-fields federation-tier">
        <p className="federation-tier-title">Как вас видит сеть</p>
        <p className="muted tiny">
          Имя и название организации нужны только для сетевого окружения — так вас увидят руководитель и коллеги в сводках. Подробные реквизиты организации
          можно изменить позже в «Настройках».
        </p>
        <TextField label="Имя пользователя" placeholder="Анна Иванова" value={p.displayName} disabled={p.busy} onChange={p.onDisplayNameChange} />
        <TextField
          label="Название организации"
          placeholder={p.orgNamePlaceholder || 'Название организации'}
          value={p.organizationLabel}
          disabled={p.busy}
          onChange={p.onOrganizationLabelChange}
        />
      </div>
      <div className="federation-intro">
        <p className="federation-intro-lead">{intro.lead}</p>
        {intro.paragraphs.map((text) => (
          <p key={text} className="muted federation-intro-p">
            {text}
          </p>
        ))}
        <p className="muted federation-intro-p">
          Чтобы связать рабочие места, нужен интернет: при сохранении настроек терминал отправляет код приглашения на сервер связи. Без сети привязка не
          установится — передайте код руководителю или специалисту любым удобным способом (мессенджер, почта, лично).
        </p>
        <p className="muted federation-intro-p">
          Персональные данные клиентов (ФИО, контакты, записи реестра) в облако не передаются — они остаются на вашем устройстве. В облако попадают только коды
          связи и обезличенные сводки (счётчики работы).
        </p>
      </div>
      <p className="muted tiny">
        Пресет: <strong>{p.presetName}</strong>
        {suffix}
      </p>
      {tiers}
      {privacy ? <p className="muted tiny federation-privacy-note">{privacy}</p> : null}
    </div>
  );
}
