// The consumer-app card: the link to the app's web version and the import
// of a shared case by its token into the local reception requests.
import React, { useState } from 'react';
import { consumerBridgeKey, fetchConsumerBridge } from '../../common/ai/aiClient.js';
import { useBusyAction } from '../../common/fields.jsx';
import { errorText, invoke } from '../../common/invoke.js';
import RemoteLink from '../../common/RemoteLink.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { consumerAppName, importHandoff } from './consumerHandoff.js';
import { terminalConfigKey } from '../../common/api.js';

export default function ConsumerBridgeCard({ terminalConfig }) {
  // Without a configuration from the host the card reads the terminal's own.
  const readConfig = useCommand(terminalConfigKey(), () => invoke('terminal_get_config'), { enabled: !terminalConfig }).data;
  const cfg = terminalConfig ?? readConfig ?? {};
  const app = cfg.consumer_app ?? null;
  // The app's bridge, asked for again when the link changes; until it answers
  // (or when it fails) the card shows no link to the app.
  const bridgeRead = useCommand(
    consumerBridgeKey(app, cfg.child_invite_code ?? null, cfg.terminal_user_id ?? null),
    () => fetchConsumerBridge({ consumerApp: app, childInviteCode: cfg.child_invite_code, terminalUserId: cfg.terminal_user_id }),
    { enabled: app !== null },
  );
  const bridge = app !== null && !bridgeRead.isLoading && bridgeRead.error === null ? bridgeRead.data : null;
  const [token, setToken] = useState('');
  const [message, setMessage] = useState('');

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
