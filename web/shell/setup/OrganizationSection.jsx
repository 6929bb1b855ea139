// The organisation details step: job title, workload and pay rate, the
// organisation's details for reports and the location on the map.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { maxWeeklyHours } from '../../common/catalogue/modules.js';
import GeoMapField from './GeoMapField.jsx';

export const orgSpheres = [
  ['education_system', 'Система образования'],
  ['youth_policy', 'Молодёжная политика'],
  ['social_work', 'Социальная работа'],
  ['law_enforcement', 'Правоохранительные органы'],
  ['other', 'Иная'],
];

export const educationOrgTypes = {
  pre_primary: ['Дошкольное образование', 0, 'combined_school'],
  primary: ['Начальное общее', 1, 'combined_school'],
  lower_secondary: ['Основное общее', 2, 'combined_school'],
  upper_secondary: ['Среднее общее / СПО', 3, 'combined_school'],
  supplementary: ['Дополнительное образование', 2, 'out_of_school'],
  correctional: ['Коррекционная школа', 2, 'special_education'],
  ppms_center: ['ППМС-центр', 2, 'psych_support_center'],
  bachelor: ['Бакалавриат', 6, 'other'],
  master: ['Магистратура', 7, 'other'],
  doctoral: ['Докторантура', 8, 'other'],
};

const numberOrNull = (text) => (text === '' ? null : Number(text));
const numberOrZero = (text) => (text === '' ? 0 : Number(text));

function Field({ label, children }) {
  return (
    <label className="field">
      <span>{label}</span>
      {children}
    </label>
  );
}

