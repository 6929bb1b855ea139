// The error texts the page reacts to or puts in words, one entry each: `text`
// is what the back end answers, word for word (the command contract check
// compares every entry with the back end's own table, `kovrel-invoke
// --list-commands`), and a refusal the back end answers by its code also has
// the sentence shown for it, in Russian and English. No other page file
// types these texts: it asks errorMentions, and errorText (invoke.js) words
// every refusal code through refusalInWords.
import { uiText } from './edition.js';

// A message the page reacts to, shown as it came.
const said = (text) => Object.freeze({ text });
// A refusal by code, shown as its sentence.
const refusal = (code, ru, en) => Object.freeze({ text: code, ru, en });

export const ERROR_TEXTS = Object.freeze({
  database_locked: said('DB is locked'),
  invalid_password: said('Invalid password'),
  newer_schema: said('Этот профиль сохранён более новой версией программы: обновите её, чтобы открыть профиль.'),
  profile_name_too_long: said('profile display name is too long'),
  org_sphere_other_required: said('org_sphere_other required when org_sphere is other'),
  target_in_app_data: refusal(
    'target_in_app_data',
    'Сюда сохранить нельзя: выбранное место — папка данных самой программы (профили, настройки). Выберите другую папку, например «Документы».',
    "The file cannot be saved there: the chosen place is the program's own data folder (profiles, settings). Choose another folder, such as Documents.",
  ),
  recovery_key_not_set_up: refusal(
    'recovery_key_not_set_up',
    'Ключ восстановления ещё не создан: создайте его в панели резервной копии реестра и повторите.',
    'No recovery key has been set up yet: create one in the registry backup panel and try again.',
  ),
  wrong_recovery_key: refusal(
    'wrong_recovery_key',
    'Этот ключ восстановления не подходит к реестру: впишите ключ, записанный для него.',
    'This recovery key does not belong to the registry: type the key written down for it.',
  ),
  inbox_login_contains_colon: refusal(
    'inbox_login_contains_colon',
    'Логин входящих заявок не может содержать двоеточие «:» — уберите его.',
    'The inbox login cannot contain a colon (:) — remove it.',
  ),
});

// True when a failure's text holds the entry's text.
export function errorMentions(message, key) {
  const entry = ERROR_TEXTS[key];
  if (!entry) throw new Error(`no error text ${key}`);
  return String(message ?? '').includes(entry.text);
}

const refusals = new Map(Object.values(ERROR_TEXTS).flatMap((e) => (e.ru ? [[e.text, e]] : [])));
const refusalCode = new RegExp(`(?<![a-z_])(${[...refusals.keys()].join('|')})(?![a-z_])`, 'g');

// The failure's text with every refusal code in it given as its sentence in
// the edition's language; any other text as it came.
export function refusalInWords(message) {
  const s = String(message ?? '');
  return s.replace(refusalCode, (code) => {
    const e = refusals.get(code);
    return uiText(e.ru, e.en);
  });
}
