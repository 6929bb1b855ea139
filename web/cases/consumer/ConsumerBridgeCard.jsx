// The consumer-app card: the link to the app's web version and the import
// of a shared case by its token into the local reception requests.
import React, { useEffect, useState } from 'react';
import { fetchConsumerBridge } from '../../common/ai/aiClient.js';
import { useBusyAction } from '../../common/fields.jsx';
import { errorText, invoke } from '../../common/invoke.js';
import RemoteLink from '../../common/RemoteLink.jsx';
import { consumerAppName, importHandoff } from './consumerHandoff.js';

export default function ConsumerBridgeCard({ terminalConfig }) {
  // Without a configuration from the host the card reads the terminal's own.
  const [readConfig, setReadConfig] = useState(null);
  useEffect(() => {
    if (terminalConfig) return undefined;
    let alive = true;
    invoke('terminal_get_config').then(
      (c) => alive && setReadConfig(c ?? null),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, [terminalConfig]);
  const cfg = terminalConfig ?? readConfig ?? {};
  const app = cfg.consumer_app ?? null;
  const [bridge, setBridge] = useState(null);
  const [token, setToken] = useState('');
  const [message, setMessage] = useState('');

  useEffect(() => {
    setBridge(null);
    if (!app) return undefined;
    let alive = true;
    fetchConsumerBridge({ consumerApp: app, childInviteCode: cfg.child_invite_code, terminalUserId: cfg.terminal_user_id }).then(
      (b) => alive && setBridge(b),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, [app, cfg.child_invite_code, cfg.terminal_user_id]);

  const [runImport, busy] = useBusyAction(async () => {
    const t = token.trim();
    if (t === '') return;
    setMessage('');
    try {
      const id = await importHandoff({ terminalUserId: cfg.terminal_user_id, bridgeCode: cfg.child_invite_code, token: t, source: consumerAppName(app) });
      if (id === null) return;
      setMessage(`Заявка создана: ${id}. Откройте журнал приёма.`);
      setToken('');
    } catch (e) {
      setMessage(errorText(e));
    }
  });

  if (!app) {
    return (
      <section className="card consumer-bridge">
        <h3>Пользовательское приложение</h3>
        <p className="muted">Не подключено. Настройте в onboarding (Mirtavo / Ruvo).</p>
      </section>
    );
  }
  return (
    <section className="card consumer-bridge">
      <h3>{`Мост с ${app === 'mirtavo' ? 'Mirtavo' : 'Ruvo'}`}</h3>
      <p className="muted">{`Дочерняя ссылка: ${cfg.child_invite_code ?? ''}`}</p>
      {bridge?.pwa_url ? <RemoteLink address={bridge.pwa_url}>Открыть consumer PWA</RemoteLink> : null}
      <label className="field">
        <span>Токен shared_case из Mirtavo</span>
        <input type="text" maxLength={16} value={token} placeholder="12-символьный токен ссылки" onChange={(e) => setToken(e.target.value)} />
      </label>
      <button type="button" className="ob-btn primary" disabled={busy || token.trim() === ''} onClick={() => runImport()}>
        {busy ? '…' : 'Импорт в локальный журнал'}
      </button>
      {message ? <p className="muted">{message}</p> : null}
    </section>
  );
}