export default function OrganizationSection({ setup, busy }) {
  const { orgDraft, specialistDraft, installationDraft: place, rolePreset } = setup;
  const setOrg = (patch) => setup.setOrgDraft((d) => ({ ...d, ...patch }));
  const setSpec = (patch) => setup.setSpecialistDraft((d) => ({ ...d, ...patch }));
  const sphere = orgDraft.org_sphere ?? 'education_system';
  const rateType = specialistDraft.rate_type || 'fixed';
  const unit = rateType === 'percent' ? '%' : uiText('руб.', 'RSD');

  function pick(location) {
    setup.setInstallationField('settlement', location.settlement);
    setup.setInstallationField('region', location.region);
    setup.setInstallationField('municipality', location.municipality);
    if (location.country) setup.setInstallationField('country', location.country);
    if (typeof location.lat === 'number') setup.setInstallationField('lat', location.lat);
    if (typeof location.lng === 'number') setup.setInstallationField('lng', location.lng);
  }

  return (
    <div className="ob-section-body ob-org-grid">
      <p className="muted wide">
        {uiText(
          'Имя пользователя и название организации для сети задаются на вкладке «Сеть». Здесь — детали профиля организации и география (определяется автоматически, при необходимости уточните на карте).',
          "Username and organization name for the network are set on the 'Network' tab. Here are organization profile details and geography (detected automatically, refine on map if needed).",
        )}
      </p>
      <Field label={uiText('Должность', 'Job Title')}>
        <input
          type="text"
          value={setup.jobTitle}
          disabled={busy}
          placeholder={rolePreset?.jobTitle || uiText('Должность', 'Job Title')}
          onChange={(e) => {
            setup.setJobTitle(e.target.value);
            setSpec({ role_text: e.target.value });
          }}
        />
      </Field>
      {setup.workspacePreset === 'specialist' ? (
        <>
          <Field label={uiText('Недельная нагрузка, ч', 'Weekly workload, hours')}>
            <input
              type="number"
              min={0}
              max={maxWeeklyHours}
              step={0.5}
              value={setup.weeklyHours}
              disabled={busy}
              placeholder={rolePreset ? String(rolePreset.weeklyHours) : '36'}
              onChange={(e) => setup.setWeeklyHours(numberOrZero(e.target.value))}
            />
          </Field>
          <Field label={uiText('Тип ставки (для расчета зарплаты)', 'Rate type (for salary calculation)')}>
            <select value={rateType} disabled={busy} onChange={(e) => setSpec({ rate_type: e.target.value })}>
              <option value="fixed">{uiText('Фиксированная ставка за сеанс (руб)', 'Fixed rate per session (RSD)')}</option>
              <option value="percent">{uiText('Процент от стоимости сеанса (%)', 'Percentage of session cost (%)')}</option>
            </select>
          </Field>
          <Field label={`${uiText('Размер ставки', 'Rate value')} (${unit})`}>
            <input
              type="number"
              min={0}
              value={specialistDraft.rate_value ?? 0}
              disabled={busy}
              placeholder={uiText('Например: 1500 или 40', 'e.g. 1500 or 40')}
              onChange={(e) => setSpec({ rate_value: numberOrZero(e.target.value) })}
            />
          </Field>
        </>
      ) : null}
      <Field label={uiText('Название организации (для отчётности)', 'Organization name (for reports)')}>
        <input
          type="text"
          value={place.organization_label}
          disabled={busy}
          placeholder={rolePreset?.organizationPlaceholder || uiText('Название организации', 'Organization Name')}
          onChange={(e) => {
            setup.setInstallationField('organization_label', e.target.value);
            setOrg({ display_name: e.target.value });
          }}
        />
      </Field>
      {setup.orgType !== 'commercial' ? (
        <>
          <Field label={uiText('Сфера', 'Sphere')}>
            <select
              value={sphere}
              disabled={busy}
              onChange={(e) => {
                const next = e.target.value;
                setup.setOrgDraft((d) => ({
                  ...d,
                  org_sphere: next,
                  org_sphere_other: next === 'other' ? d.org_sphere_other : '',
                  education_org_type: next === 'education_system' ? d.education_org_type || 'lower_secondary' : null,
                }));
              }}
            >
              {orgSpheres.map(([id, label]) => (
                <option key={id} value={id}>
                  {label}
                </option>
              ))}
            </select>
          </Field>
          {sphere === 'other' ? (
            <Field label={uiText('Уточните сферу', 'Specify sphere')}>
              <input
                type="text"
                value={orgDraft.org_sphere_other ?? ''}
                disabled={busy}
                placeholder={uiText('Например: НКО, медицинская организация', 'e.g. NGO, medical organization')}
                onChange={(e) => setOrg({ org_sphere_other: e.target.value })}
              />
            </Field>
          ) : null}
          {sphere === 'education_system' ? (
            <Field label={uiText('Тип организации', 'Organization Type')}>
              <select
                value={orgDraft.education_org_type ?? 'lower_secondary'}
                disabled={busy}
                onChange={(e) => {
                  const [, isced, kind] = educationOrgTypes[e.target.value];
                  setOrg({ education_org_type: e.target.value, isced_level: isced, org_kind: kind });
                }}
              >
                {Object.entries(educationOrgTypes).map(([id, [label]]) => (
                  <option key={id} value={id}>
                    {label}
                  </option>
                ))}
              </select>
            </Field>
          ) : null}
          <Field label={uiText('Примерное число обучающихся / воспитанников', 'Approximate number of students / children')}>
            <input
              type="number"
              min={0}
              value={orgDraft.approx_learner_count ?? ''}
              disabled={busy}
              placeholder={uiText('Необязательно', 'Optional')}
              onChange={(e) => setOrg({ approx_learner_count: numberOrNull(e.target.value) })}
            />
          </Field>
          <Field label={uiText('Из них с ОВЗ', 'Of which with disabilities (SEN)')}>
            <input
              type="number"
              min={0}
              value={orgDraft.approx_learner_ovz_count ?? ''}
              disabled={busy}
              placeholder={uiText('Необязательно', 'Optional')}
              onChange={(e) => setOrg({ approx_learner_ovz_count: numberOrNull(e.target.value) })}
            />
          </Field>
        </>
      ) : null}
      <div className="wide">
        <GeoMapField
          country={place.country}
          settlement={place.settlement}
          region={place.region}
          municipality={place.municipality}
          disabled={busy}
          onChange={pick}
          purposeNote={uiText(
            'Предоставление доступа к геопозиции не обязательно. Мы собираем примерные данные на уровне города и муниципалитета для понимания географии участников проекта, что имеет для нас большую ценность. При необходимости вы можете просто указать ваш город на карте или поискать вручную.',
            'Providing access to geolocation is optional. We collect approximate data at the city and municipality level to understand the geography of project participants, which is of great value to us. If necessary, you can simply point to your city on the map or search manually.',
          )}
        />
      </div>
      {place.country ? (
        <p className="muted tiny wide">
          {uiText('Страна определена по карте: ', 'Country determined by map: ')}
          {place.country}
        </p>
      ) : null}
    </div>
  );
}
