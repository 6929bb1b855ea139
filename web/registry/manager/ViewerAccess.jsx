// The address, login and password of the inbox viewer page, which the
// director gives to the staff who read the leads in a browser. The password
// stays hidden until "Показать" is pressed; it is copied without being shown.
import React, { useState } from 'react';
import { CopyField } from '../../common/fields.jsx';

const copy = (text) => globalThis.navigator?.clipboard?.writeText(text ?? '').catch(() => {});

export default function ViewerAccess({ viewerUrl, login, password }) {
  const [shown, setShown] = useState(false);
  return (
    <div className="site-viewer-access">
      <h4>Просмотр заявок в браузере</h4>
      <p className="muted">
        Заявки с сайта можно читать на странице приёма в любом браузере этого компьютера (или компьютера в той же сети, с его адресом вместо 127.0.0.1).
        Передайте сотрудникам адрес, логин и пароль.
      </p>
      {viewerUrl ? <CopyField label="Адрес страницы заявок" value={viewerUrl} /> : null}
      <CopyField label="Логин" value={login} />
      <label className="field">
        <span>Пароль</span>
        <span className="copy-row">
          <input type={shown ? 'text' : 'password'} readOnly value={password ?? ''} autoComplete="off" aria-label="Пароль страницы заявок" />
          <button type="button" className="secondary" onClick={() => setShown((s) => !s)}>
            {shown ? 'Скрыть' : 'Показать'}
          </button>
          <button type="button" className="secondary" onClick={() => copy(password)}>
            Копировать
          </button>
        </span>
      </label>
    </div>
  );
}
