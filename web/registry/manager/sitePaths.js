// Website page addresses and booking modes of the site-widget settings.
import { cleanConsultBookingUrl } from './bookingUrl.js';
import { currentProduct } from '../../common/products/products.js';

export const defaultSitePagePaths = Object.freeze({
  consult: '/consultants',
  register: '/register-staff',
  iconostasis: '/specialists',
  chat: '/chat',
  school_privacy_mode: 'hybrid',
});

const PAGE_KEYS = ['consult', 'register', 'iconostasis', 'chat'];

export const bookingModes = Object.freeze([
  {
    id: 'kovrel',
    title: 'Полное решение (заявка через Kovrel)',
    hint: 'Нет своей CRM записи: чат, каталог специалистов, регистрация психологов и сбор заявок у нас.',
  },
  {
    id: 'external',
    title: 'Интеграция с вашей CRM (своя форма на сайте)',
    hint: 'Запись уже в MedFlex, Yclients, Яндекс.Формах и т.п. Ставите только чат; в конце диалога клиент уходит на вашу форму записи.',
  },
]);

export const externalBookingGuide = Object.freeze({
  title: 'Как работает этот сценарий',
  steps: [
    'Клиент открывает чат Ruvo на вашем сайте и кратко описывает запрос.',
    'В конце диалога бот показывает кнопку записи — она открывает вашу CRM или форму (MedFlex, Yclients, Яндекс.Формы и т.п.).',
    'Календарь и запись остаются в вашей системе. Данные из чата в CRM сами не подставляются — клиент заполняет форму у вас.',
  ],
  fieldsTitle: 'Что прописать ниже',
  fields: [
    { name: 'Домен сайта центра', detail: 'Адрес сайта, куда вставите виджет (например https://center-example.ru)' },
    { name: 'Страница чата', detail: 'Путь страницы с виджетом: /chat или / — если чат на главной.' },
    {
      name: 'Ссылка на систему записи',
      detail: 'Полный HTTPS-адрес формы или виджета записи из CRM. Скопируйте ссылку из браузера и вставьте целиком.',
    },
  ],
  afterApply: 'После «Применить» скопируйте один HTML-код чата на страницу сайта. Каталог и регистрация специалистов в этом сценарии не нужны.',
});

export const sitePageCards = Object.freeze({
  consult: { title: 'Запись клиента', hint: 'Ссылка data-consult-url в чате; сюда же ведёт кнопка «Записаться»' },
  register: { title: 'Регистрация психологов', hint: 'Служебная страница — вставьте код формы регистрации' },
  iconostasis: { title: 'Каталог специалистов', hint: 'Публичная сетка специалистов (иконостас)' },
  chat: { title: 'Чат с клиентом', hint: 'Страница, куда вставите HTML-код чата (главная или /chat)' },
});

const text = (v) => (typeof v === 'string' ? v : '');
const hasScheme = (v) => /^https?:\/\//i.test(v);

export function normalizeSiteOrigin(value) {
  const t = text(value).trim();
  if (t === '') return '';
  return (hasScheme(t) ? t : `https://${t}`).replace(/\/+$/, '');
}

export function normalizeSitePath(value, fallback = '/') {
  const t = text(value).trim();
  if (t === '') return fallback;
  return t.startsWith('/') ? t : `/${t}`;
}

export function sitePageUrl(origin, path) {
  const o = normalizeSiteOrigin(origin);
  if (o === '') return '';
  const p = normalizeSitePath(path, '/');
  return p === '/' ? `${o}/` : `${o}${p}`;
}

export function parseSitePagePaths(json) {
  const out = { ...defaultSitePagePaths };
  if (text(json).trim() === '') return out;
  let value;
  try {
    value = JSON.parse(json);
  } catch {
    return out;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return out;
  for (const key of PAGE_KEYS) {
    out[key] = normalizeSitePath(value[key] ?? defaultSitePagePaths[key], defaultSitePagePaths[key]);
  }
  out.school_privacy_mode = text(value.school_privacy_mode) !== '' ? value.school_privacy_mode : 'hybrid';
  return out;
}

export function serializeSitePagePaths(paths = {}) {
  const out = {};
  for (const key of PAGE_KEYS) out[key] = normalizeSitePath(paths[key], defaultSitePagePaths[key]);
  out.school_privacy_mode = text(paths.school_privacy_mode) !== '' ? paths.school_privacy_mode : 'hybrid';
  return JSON.stringify(out);
}

export function sitePageUrls(origin, paths) {
  const o = normalizeSiteOrigin(origin);
  return Object.fromEntries(PAGE_KEYS.map((k) => [k, sitePageUrl(o, paths[k])]));
}

export function normalizeBookingUrl(value) {
  const t = text(value).trim();
  if (t === '') return '';
  return hasScheme(t) ? t : `https://${t}`;
}

export function bookingUrlFor(origin, paths, mode, typed = '') {
  if (mode !== 'external') return '';
  const typedUrl = normalizeBookingUrl(typed);
  return typedUrl !== '' ? typedUrl : sitePageUrl(origin, paths.consult);
}

export function portalBookingUrl(portal) {
  if (portal?.booking_mode !== 'external') return '';
  const cleaned = cleanConsultBookingUrl(text(portal.consult_booking_url).trim());
  if (cleaned !== '') return cleaned;
  return sitePageUrl(portal.public_site_origin, parseSitePagePaths(portal.site_page_paths_json).consult);
}

export function placementHint(origin, path) {
  const a = sitePageUrl(origin, path);
  return a !== '' ? `Разместите на странице: ${a}` : 'Укажите домен сайта выше';
}

export function defaultSiteSetup(product = currentProduct()) {
  if (text(product.default_site_origin).trim() === '') return null;
  const pick = (v, key) => (text(v) !== '' ? v : defaultSitePagePaths[key]);
  return {
    origin: product.default_site_origin.trim(),
    paths: {
      chat: pick(product.site_path_chat, 'chat'),
      consult: pick(product.site_path_consult, 'consult'),
      register: pick(product.site_path_register, 'register'),
      iconostasis: pick(product.site_path_iconostasis, 'iconostasis'),
    },
  };
}
