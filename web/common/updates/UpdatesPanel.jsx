import React from 'react';
import { uiText } from '../edition.js';
import { invoke } from '../invoke.js';
import RemoteLink from '../RemoteLink.jsx';
import { useCommand } from '../useCommand.jsx';
import { appVersionKey, checkForTerminalUpdate, trustedDownloadUrl, updateCheckKey } from './updateCheck.js';
import ProfileTransferHelp from './ProfileTransferHelp.jsx';

function Result({ result }) {
  if (result.status === 'update-available') {
    const m = result.latest;
    const download = trustedDownloadUrl(m.download_url);
    return (
      <div className="update-result update-result-available">
        <strong>
          {uiText('Доступна версия ', 'Version ')}
          {m.version}
          {uiText('', ' is available')}
        </strong>
        <p>{m.message ?? uiText('Новая сборка Терминала доступна для ручного скачивания.', 'A new Terminal build is available for manual download.')}</p>
        <div className="update-links">
          {download ? (
            <a href={download} target="_blank" rel="noreferrer">
              {uiText('Скачать установщик', 'Download Installer')}
            </a>
          ) : (
            <span className="muted">
              {uiText(
                'Ссылка на установщик ведёт не на сайт продукта — скачайте его с официального сайта.',
                'The installer link does not point to the product site — download it from the official site.',
              )}
            </span>
          )}
          {m.notes_url ? <RemoteLink address={m.notes_url}>{uiText('Что изменилось', "What's New")}</RemoteLink> : null}
        </div>
        {download && m.sha256 ? (
          <p className="muted tiny update-sha256">
            SHA-256: <code>{m.sha256}</code>
          </p>
        ) : null}
      </div>
    );
  }
  if (result.status === 'up-to-date') {
    return <p className="ok">{uiText('Установлена актуальная версия.', 'The latest version is installed.')}</p>;
  }
  return (
    <p className="warn">
      {uiText('Не удалось проверить обновления. Терминал продолжает работать офлайн.', 'Could not check for updates. Terminal continues to work offline.')}
      {result.notice ? ` ${result.notice}` : null}
    </p>
  );
}

export default function UpdatesPanel() {
  const versionRead = useCommand(appVersionKey(), () => invoke('app_version').then(String));
  const version = versionRead.data;
  // The check runs when asked for; its answer is dropped when the panel leaves.
  const check = useCommand(updateCheckKey(), () => checkForTerminalUpdate(version), { enabled: false });
  const run = () => check.reload();

  const checking = check.isLoading;
  return (
    <div className="card update-notice">
      <h3>{uiText('Обновления', 'Updates')}</h3>
      <p className="muted">
        {uiText('Текущая версия: ', 'Current version: ')}
        <code>{version !== null ? version : uiText('определяется...', 'detecting...')}</code>
        {'. '}
        {uiText('Проверка делает только один запрос к публичному ', 'Check only makes a single request to the public ')}
        <code>latest.json</code> {uiText(' и не отправляет на сервер каких-либо пользовательских данных.', ' and does not send any user data to the server.')}
      </p>
      <div>
        <button type="button" className="secondary" disabled={version === null || checking} onClick={run}>
          {checking ? uiText('Проверяем...', 'Checking...') : uiText('Проверить обновления', 'Check for Updates')}
        </button>
      </div>
      {versionRead.error !== null ? (
        <p className="error">{uiText('Не удалось определить версию: ', 'Could not determine version: ') + versionRead.error}</p>
      ) : null}
      {check.data !== null && !checking ? <Result result={check.data} /> : null}
      <ProfileTransferHelp bilingual />
    </div>
  );
}
