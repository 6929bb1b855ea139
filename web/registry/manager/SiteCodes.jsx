// The generated codes for the organisation's website: the floating and the
// inline chat, and (with bookings in the terminal) the registration form and
// the specialists' catalogue with its column count.
import React from 'react';
import { placementHint } from './sitePaths.js';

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

export default function SiteCodes({ external, lead, origin, paths, snippets, inline, columns, onColumns }) {
  return (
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
              <input type="range" min={1} max={6} value={columns} onChange={(e) => onColumns(e.target.value)} />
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
  );
}
