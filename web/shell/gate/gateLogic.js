// Rules of the profile gate: the password checks before an unlock and the
// texts shown for the back end's answers.
import { ERROR_TEXTS, errorMentions } from '../../common/errorTexts.js';
import { errorText, invoke } from '../../common/invoke.js';
import { checkLength } from '../textLimits.js';

export const PREVIEW_PROFILE = Object.freeze({ slug: 'preview', display_name: 'Предпросмотр', is_initialized: false });
export const PREVIEW_NOTICE = 'Настольная среда Терминала недоступна: страница открыта как предпросмотр интерфейса, данные не сохраняются.';
export const LIST_FAILED_PREFIX = 'Не удалось прочитать список профилей: ';
export const WRONG_PASSWORD = 'Неверный мастер-пароль.';
export const UNLOCK_FAILED = 'Не удалось разблокировать БД. Проверьте права доступа.';
// The back end's answer for a profile a later version of the program wrote; shown as it is.
export const NEWER_PROFILE = ERROR_TEXTS.newer_schema.text;
export const DELETE_QUESTION =
  'Вы действительно хотите полностью удалить этот рабочий профиль и все его зашифрованные данные на этом компьютере? Восстановить их будет невозможно.';

// The answer to the profile list as gateFromList takes it.
export function listProfiles() {
  return invoke('db_list_profiles').then(
    (list) => ({ list }),
    (e) => ({ errorText: errorText(e) }),
  );
}

export function unlockCheck(phase, selected, password, repeat) {
  if (!selected) return 'Сначала выберите или создайте профиль.';
  if (password === '') return 'Введите мастер-пароль.';
  if (phase === 'register') {
    if (password.length < 10) return 'Пароль должен быть не короче 10 символов.';
    if (repeat !== password) return 'Пароли не совпадают.';
  }
  return null;
}

export function createCheck(name) {
  if (String(name ?? '').trim().length < 2) return 'Введите имя профиля, минимум 2 символа.';
  return checkLength('profile_name', name);
}

export function unlockFailureText(errText) {
  const text = String(errText);
  if (errorMentions(text, 'invalid_password')) return WRONG_PASSWORD;
  return errorMentions(text, 'newer_schema') ? NEWER_PROFILE : UNLOCK_FAILED;
}

export function phaseFor(entry) {
  return entry?.is_initialized ? 'login' : 'register';
}

// What the gate shows for the answer to the profile list ({list} or {error}):
// the first profile chosen, a back-end failure as it is, or the preview
// profile when the page runs without the desktop's bridge.
export function gateFromList(answer, bridgePresent) {
  if (answer && 'list' in answer) {
    const profiles = Array.isArray(answer.list) ? answer.list : [];
    if (profiles.length === 0) return { profiles, selected: null, phase: 'profile-required', message: null };
    return { profiles, selected: profiles[0], phase: phaseFor(profiles[0]), message: null };
  }
  if (bridgePresent) return { profiles: [], selected: null, phase: 'unavailable', message: LIST_FAILED_PREFIX + answer?.errorText };
  return { profiles: [PREVIEW_PROFILE], selected: PREVIEW_PROFILE, phase: 'register', message: PREVIEW_NOTICE };
}
