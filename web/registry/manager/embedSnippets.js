// The HTML snippets an organisation pastes into its web site (the chat, the
// registration form of its psychologists, the catalogue of its
// specialists): asked of the remote widget service, or built here when it
// cannot answer. Addresses of this computer or of a private network never
// go into a public snippet.
import { cleanConsultBookingUrl } from './bookingUrl.js';
import { apiBase, hosts } from '../../common/hosts.js';
import { postJson } from '../../common/remote.js';

export const PRODUCT_WEB_ORIGIN = hosts.webHost;

const text = (v) => (v == null ? '' : String(v));
export function isLocalAddress(value) {
  const t = text(value).trim().toLowerCase();
  if (t === '') return false;
  if (t.includes('127.0.0.1') || t.includes('localhost')) return true;
  return ['http://192.168.', 'https://192.168.', 'http://10.', 'https://10.'].some((p) => t.startsWith(p));
}

export function publicLeadSink(value) {
  return isLocalAddress(value) ? '' : text(value).trim();
}

export function publicConsultUrl(value) {
  return cleanConsultBookingUrl(text(value));
}

export function escapeAttribute(value) {
  return text(value).replaceAll('&', '&amp;').replaceAll('"', '&quot;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');
}

// A remote chat snippet with local lead sinks dropped and its booking
// address cleaned.
export function sanitizeEmbedSnippet(snippet) {
  return text(snippet)
    .replace(/\s*data-lead-sink\s*=\s*"([^"]*)"/gi, (whole, v) => (isLocalAddress(v) ? '' : whole))
    .replace(/\s*data-consult-url\s*=\s*"([^"]*)"/gi, (_, v) => {
      const kept = publicConsultUrl(v);
      return kept === '' ? '' : `  data-consult-url="${kept}"`;
    });
}

export function sanitizeWidgets(record) {
  const out = { ...record };
  out.embed_snippet = sanitizeEmbedSnippet(record?.embed_snippet);
  out.lead_sink_url = publicLeadSink(record?.lead_sink_url);
  const viewer = text(record?.inbox_viewer_url).trim();
  if (isLocalAddress(viewer)) {
    out.inbox_viewer_embed_snippet = '';
    out.inbox_viewer_url = '';
  } else out.inbox_viewer_url = viewer;
  return out;
}

// One script element: src and defer on the first line, each attribute on
// a line of its own, values escaped for double quotes.
export function scriptSnippet(attributes) {
  const lines = [`<script src="${escapeAttribute(`${PRODUCT_WEB_ORIGIN}/ruvo/embed/loader.js`)}" defer`];
  attributes.forEach(([name, value]) => lines.push(`  ${name}="${escapeAttribute(value)}"`));
  lines[lines.length - 1] += '></script>';
  return lines.join('\n');
}

const orDefault = (v, fallback) => (v == null || v === '' ? fallback : v);

export function buildLocalWidgets(p = {}) {
  const centre = text(orDefault(p.centerId, 'center')).trim();
  const brand = text(orDefault(p.organizationName, 'Центр')).trim();
  const token = text(p.setupToken).trim();
  const consult = publicConsultUrl(p.consultBookingUrl);
  const sink = publicLeadSink(p.leadSinkUrl);
  const columns = p.iconostasisColumns == null || p.iconostasisColumns === 0 ? 3 : p.iconostasisColumns;
  const embedBase = `${PRODUCT_WEB_ORIGIN}/ruvo/embed`;
  const chat = [
    ['data-embed-base', embedBase],
    ['data-api-base', apiBase],
    ['data-app-id', 'ruvo'],
    ['data-source', p.isSchool ? 'school_embed' : 'center_embed'],
    ['data-center-id', centre],
    ['data-brand', brand],
    ...(consult !== '' ? [['data-consult-url', consult]] : []),
    ...(sink !== '' ? [['data-lead-sink', sink]] : []),
    ['data-locale', 'ru'],
  ];
  const registration = [
    ['data-embed-base', embedBase],
    ['data-widget', 'register'],
    ['data-api-base', apiBase],
    ['data-center-id', centre],
    ['data-setup-token', token],
    ['data-brand', brand],
    ['data-locale', 'ru'],
    ['data-taxonomy-domain', 'ruvo_relationships'],
  ];
  const roster = [
    ['data-embed-base', embedBase],
    ['data-widget', 'roster'],
    ['data-api-base', apiBase],
    ['data-center-id', centre],
    ['data-brand', brand],
    ['data-locale', 'ru'],
    ['data-columns', String(columns)],
  ];
  return {
    center_id: centre,
    embed_snippet: scriptSnippet(chat),
    registration_embed_snippet: scriptSnippet(registration),
    iconostasis_embed_snippet: scriptSnippet(roster),
    inbox_viewer_embed_snippet: '',
    inbox_viewer_url: '',
    lead_sink_url: sink,
    iconostasis_columns: String(columns),
  };
}

export function widgetsRequestBody(p = {}) {
  return {
    organization_name: p.organizationName,
    center_id: p.centerId,
    setup_token: p.setupToken,
    lead_sink_url: publicLeadSink(text(p.leadSinkUrl).trim()),
    iconostasis_columns: p.iconostasisColumns ?? 3,
    inbox_viewer_url: p.inboxViewerUrl ?? '',
    is_school: Boolean(p.isSchool),
    consult_booking_url: text(p.consultBookingUrl).trim(),
    school_privacy_mode: orDefault(p.schoolPrivacyMode, 'hybrid'),
  };
}

// The service's snippets, or local ones when it cannot give them.
export async function fetchRuvoWidgets(p = {}, { fetchImpl = globalThis.fetch, warn = console.warn } = {}) {
  try {
    const reply = await postJson(`${apiBase}/api/terminal/ruvo/widgets`, widgetsRequestBody(p), {
      fetchImpl,
      guard: [],
      headers: { 'Content-Type': 'application/json' },
    });
    if (reply.body === null) throw new Error(`HTTP ${reply.status}: the answer is no JSON`);
    const w = reply.body?.widgets;
    if (reply.body?.ok === true && w !== null && typeof w === 'object') return sanitizeWidgets(w);
  } catch (e) {
    warn('fetchRuvoWidgets network call failed, falling back to local widget generator:', e);
  }
  return buildLocalWidgets(p);
}

// The chat snippet embedded in a page: data-inline="true" above its locale line.
export function inlineChatSnippet(snippet) {
  const s = text(snippet);
  if (s.includes('data-inline')) return s;
  const tail = 'data-locale="ru"></script>';
  const at = s.indexOf(tail);
  if (at < 0) return s;
  return `${s.slice(0, at)}data-inline="true"\n  ${s.slice(at)}`;
}
