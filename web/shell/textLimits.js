// The back end's limits on the texts the user types, in UTF-8 bytes after
// trimming, as the save commands check them, with the field's name as the
// user knows it. One table for the gate and the setup, so a text is refused
// on the screen where it is typed rather than at the final save.
import { ERROR_TEXTS } from '../common/errorTexts.js';

export const TEXT_LIMITS = Object.freeze({
  // db_create_profile
  profile_name: { bytes: 80, label: 'Имя профиля' },
  // installation_save_meta
  organization_label: { bytes: 160, label: 'Название организации' },
  settlement: { bytes: 120, label: 'Населённый пункт' },
  region: { bytes: 120, label: 'Регион' },
  municipality: { bytes: 120, label: 'Муниципалитет' },
  country: { bytes: 64, label: 'Страна' },
  organization_type: { bytes: 80, label: 'Тип организации' },
  // db_save_org_profile
  org_display_name: { bytes: 160, label: 'Название организации' },
  // db_save_specialist_profile
  display_name: { bytes: 120, label: 'Имя пользователя' },
  role_text: { bytes: 120, label: 'Должность' },
  // terminal_save_config
  job_title: { bytes: 120, label: 'Должность' },
  child_invite_code: { bytes: 64, label: 'Код рабочего места' },
});

const encoder = new TextEncoder();

export function utf8Bytes(text) {
  return encoder.encode(String(text ?? '').trim()).length;
}

export function tooLongMessage(key, bytes = TEXT_LIMITS[key].bytes) {
  const { label } = TEXT_LIMITS[key];
  return `Поле «${label}» слишком длинное: не более ${bytes} байт (около ${Math.floor(bytes / 2)} русских букв или ${bytes} латинских).`;
}

// The message for a text over its field's limit, or null.
export function checkLength(key, text) {
  return utf8Bytes(text) > TEXT_LIMITS[key].bytes ? tooLongMessage(key) : null;
}

// The back end names fields in its messages ("organization_label is too
// long", "settlement is required"); the page shows the field as the user knows
// it, with the back end's text after it. `command` tells the two display
// names apart.
export function describeBackendError(text, command) {
  const raw = String(text ?? '');
  const m = /^([a-z_]+) is (too long|required)$/.exec(raw);
  let key = m?.[1];
  if (key === 'display_name' && command === 'db_save_org_profile') key = 'org_display_name';
  if (key && Object.hasOwn(TEXT_LIMITS, key) && key !== 'profile_name') {
    if (m[2] === 'too long') return `${tooLongMessage(key)} (${raw})`;
    return `Поле «${TEXT_LIMITS[key].label}» не заполнено. (${raw})`;
  }
  if (raw === ERROR_TEXTS.profile_name_too_long.text) return `${tooLongMessage('profile_name')} (${raw})`;
  if (raw === ERROR_TEXTS.org_sphere_other_required.text) return `Укажите название иной сферы. (${raw})`;
  return raw;
}
