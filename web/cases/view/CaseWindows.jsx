// The case view's two windows: the supervision token and a text viewer.
import React from 'react';
import { uiText } from '../../common/edition.js';

function Window({ title, onClose, className, children }) {
  return (
    <div className={`case-window-backdrop ${className}`} role="presentation">
      <div className="case-window" role="dialog" aria-modal="true" aria-label={title}>
        <div className="case-window-head">
          <h3>{title}</h3>
          <button type="button" className="btn-ghost" aria-label={uiText('Закрыть', 'Close')} onClick={onClose}>
            ×
          </button>
        </div>
        {children}
        <div className="case-window-actions">
          <button type="button" className="secondary" onClick={onClose}>
            {uiText('Закрыть', 'Close')}
          </button>
        </div>
      </div>
    </div>
  );
}

// The token is Base64 of plain JSON: anyone who has it can read it, so the
// window says so instead of calling it protected.
export const TOKEN_WINDOW_TEXT = [
  'Скопируйте этот обезличенный токен и передайте его коллеге или супервизору. Это не шифр: его содержимое (Base64 JSON) может прочитать любой, у кого он есть. Участники названы в нём маркерами, без ФИО и контактов.',
  'Copy this anonymized token and share it with a colleague or supervisor. It is not a cipher: anyone who has it can read its content (Base64 JSON). Participants are named by markers, without names or contacts.',
];

export function TokenWindow({ token, onClose }) {
  return (
    <Window title={uiText('Токен для супервизии', 'Supervision Token')} onClose={onClose} className="case-token-window">
      <p>{uiText(...TOKEN_WINDOW_TEXT)}</p>
      <textarea className="mono" rows={6} readOnly value={token} onClick={(e) => e.currentTarget.select()} />
    </Window>
  );
}

export function TextWindow({ title, text, onClose }) {
  return (
    <Window title={title} onClose={onClose} className="case-text-window">
      <div className="case-window-text">{text}</div>
    </Window>
  );
}
