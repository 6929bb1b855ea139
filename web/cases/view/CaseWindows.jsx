// The case view's two windows: the supervision token and a text viewer.
import React from 'react';
import { Dialog } from '../../common/Dialog.jsx';
import { uiText } from '../../common/edition.js';
import { TOKEN_WINDOW_TEXT } from './caseViewLogic.js';

function Window({ title, onClose, className, returnFocus, children }) {
  return (
    <Dialog className={`case-window ${className}`} label={title} onClose={onClose} returnFocus={returnFocus}>
      <div className="case-window-body">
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
    </Dialog>
  );
}

// returnFocus: a ref to the share button, disabled while the token was made.
export function TokenWindow({ token, onClose, returnFocus }) {
  return (
    <Window title={uiText('Токен для супервизии', 'Supervision Token')} onClose={onClose} className="case-token-window" returnFocus={returnFocus}>
      <p>{uiText(...TOKEN_WINDOW_TEXT)}</p>
      <textarea
        className="mono"
        rows={6}
        readOnly
        value={token}
        aria-label={uiText('Токен для супервизии', 'Supervision Token')}
        onClick={(e) => e.currentTarget.select()}
      />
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
