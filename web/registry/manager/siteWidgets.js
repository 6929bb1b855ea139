// The site-widget settings outside React: the leads CSV download of the
// remote service, the lead sink of a stored record and the texts that
// depend on the organisation.
import { apiBase } from '../../common/hosts.js';
import { getBytes } from '../../common/remote.js';
import { isLocalAddress } from './embedSnippets.js';

const text = (v) => (v == null ? '' : String(v));

// The stored webhook as the chat's lead sink, or none for a local address.
export function leadSinkOf(record) {
  const hook = text(record?.leads_export_webhook_url).trim();
  return hook !== '' && !isLocalAddress(hook) ? hook : null;
}

export function fileNameFromContentDisposition(header, fallback) {
  const m = /filename="?([^";]*)/i.exec(text(header));
  const name = m ? m[1].trim() : '';
  return name !== '' ? name : fallback;
}

// Fetches the service's CSV of the centre's leads: {bytes, fileName}. Fails
// with an error whose message is a code, or with the remote call's failure
// (no answer within the time limit, no network).
export async function fetchLeadsCsv(centerId, setupToken, fallbackName = 'center-leads.csv', options = {}) {
  const centre = text(centerId).trim();
  const token = text(setupToken).trim();
  if (centre === '' || token.length < 16) throw new Error('center_id_and_setup_token_required');
  const query = new URLSearchParams({ center_id: centre, setup_token: token }).toString();
  const reply = await getBytes(`${apiBase}/api/terminal/ruvo/leads/export?${query}`, options);
  const { bytes, disposition } = reply.body;
  if (!reply.ok) {
    let code = `export_failed_${reply.status}`;
    try {
      const body = JSON.parse(new TextDecoder().decode(bytes));
      if (typeof body?.error === 'string' && body.error !== '') code = body.error;
    } catch {
      // no JSON: the status names the failure
    }
    throw new Error(code);
  }
  if (bytes.length === 0) throw new Error('no_leads_yet');
  return { bytes, fileName: fileNameFromContentDisposition(disposition, fallbackName) };
}

export async function downloadLeadsCsv(centerId, setupToken, fallbackName = 'center-leads.csv') {
  const { bytes, fileName } = await fetchLeadsCsv(centerId, setupToken, fallbackName);
  const url = URL.createObjectURL(new Blob([bytes], { type: 'text/csv' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.click();
  URL.revokeObjectURL(url);
}

export function chatLeadText(isSchoolLike, external) {
  if (isSchoolLike) return 'Чат для учащегося или родителя: короткий опрос, беседа, запись контакта.';
  if (external) return 'Вставьте этот код на страницу чата. После диалога кнопка «Записаться» откроет вашу CRM — ссылка уже прошита в коде.';
  return 'Чат, подбор специалиста и заявка. Скопируйте блок на сайт — править атрибуты не нужно.';
}

// What the domain is for, and nothing the inbox server does not do.
export const SITE_DOMAIN_HINT = 'Домен нужен, чтобы собрать полные адреса страниц и коды виджетов для вашего сайта. Он хранится в настройках этого терминала.';

export const PRIVACY_MODES = Object.freeze([
  ['anonymous', 'Полная анонимность', 'Подростки общаются инкогнито. ФИО запрашивается только при очной записи. Снижает барьер доверия.'],
  [
    'hybrid',
    'Гибридный контроль угроз (Рекомендуется)',
    'Начало диалога анонимно, но при фиксации критических угроз (буллинг/насилие) ИИ затребует ФИО для помощи.',
  ],
  ['authorized', 'Строгая авторизация', 'Ввод ФИО и класса до начала диалога. Подходит для контроля обращений, снижает вовлеченность.'],
]);

export const clampColumns = (v) => Math.min(6, Math.max(1, Math.round(Number(v) || 1)));
