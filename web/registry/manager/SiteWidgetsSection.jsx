// Site widgets of the organisation's website: the booking scenario, the
// page paths, the webhook, the embed snippets and the leads download. The
// settings live in the site-portal record of the back end.
import React, { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { currentEdition } from '../../common/edition.js';
import { errorText, invoke } from '../../common/invoke.js';
import { TextField } from '../../common/fields.jsx';
import { buildLocalWidgets, fetchRuvoWidgets, inlineChatSnippet } from './embedSnippets.js';
import {
  bookingModes,
  bookingUrlFor,
  defaultSitePagePaths,
  defaultSiteSetup,
  externalBookingGuide,
  normalizeSiteOrigin,
  parseSitePagePaths,
  placementHint,
  portalBookingUrl,
  serializeSitePagePaths,
  sitePageCards,
  sitePageUrls,
} from './sitePaths.js';
import { ensureSitePortal } from './sitePortal.js';
import { PRIVACY_MODES, SITE_DOMAIN_HINT, chatLeadText, clampColumns, downloadLeadsCsv, leadSinkOf } from './siteWidgets.js';
import './siteWidgets.css';

const copy = (value) => globalThis.navigator?.clipboard?.writeText(value ?? '').catch(() => {});

function SnippetBlock({ title, description, deployUrl, snippet }) {
  return (
    <div className="site-snippet">
      <h4>{title}</h4>
      <p className="muted">
        {description}
        {deployUrl ? ` ${deployUrl}` : ''}
      </p>
      <label className="field">
        <span>HTML-код для вставки</span>
        <textarea readOnly rows={7} value={snippet ?? ''} />
      </label>
      <button type="button" className="secondary" onClick={() => copy(snippet)}>
        Копировать код
      </button>
    </div>
  );
}

function SitePathRow({ pathKey, value, fullUrl, disabled, onChange }) {
  const card = sitePageCards[pathKey];
  return (
    <tr>
      <td>
        <strong>{card.title}</strong>
        <div className="muted tiny">{card.hint}</div>
      </td>
      <td>
        <input type="text" aria-label={`Путь для ${card.title}`} value={value ?? ''} disabled={disabled} onChange={(e) => onChange(e.target.value)} />
      </td>
      <td>{fullUrl || '—'}</td>
    </tr>
  );
}

function refreshSnippets(record, viewerUrl, displayName, isSchoolLike) {
  const params = {
    organizationName: displayName,
    leadSinkUrl: leadSinkOf(record),
    centerId: record.center_id,
    setupToken: record.setup_token,
    iconostasisColumns: record.iconostasis_columns || 3,
    inboxViewerUrl: viewerUrl ?? null,
    isSchool: isSchoolLike,
    consultBookingUrl: portalBookingUrl(record),
    schoolPrivacyMode: parseSitePagePaths(record.site_page_paths_json).school_privacy_mode,
  };
  return fetchRuvoWidgets(params).catch((e) => {
    console.warn('Failed to fetch widgets:', e);
    return buildLocalWidgets({ ...params, inboxViewerUrl: undefined, schoolPrivacyMode: undefined });
  });
}

const updatePortal = (patch) => {
  const names = {
    iconostasis_columns: 'iconostasisColumns',
    consult_booking_url: 'consultBookingUrl',
    booking_mode: 'bookingMode',
    public_site_origin: 'publicSiteOrigin',
    site_page_paths_json: 'sitePagePathsJson',
    leads_export_webhook_url: 'leadsExportWebhookUrl',
  };
  return invoke('site_portal_update', Object.fromEntries(Object.entries(patch).map(([k, v]) => [names[k], v])));
};

export default function SiteWidgetsSection({ organizationName, isSchoolLike = false, busy = false }) {
  const displayName = String(organizationName ?? '').trim() || 'Моя организация';
  const ruEdition = currentEdition() === 'ru';
  const [record, setRecord] = useState(null);
  const [snippets, setSnippets] = useState(null);
  const [error, setError] = useState(null);
  const [loading, setLoading] = useState(true);
  const [viewerUrl, setViewerUrl] = useState(null);
  const [columns, setColumns] = useState(3);
  const [origin, setOrigin] = useState('');
  const [paths, setPaths] = useState({ ...defaultSitePagePaths });
  const [bookingMode, setBookingMode] = useState('kovrel');
  const [bookingLink, setBookingLink] = useState('');
  const [webhookUrl, setWebhookUrl] = useState('');
  const [saving, setSaving] = useState(false);
  const [exporting, setExporting] = useState(false);
  const savingRef = useRef(false);

  const applyRecord = useCallback((r) => {
    setRecord(r);
    setOrigin(r.public_site_origin ?? '');
    setPaths(parseSitePagePaths(r.site_page_paths_json));
    setBookingMode(r.booking_mode || 'kovrel');
    setBookingLink(r.booking_mode === 'external' ? (r.consult_booking_url ?? '') : '');
    setWebhookUrl(r.leads_export_webhook_url ?? '');
  }, []);

  useEffect(() => {
    let alive = true;
    setLoading(true);
    setError(null);
    (async () => {
      const [status, r] = await Promise.all([invoke('inbox_server_status').catch(() => null), ensureSitePortal(displayName)]);
      const viewer = status?.inbox_viewer_url ?? null;
      if (!alive) return;
      setViewerUrl(viewer);
      applyRecord(r);
      setColumns(r.iconostasis_columns || 3);
      if (normalizeSiteOrigin(r.public_site_origin) === '') {
        const site = defaultSiteSetup();
        setOrigin(site?.origin ?? '');
        setPaths(site ? { ...parseSitePagePaths(r.site_page_paths_json), ...site.paths } : parseSitePagePaths(r.site_page_paths_json));
      }
      const w = await refreshSnippets(r, viewer, displayName, isSchoolLike);
      if (alive) setSnippets(w);
    })()
      .catch((e) => {
        if (!alive) return;
        setError(errorText(e));
        setSnippets(null);
      })
      .finally(() => alive && setLoading(false));
    return () => {
      alive = false;
    };
  }, [displayName, isSchoolLike, ruEdition, applyRecord]);

  const urls = useMemo(() => sitePageUrls(origin, paths), [origin, paths]);
  const external = bookingMode === 'external';
  const originSaved = normalizeSiteOrigin(record?.public_site_origin) !== '';
  const inline = useMemo(() => inlineChatSnippet(snippets?.embed_snippet ?? ''), [snippets]);

  async function apply() {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    setError(null);
    try {
      const o = normalizeSiteOrigin(origin);
      if (o === '') throw new Error('Укажите домен сайта центра');
      const reply = await updatePortal({
        public_site_origin: o,
        site_page_paths_json: serializeSitePagePaths(paths),
        booking_mode: bookingMode,
        consult_booking_url: bookingUrlFor(o, paths, bookingMode, bookingLink),
        leads_export_webhook_url: webhookUrl.trim(),
      });
      applyRecord(reply);
      setSnippets(await refreshSnippets(reply, viewerUrl, displayName, isSchoolLike));
    } catch (e) {
      setError(errorText(e));
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  }

  async function changeColumns(value) {
    const n = clampColumns(value);
    setColumns(n);
    if (!record) return;
    try {
      const reply = await updatePortal({ iconostasis_columns: n });
      setRecord(reply);
      setSnippets(await refreshSnippets(reply, viewerUrl, displayName, isSchoolLike));
    } catch (e) {
      setError(errorText(e));
    }
  }

  async function exportLeads() {
    if (!record?.center_id || !record?.setup_token) {
      setError('Сначала сохраните настройки сайта — нужен идентификатор центра.');
      return;
    }
    setExporting(true);
    setError(null);
    try {
      await downloadLeadsCsv(record.center_id, record.setup_token, `leads-${record.center_id}.csv`);
    } catch (e) {
      const m = errorText(e);
      setError(m === 'no_leads_yet' ? 'Пока нет заявок в облаке — они появятся после первых обращений через чат на сайте.' : m);
    } finally {
      setExporting(false);
    }
  }

  const setPath = (key) => (v) => setPaths((p) => ({ ...p, [key]: v }));
  const privacy = paths.school_privacy_mode || 'hybrid';
  const lead = chatLeadText(isSchoolLike, external);
  return (
    <div className="site-widgets-section">
      <p className="site-widgets-heading">
        Организация: <strong>{displayName}</strong>
        {record?.center_id ? (
          <>
            {' '}
            · ID центра: <code>{record.center_id}</code>
          </>
        ) : null}
      </p>
      {loading ? <p className="muted">Загружаем настройки…</p> : null}
      {error ? <p className="error">{error}</p> : null}
      {record && !busy ? (
        <div className="site-widgets-stack">
          <fieldset className="site-scenario">
            <h4>Как вы планируете организовать запись пациентов?</h4>
            <p className="muted">От выбора зависят поля ниже и набор кодов для сайта.</p>
            {bookingModes.map((m) => (
              <label key={m.id} className="ob-card">
                <input
                  type="radio"
                  name="siteIntegrationScenario"
                  value={m.id}
                  checked={bookingMode === m.id}
                  disabled={saving}
                  onChange={() => setBookingMode(m.id)}
                />
                <strong>{m.title}</strong>
                <span>{m.hint}</span>
              </label>
            ))}
          </fieldset>
          {isSchoolLike ? (
            <fieldset className="site-privacy">
              <h4>Режим приватности ИИ-помощника</h4>
              <p className="muted">Укажите, как ИИ-приёмная должна идентифицировать учащихся в чате.</p>
              {PRIVACY_MODES.map(([value, title, hint]) => (
                <label key={value} className="ob-card">
                  <input
                    type="radio"
                    name="schoolPrivacyMode"
                    value={value}
                    checked={privacy === value}
                    disabled={saving}
                    onChange={() => setPaths((p) => ({ ...p, school_privacy_mode: value }))}
                  />
                  <strong>{title}</strong>
                  <span>{hint}</span>
                </label>
              ))}
            </fieldset>
          ) : null}
          <div className="site-plan">
            <h4>{external ? 'Подключение чата к вашему сайту' : 'Страницы на вашем сайте'}</h4>
            {external ? (
              <div className="site-howto">
                <h5>{externalBookingGuide.title}</h5>
                <ol>
                  {externalBookingGuide.steps.map((s) => (
                    <li key={s}>{s}</li>
                  ))}
                </ol>
                <h5>{externalBookingGuide.fieldsTitle}</h5>
                <ul>
                  {externalBookingGuide.fields.map((f) => (
                    <li key={f.name}>
                      <strong>{f.name}</strong> — {f.detail}
                    </li>
                  ))}
                </ul>
                <p className="muted">{externalBookingGuide.afterApply}</p>
              </div>
            ) : null}
            <TextField
              label="Домен сайта центра"
              value={origin}
              onChange={setOrigin}
              placeholder="https://center-example.ru"
              disabled={saving}
              hint={SITE_DOMAIN_HINT}
            />
            {external ? (
              <>
                <table className="site-paths">
                  <tbody>
                    <SitePathRow pathKey="chat" value={paths.chat} fullUrl={urls.chat} disabled={saving} onChange={setPath('chat')} />
                  </tbody>
                </table>
                <TextField
                  label="Ссылка на вашу систему записи (CRM / форма)"
                  value={bookingLink}
                  onChange={setBookingLink}
                  placeholder="https://medflex.ru/… · https://n123.yclients.com/… · https://forms.yandex.ru/…"
                  disabled={saving}
                />
                <p className="muted tiny">
                  Вставьте ссылку на страницу, где клиенты обычно записываются к вам (например, форму Yclients или форму на вашем сайте). После завершения
                  диалога с умным помощником клиент увидит кнопку «Записаться на консультацию» и перейдет по этой ссылке. Поля чата и собранная информация по
                  этой ссылке не передаются — она служит только для быстрого перехода к записи.
                </p>
              </>
            ) : (
              <table className="site-paths" aria-label="Страницы для размещения виджетов">
                <thead>
                  <tr>
                    <th>Страница</th>
                    <th>Путь</th>
                    <th>Полный адрес</th>
                  </tr>
                </thead>
                <tbody>
                  {['chat', 'consult', 'iconostasis', 'register'].map((k) => (
                    <SitePathRow key={k} pathKey={k} value={paths[k]} fullUrl={urls[k]} disabled={saving} onChange={setPath(k)} />
                  ))}
                </tbody>
              </table>
            )}
          </div>
          {error ? <p className="error site-error-box">⚠️ {error}</p> : null}
          <button type="button" className="primary" disabled={saving} onClick={apply}>
            {saving ? 'Сохраняем…' : 'Применить и сгенерировать коды'}
          </button>
          <div className="site-leads">
            <h4>Выгрузка и автоматическая пересылка заявок</h4>
            <p className="muted">Каждая заявка из чата сохраняется в зашифрованном виде. Вы можете скачать их в Excel или настроить автопересылку.</p>
            <button type="button" className="secondary" disabled={exporting || !originSaved} onClick={exportLeads}>
              {exporting ? 'Готовим файл…' : 'Скачать заявки (облако → Excel)'}
            </button>
            <h5>{ruEdition ? 'Заявки в CRM / Webhook (необязательно)' : 'Заявки в Таблицу / CRM / Webhook (необязательно)'}</h5>
            <p className="muted tiny">
              {`Этот блок отвечает за автоматическую пересылку заявок клиентов с вашего сайта. Когда посетитель сайта общается с виджетом чата и оставляет свои контактные данные (имя, телефон, email, вопрос), заявка попадает в локальный терминал. Если вы укажете URL вебхука ${
                ruEdition ? '(приемник вашей CRM-системы)' : '(ссылку на Google Apps Script /exec или приемник вашей CRM-системы)'
              }, терминал будет автоматически отправлять каждую новую заявку прямо туда строкой.`}
            </p>
            <TextField
              label="URL вебхука"
              value={webhookUrl}
              onChange={setWebhookUrl}
              placeholder={ruEdition ? 'https://crm-example.ru/webhook/leads' : 'https://script.google.com/macros/s/…/exec'}
              disabled={saving}
            />
          </div>
          {!originSaved ? (
            <p className="muted">Заполните поля выше и нажмите «Применить и сгенерировать коды» — появятся HTML-блоки для вставки на сайт.</p>
          ) : null}
          {originSaved && snippets ? (
            <div className="site-codes">
              <h4>Коды для сайта</h4>
              <p className="muted">
                {external
                  ? 'Нужен только блок «Чат с клиентом». Вставьте его на страницу из поля выше; запись остаётся в вашей CRM.'
                  : 'Три блока: чат, регистрация психологов, каталог специалистов.'}
              </p>
              <SnippetBlock
                title="Чат кнопкой в углу (Floating FAB)"
                description={`${lead} Виджет появится на вашем сайте в правом нижнем углу в виде плавающей иконки чата.`}
                deployUrl={placementHint(origin, paths.chat)}
                snippet={snippets.embed_snippet}
              />
              <SnippetBlock
                title="Чат встроенный на страницу (Inline iframe)"
                description={`${lead} Чат будет встроен прямо внутрь страницы. Для правильного позиционирования создайте на странице пустой контейнер: <div id="ruvo-chat-container" style="width: 100%; height: 600px;"></div>.`}
                deployUrl={placementHint(origin, paths.chat)}
                snippet={inline}
              />
              {!external ? (
                <>
                  <SnippetBlock
                    title="Регистрация психологов-консультантов"
                    description="Служебная форма — специалист заполняет карточку, директор публикует её в каталоге."
                    deployUrl={placementHint(origin, paths.register)}
                    snippet={snippets.registration_embed_snippet}
                  />
                  <div className="site-snippet">
                    <h4>Каталог специалистов (иконостас)</h4>
                    <p className="muted">{placementHint(origin, paths.iconostasis)}. Сетка с фото; по клику — карточка специалиста.</p>
                    <label className="field">
                      <span>Колонок в сетке ({columns})</span>
                      <input type="range" min={1} max={6} value={columns} onChange={(e) => changeColumns(e.target.value)} />
                    </label>
                    <label className="field">
                      <span>HTML-код для вставки</span>
                      <textarea readOnly rows={6} value={snippets.iconostasis_embed_snippet ?? ''} />
                    </label>
                    <button type="button" className="secondary" onClick={() => copy(snippets.iconostasis_embed_snippet)}>
                      Копировать код
                    </button>
                  </div>
                </>
              ) : null}
            </div>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
