// The pages of the organisation's website the widgets go on: the domain and
// the page paths with their full addresses, or (with an outside booking
// system) the chat page, the booking link and how to connect the chat.
import React from 'react';
import { TextField } from '../../common/fields.jsx';
import { externalBookingGuide, sitePageCards } from './sitePaths.js';
import { SITE_DOMAIN_HINT } from './siteWidgets.js';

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

export default function SitePlan({ external, origin, paths, urls, bookingLink, saving, onOrigin, onPath, onBookingLink }) {
  return (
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
        onChange={onOrigin}
        placeholder="https://center-example.ru"
        disabled={saving}
        hint={SITE_DOMAIN_HINT}
      />
      {external ? (
        <>
          <table className="site-paths">
            <tbody>
              <SitePathRow pathKey="chat" value={paths.chat} fullUrl={urls.chat} disabled={saving} onChange={onPath('chat')} />
            </tbody>
          </table>
          <TextField
            label="Ссылка на вашу систему записи (CRM / форма)"
            value={bookingLink}
            onChange={onBookingLink}
            placeholder="https://medflex.ru/… · https://n123.yclients.com/… · https://forms.yandex.ru/…"
            disabled={saving}
          />
          <p className="muted tiny">
            Вставьте ссылку на страницу, где клиенты обычно записываются к вам (например, форму Yclients или форму на вашем сайте). После завершения диалога с
            умным помощником клиент увидит кнопку «Записаться на консультацию» и перейдет по этой ссылке. Поля чата и собранная информация по этой ссылке не
            передаются — она служит только для быстрого перехода к записи.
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
              <SitePathRow key={k} pathKey={k} value={paths[k]} fullUrl={urls[k]} disabled={saving} onChange={onPath(k)} />
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
