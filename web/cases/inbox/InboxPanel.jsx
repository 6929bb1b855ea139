// The website leads of the organisation: their statuses, and a consultation
// card made from a lead; refreshed every 30 seconds while shown. The tables
// draw only the rows in view.
import React, { useEffect, useRef, useState } from 'react';
import { errorText } from '../../common/invoke.js';
import { useCommand } from '../../common/useCommand.jsx';
import { VirtualTableBody } from '../../common/VirtualRows.jsx';
import { loadCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { listCaseSummaries } from '../../common/cases/caseRecords.js';
import { DEFAULT_LEAD_LIMIT, listInboxLeads } from '../../common/cases/consultation/api.js';
import { leadRefusalsToday } from '../../common/inbox/api.js';
import { refusalNotice } from '../../common/inbox/refusalText.js';
import { inboxKey, inboxServerStatus, setLeadStatus } from './api.js';
import { findCasesForLeads, rememberLeadCase } from '../reception/leadCases.js';
import { openConsultationCase } from './events.js';
import {
  LEAD_STATUSES,
  REFRESH_MS,
  caseListSource,
  createCaseFromLead,
  joinLeadPages,
  pageMayContinue,
  receiptTime,
  splitLeads,
  statusLabel,
  widgetAttribute,
} from './inboxLogic.js';

const leadId = (l) => l.id;
const dash = (v) => (String(v ?? '').trim() === '' ? '—' : v);

// The server's status, the leads, today's refused leads and the lead → case
// map (of these leads and of the earlier pages' `earlierIds`), read
// together. A poll reuses the panel's case list; the button, a new card and
// an opened card read it afresh ({fresh: true}, as the first read does).
// The refused leads are a notice only: their failed read shows none.
async function readInbox(centerId, caseList, scanned, earlierIds, { fresh = true } = {}) {
  const [server, listed, refusals] = await Promise.all([inboxServerStatus(), listInboxLeads(centerId), leadRefusalsToday().catch(() => null)]);
  const leads = Array.isArray(listed) ? listed : [];
  const found = await findCasesForLeads([...leads.map((l) => l.id), ...earlierIds], {
    listCases: () => caseList({ fresh }),
    loadArtifacts: loadCaseArtifacts,
    scanned,
  });
  return { server, leads, refusals, map: found.cases };
}

const NO_INBOX = Object.freeze({ server: null, leads: [], refusals: null, map: {} });
const NO_EARLIER = Object.freeze({ leads: [], more: null, loading: false });
const withLeadCase = (inbox, leadId, caseId) => ({ ...inbox, map: { ...inbox.map, [leadId]: caseId } });

export default function InboxPanel({ centerId, enabled = true, commercial = true }) {
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [creating, setCreating] = useState(null);
  // Cases whose artifacts were read once; not read again while the panel lives.
  const scanned = useRef(new Set());
  const creatingRef = useRef(new Set());
  const caseList = useRef(null);
  if (caseList.current === null) caseList.current = caseListSource(listCaseSummaries);

  // The earlier pages the panel went on to: their leads, whether the last
  // page was full (null: none read yet) and whether one is being read.
  const [earlier, setEarlier] = useState(NO_EARLIER);
  const earlierIds = useRef([]);
  earlierIds.current = earlier.leads.map((l) => l.id);
  useEffect(() => setEarlier(NO_EARLIER), [centerId]);

  const inbox = useCommand(inboxKey(centerId), (options) => readInbox(centerId, caseList.current, scanned.current, earlierIds.current, options), {
    enabled,
  });
  const { server, leads: firstPage, refusals, map } = inbox.data ?? NO_INBOX;
  const joined = joinLeadPages(firstPage, earlier.leads, DEFAULT_LEAD_LIMIT);
  const leads = joined.leads;
  const more = joined.joined && earlier.more !== null ? earlier.more : pageMayContinue(firstPage.length, DEFAULT_LEAD_LIMIT);
  useEffect(() => {
    if (!joined.joined) setEarlier(NO_EARLIER);
  }, [joined.joined]);
  const loading = inbox.isLoading;
  const { reload, setData } = inbox;
  // Gives the lead → case map, or null when the read failed.
  const refresh = async (options) => (await reload(options))?.map ?? null;

  // Each read clears the error line of an action before it.
  useEffect(() => {
    if (loading) setError('');
  }, [loading]);

  useEffect(() => {
    if (!enabled) return undefined;
    const timer = setInterval(() => reload({ fresh: false }), REFRESH_MS);
    return () => clearInterval(timer);
  }, [reload, enabled, centerId]);

  if (!enabled) return null;

  // A deleted case is never opened: the list is read afresh first, and a lead
  // whose case is gone is offered for a new card again.
  const openCard = async (leadId) => {
    const cases = await refresh({ fresh: true });
    if (cases && cases[leadId]) openConsultationCase(cases[leadId]);
  };

  const changeStatus = async (lead, status) => {
    try {
      await setLeadStatus(lead.id, status);
    } catch (e) {
      setError(errorText(e));
      return;
    }
    setEarlier((held) => ({ ...held, leads: held.leads.map((l) => (l.id === lead.id ? { ...l, status } : l)) }));
    await refresh({ fresh: false });
  };

  // The page after the oldest lead shown, with the cases of its leads.
  const showEarlier = async () => {
    const last = leads[leads.length - 1];
    if (!last || earlier.loading) return;
    setEarlier((held) => ({ ...held, loading: true }));
    setError('');
    try {
      const listed = await listInboxLeads(centerId, DEFAULT_LEAD_LIMIT, last.id);
      const page = Array.isArray(listed) ? listed : [];
      const found = await findCasesForLeads(
        page.map((l) => l.id),
        { listCases: () => caseList.current({ fresh: false }), loadArtifacts: loadCaseArtifacts, scanned: scanned.current },
      );
      setData((held) => ({ ...(held ?? NO_INBOX), map: { ...(held ?? NO_INBOX).map, ...found.cases } }));
      setEarlier({ leads: [...leads, ...page], more: pageMayContinue(page.length, DEFAULT_LEAD_LIMIT), loading: false });
    } catch (e) {
      setError(errorText(e));
      setEarlier((held) => ({ ...held, loading: false }));
    }
  };
  const refusedText = refusalNotice(refusals);

  const createCard = async (lead) => {
    if (creatingRef.current.has(lead.id)) return;
    creatingRef.current.add(lead.id);
    setCreating(lead.id);
    setError('');
    setNotice('');
    try {
      const made = await createCaseFromLead(lead, commercial);
      rememberLeadCase(lead.id, made.caseId);
      setData((held) => withLeadCase(held ?? NO_INBOX, lead.id, made.caseId));
      setNotice(`Карточка «${made.title}» создана из заявки — можно открыть и сгенерировать план консультации.`);
      openConsultationCase(made.caseId);
      await refresh({ fresh: true });
    } catch (e) {
      setError(errorText(e));
    } finally {
      creatingRef.current.delete(lead.id);
      setCreating((c) => (c === lead.id ? null : c));
    }
  };

  const { withCard, withoutCard } = splitLeads(leads, map);

  return (
    <section className="card inbox-panel">
      <header className="row">
        <div>
          <h3>Заявки на консультацию</h3>
          <p className="muted">
            Новые обращения клиентов из чата на вашем сайте автоматически приходят сюда. Создайте карточку клиента, чтобы запустить разбор и составить план
            первой встречи.
          </p>
        </div>
        <button type="button" className="secondary" disabled={loading} onClick={() => refresh({ fresh: true })}>
          Обновить
        </button>
      </header>
      {error || inbox.error ? <p className="error">{error || inbox.error}</p> : null}
      {notice ? <p className="ok">{notice}</p> : null}
      {refusedText ? <p className="warn inbox-refused">{refusedText}</p> : null}
      {server ? (
        <details className="inbox-tech">
          <summary>🔧 Технические параметры подключения (для интеграции)</summary>
          <p className="muted tiny">
            Локальный адрес сервера приема: {server.inbox_url}
            <br />
            Параметр для HTML-кода виджета: {widgetAttribute(server.inbox_url)}. Статус сервера: {server.running ? 'активен' : 'остановлен'} (порт {server.port}
            ).
          </p>
        </details>
      ) : null}
      {withCard.length > 0 ? (
        <div className="inbox-block">
          <h4>Подготовка к консультации</h4>
          <p className="muted">Заявки с уже созданной карточкой — откройте дело, просмотрите поля и сгенерируйте план (не раньше, чем карточка сохранена).</p>
          <table className="inbox-table inbox-with-card" aria-rowcount={VirtualTableBody.rowCount(withCard.length)}>
            <thead>
              <tr aria-rowindex={1}>
                <th>Дата</th>
                <th>Имя</th>
                <th>Контакт</th>
                <th>Статус</th>
                <th>Карточка</th>
                <th />
              </tr>
            </thead>
            <VirtualTableBody
              rows={withCard}
              rowKey={leadId}
              estimateSize={45}
              columns={6}
              renderRow={(l) => {
                const caseId = map[l.id];
                return (
                  <>
                    <td>{receiptTime(l.created_at)}</td>
                    <td>
                      <strong>{dash(l.name)}</strong>
                    </td>
                    <td>{dash(l.contact)}</td>
                    <td>{statusLabel(l.status)}</td>
                    <td>{caseId ? 'есть' : 'нет'}</td>
                    <td>
                      {caseId ? (
                        <button type="button" className="secondary" onClick={() => openCard(l.id)}>
                          Открыть карточку
                        </button>
                      ) : (
                        <button type="button" className="secondary" disabled={creating === l.id} onClick={() => createCard(l)}>
                          {creating === l.id ? '…' : 'Создать карточку'}
                        </button>
                      )}
                    </td>
                  </>
                );
              }}
            />
          </table>
        </div>
      ) : null}
      <div className="inbox-block">
        <h4>{withCard.length > 0 ? 'Новые и без карточки' : 'Все заявки'}</h4>
        {withCard.length === 0 && withoutCard.length === 0 ? (
          <p className="muted">Заявок пока нет.</p>
        ) : withoutCard.length === 0 ? (
          <p className="muted">Новых заявок без карточки нет.</p>
        ) : (
          <table className="inbox-table inbox-without-card" aria-rowcount={VirtualTableBody.rowCount(withoutCard.length)}>
            <thead>
              <tr aria-rowindex={1}>
                <th>Дата</th>
                <th>Имя</th>
                <th>Контакт</th>
                <th>Статус</th>
                <th />
              </tr>
            </thead>
            <VirtualTableBody
              rows={withoutCard}
              rowKey={leadId}
              estimateSize={45}
              columns={5}
              renderRow={(l) => {
                return (
                  <>
                    <td>{receiptTime(l.created_at)}</td>
                    <td>
                      <strong>{dash(l.name)}</strong>
                      {l.specialist_id ? <div className="muted tiny">специалист: {l.specialist_id}</div> : null}
                    </td>
                    <td>{dash(l.contact)}</td>
                    <td>
                      <select aria-label={`Статус заявки ${dash(l.name)}`} value={l.status} onChange={(e) => changeStatus(l, e.target.value)}>
                        {LEAD_STATUSES.map((s) => (
                          <option key={s.id} value={s.id}>
                            {s.label}
                          </option>
                        ))}
                      </select>
                    </td>
                    <td>
                      <button type="button" className="secondary" disabled={creating === l.id} onClick={() => createCard(l)}>
                        {creating === l.id ? 'Создаём…' : 'Создать карточку'}
                      </button>
                    </td>
                  </>
                );
              }}
            />
          </table>
        )}
      </div>
      {more ? (
        <button type="button" className="secondary inbox-earlier" disabled={earlier.loading} onClick={showEarlier}>
          {earlier.loading ? 'Загружаем…' : 'Показать более ранние заявки'}
        </button>
      ) : null}
    </section>
  );
}
