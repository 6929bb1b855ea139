// Site widgets of the organisation's website: the booking scenario, the
// page paths, the inbox viewer's address and login, the webhook, the embed
// snippets and the leads download. The
// settings live in the site-portal record of the back end; the section's
// state and its transitions are in siteWidgetsModel.js.
import React, { useEffect, useMemo, useReducer, useRef } from 'react';
import { currentEdition } from '../../common/edition.js';
import { errorText, invoke } from '../../common/invoke.js';
import { TextField } from '../../common/fields.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { buildLocalWidgets, fetchRuvoWidgets, inlineChatSnippet } from './embedSnippets.js';
import { bookingModes, defaultSiteSetup, normalizeSiteOrigin, sitePageUrls } from './sitePaths.js';
import { ensureSitePortal, sitePortalKey, siteSnippetsKey } from './sitePortal.js';
import { PRIVACY_MODES, chatLeadText, clampColumns, downloadLeadsCsv } from './siteWidgets.js';
import { SAVE_FIRST, applyPatch, exportErrorText, initialSiteState, portalUpdateArgs, siteReducer, snippetParams } from './siteWidgetsModel.js';
import SiteCodes from './SiteCodes.jsx';
import SitePlan from './SitePlan.jsx';
import ViewerAccess from './ViewerAccess.jsx';
import './siteWidgets.css';

function refreshSnippets(record, viewerUrl, displayName, isSchoolLike) {
  const params = snippetParams(record, viewerUrl, displayName, isSchoolLike);
  return fetchRuvoWidgets(params).catch((e) => {
    console.warn('Failed to fetch widgets:', e);
    return buildLocalWidgets({ ...params, inboxViewerUrl: undefined, schoolPrivacyMode: undefined });
  });
}

const updatePortal = (patch) => invoke('site_portal_update', portalUpdateArgs(patch));

async function loadPortal(displayName) {
  const [status, record] = await Promise.all([invoke('inbox_server_status').catch(() => null), ensureSitePortal(displayName)]);
  return { viewerUrl: status?.inbox_viewer_url ?? null, record };
}

export default function SiteWidgetsSection({ organizationName, isSchoolLike = false, busy = false }) {
  const displayName = String(organizationName ?? '').trim() || 'Моя организация';
  const ruEdition = currentEdition() === 'ru';
  const [state, dispatch] = useReducer(siteReducer, initialSiteState);
  const { record, snippets, error, loading, viewerUrl, columns, origin, paths, bookingMode, bookingLink, webhookUrl, saving, exporting } = state;
  const savingRef = useRef(false);

  // The record first: the form shows as soon as it is read. The snippets made
  // from it follow; an answer for a record since replaced is dropped.
  const portal = useCommand(sitePortalKey(displayName, isSchoolLike, ruEdition), () => loadPortal(displayName));
  const portalData = portal.data;
  useEffect(() => {
    if (portalData) dispatch({ type: 'loaded', record: portalData.record, viewerUrl: portalData.viewerUrl, site: defaultSiteSetup() });
  }, [portalData]);
  const made = useCommand(
    siteSnippetsKey(portalData, displayName, isSchoolLike),
    () => refreshSnippets(portalData.record, portalData.viewerUrl, displayName, isSchoolLike),
    { enabled: portalData !== null },
  );
  useEffect(() => {
    if (made.data) dispatch({ type: 'snippetsLoaded', snippets: made.data });
  }, [made.data]);
  useEffect(() => {
    if (made.error) dispatch({ type: 'loadFailed', error: made.error });
  }, [made.error]);
  useEffect(() => {
    if (portal.isLoading) dispatch({ type: 'loadStarted' });
  }, [portal.isLoading]);
  useEffect(() => {
    if (portal.error) dispatch({ type: 'loadFailed', error: portal.error });
  }, [portal.error]);

  const urls = useMemo(() => sitePageUrls(origin, paths), [origin, paths]);
  const external = bookingMode === 'external';
  const originSaved = normalizeSiteOrigin(record?.public_site_origin) !== '';
  const inline = useMemo(() => inlineChatSnippet(snippets?.embed_snippet ?? ''), [snippets]);

  async function apply() {
    if (savingRef.current) return;
    savingRef.current = true;
    dispatch({ type: 'saveStarted' });
    try {
      const { patch, error: invalid } = applyPatch(state);
      if (invalid) throw new Error(invalid);
      const reply = await updatePortal(patch);
      dispatch({ type: 'saved', record: reply });
      dispatch({ type: 'snippets', snippets: await refreshSnippets(reply, viewerUrl, displayName, isSchoolLike) });
    } catch (e) {
      dispatch({ type: 'failed', error: errorText(e) });
    } finally {
      savingRef.current = false;
      dispatch({ type: 'saveDone' });
    }
  }

  async function changeColumns(value) {
    dispatch({ type: 'columns', value });
    if (!record) return;
    try {
      const reply = await updatePortal({ iconostasis_columns: clampColumns(value) });
      dispatch({ type: 'columnsSaved', record: reply });
      dispatch({ type: 'snippets', snippets: await refreshSnippets(reply, viewerUrl, displayName, isSchoolLike) });
    } catch (e) {
      dispatch({ type: 'failed', error: errorText(e) });
    }
  }

  async function exportLeads() {
    if (!record?.center_id || !record?.setup_token) {
      dispatch({ type: 'failed', error: SAVE_FIRST });
      return;
    }
    dispatch({ type: 'exportStarted' });
    try {
      await downloadLeadsCsv(record.center_id, record.setup_token, `leads-${record.center_id}.csv`);
    } catch (e) {
      dispatch({ type: 'failed', error: exportErrorText(errorText(e)) });
    } finally {
      dispatch({ type: 'exportDone' });
    }
  }

  const field = (name) => (value) => dispatch({ type: 'field', name, value });
  const setPath = (key) => (value) => dispatch({ type: 'path', key, value });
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
                  onChange={() => field('bookingMode')(m.id)}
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
                    onChange={() => setPath('school_privacy_mode')(value)}
                  />
                  <strong>{title}</strong>
                  <span>{hint}</span>
                </label>
              ))}
            </fieldset>
          ) : null}
          <SitePlan
            external={external}
            origin={origin}
            paths={paths}
            urls={urls}
            bookingLink={bookingLink}
            saving={saving}
            onOrigin={field('origin')}
            onPath={setPath}
            onBookingLink={field('bookingLink')}
          />
          {error ? <p className="error site-error-box">⚠️ {error}</p> : null}
          <button type="button" className="primary" disabled={saving} onClick={apply}>
            {saving ? 'Сохраняем…' : 'Применить и сгенерировать коды'}
          </button>
          <ViewerAccess viewerUrl={viewerUrl} login={record.inbox_login} password={record.inbox_password} />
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
              onChange={field('webhookUrl')}
              placeholder={ruEdition ? 'https://crm-example.ru/webhook/leads' : 'https://script.google.com/macros/s/…/exec'}
              disabled={saving}
            />
          </div>
          {!originSaved ? (
            <p className="muted">Заполните поля выше и нажмите «Применить и сгенерировать коды» — появятся HTML-блоки для вставки на сайт.</p>
          ) : null}
          {originSaved && snippets ? (
            <SiteCodes
              external={external}
              lead={lead}
              origin={origin}
              paths={paths}
              snippets={snippets}
              inline={inline}
              columns={columns}
              onColumns={changeColumns}
            />
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
