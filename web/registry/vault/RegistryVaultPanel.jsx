// The registry's backup panel: the recovery-key ceremony, then create,
// verify and restore with the typed key; and restore with a key this terminal
// does not store (a new computer, or a backup made under another key),
// checked against the file.
import React, { useState } from 'react';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';
import * as api from '../api.js';
import {
  VAULT_TEXTS,
  exportVaultBackup,
  keyGate,
  needsVaultSetup,
  restoreNotice,
  restoreVaultBackup,
  restoreWithExistingKey,
  saveRecoveryKeyHash,
  verifyNotice,
  verifyVaultBackup,
} from './vault.js';

const KEY_WARNING = {
  en: 'Save this key in a password manager or on paper. Without it, the .vault.enc file cannot be opened. The key and file are not stored on Kovrel servers — they are yours only.',
  ru: 'Сохраните этот ключ в менеджере паролей или на бумаге. Без него файл .vault.enc не открыть. Ключ и файл не хранятся на серверах Kovrel (ни в основном облаке, ни у резервного хостинга) — только у вас.',
};

function VaultHead() {
  return (
    <>
      <h2>{uiText('Резервная копия реестра', 'Registry Backup')}</h2>
      <p className="muted">
        {uiText(
          'Зашифрованный файл .vault.enc — для переноса на другой компьютер. Сейчас персональные данные хранятся только в реестре на этом устройстве, кроме вас их больше никто не может увидеть.',
          'Encrypted file .vault.enc for moving to another computer. Personal data is currently stored only in the registry on this device; only you can see it.',
        )}
      </p>
    </>
  );
}

function KeyField({ value, onChange, id }) {
  return (
    <label className="field registry-vault-key" htmlFor={id}>
      <span>{uiText('Ключ восстановления', 'Recovery Key')}</span>
      <input id={id} type="password" autoComplete="off" placeholder="XXXX-XXXX-…" value={value} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

const confirmRestore = async () => Boolean(await globalThis.window?.confirm?.(VAULT_TEXTS.restoreQuestion));

export default function RegistryVaultPanel({ cfg, onConfigChange, onReloadSubjects }) {
  const [error, setError] = useState(null);
  const [notice, setNotice] = useState(null);
  const [typedKey, setTypedKey] = useState('');
  const [generatedKey, setGeneratedKey] = useState(null);
  const [confirmed, setConfirmed] = useState(false);
  const [existingKeyOpen, setExistingKeyOpen] = useState(false);
  const [generating, setGenerating] = useState(false);

  // Every action runs under one busy guard taken before anything else (the
  // restore question and the gate's hash call included), so a double click
  // starts one action. Each action clears the error line once it goes on: a
  // declined restore question leaves the lines as they were.
  const [run, busy] = useBusyAction(async (action) => {
    try {
      await action();
    } catch (e) {
      setError(errorText(e));
    }
  });

  const setUpKey = () =>
    run(async () => {
      setError(null);
      setGenerating(true);
      try {
        setGeneratedKey(await api.generateRecoveryKey());
        setConfirmed(false);
      } finally {
        setGenerating(false);
      }
    });

  const confirmKey = () => {
    if (!generatedKey || !confirmed) {
      setError(VAULT_TEXTS.confirmFirst);
      return;
    }
    run(async () => {
      setError(null);
      onConfigChange?.(await saveRecoveryKeyHash({ cfg, recoveryKey: generatedKey }));
      setGeneratedKey(null);
      setNotice(VAULT_TEXTS.keySaved);
    });
  };

  const withKey = (action) =>
    run(async () => {
      // The lines tell of this action alone, a refused key included.
      setError(null);
      setNotice(null);
      const gate = await keyGate(typedKey, cfg);
      if (gate.error) {
        setError(gate.error);
        return;
      }
      await action(gate.key);
    });

  const create = () =>
    withKey(async (key) => {
      if (await exportVaultBackup(key)) setNotice(VAULT_TEXTS.backupSaved);
    });
  const verify = () => withKey(async (key) => setNotice(verifyNotice(await verifyVaultBackup(key))));
  const restore = () =>
    run(async () => {
      if (!(await confirmRestore())) return;
      setError(null);
      setNotice(null);
      const gate = await keyGate(typedKey, cfg);
      if (gate.error) {
        setError(gate.error);
        return;
      }
      const r = await restoreVaultBackup(gate.key);
      onReloadSubjects?.();
      setNotice(restoreNotice(r));
    });
  const restoreExisting = () =>
    run(async () => {
      if (!(await confirmRestore())) return;
      setError(null);
      setNotice(null);
      const r = await restoreWithExistingKey(typedKey, cfg, (saved) => onConfigChange?.(saved));
      setExistingKeyOpen(false);
      onReloadSubjects?.();
      setNotice(restoreNotice(r));
    });

  if (generatedKey) {
    return (
      <section className="card registry-vault registry-vault-ceremony">
        <h2>Ключ восстановления реестра</h2>
        <p className="registry-vault-warning">{uiText(KEY_WARNING.ru, KEY_WARNING.en)}</p>
        <figure className="registry-vault-keybox">
          <figcaption>{uiText('Ключ восстановления', 'Recovery Key')}</figcaption>
          <pre className="mono">{generatedKey}</pre>
        </figure>
        <label className="registry-vault-confirm">
          <input
            type="checkbox"
            checked={confirmed}
            onChange={(e) => {
              setConfirmed(e.target.checked);
            }}
          />{' '}
          {uiText('Я сохранил(а) ключ в надёжном месте отдельно от будущих копий', 'I have saved the key in a secure place, separate from future backups')}
        </label>
        <div className="registry-vault-actions">
          <button type="button" className="primary" disabled={busy} onClick={confirmKey}>
            {busy ? uiText('Сохраняем…', 'Saving…') : uiText('Готово — включить резервное копирование', 'Done — enable backup')}
          </button>
        </div>
        <ErrorLine message={error} />
      </section>
    );
  }

  if (needsVaultSetup(cfg)) {
    return (
      <section className="card registry-vault">
        <VaultHead />
        <div className="registry-vault-actions">
          <button type="button" className="primary" disabled={busy} onClick={setUpKey}>
            {generating ? uiText('Генерируем ключ…', 'Generating key...') : uiText('Настроить ключ восстановления', 'Configure recovery key')}
          </button>
          <button type="button" className="secondary" disabled={busy} aria-expanded={existingKeyOpen} onClick={() => setExistingKeyOpen((v) => !v)}>
            {uiText('У меня уже есть ключ и копия', 'I already have a key and a backup')}
          </button>
        </div>
        {existingKeyOpen ? (
          <div className="registry-vault-existing">
            <p className="muted tiny">
              {uiText(
                'Новый компьютер: введите ключ восстановления и выберите файл .vault.enc — терминал проверит ключ по файлу, запомнит его и восстановит реестр.',
                'New computer: enter the recovery key and choose the .vault.enc file — the terminal checks the key against the file, remembers it and restores the registry.',
              )}
            </p>
            <KeyField id="registry-vault-existing-key" value={typedKey} onChange={setTypedKey} />
            <button type="button" className="secondary" disabled={busy} onClick={restoreExisting}>
              {uiText('Восстановить из копии', 'Restore backup')}
            </button>
          </div>
        ) : null}
        <ErrorLine message={notice} className="ok" />
        <ErrorLine message={error} />
      </section>
    );
  }

  return (
    <section className="card registry-vault">
      <VaultHead />
      <KeyField id="registry-vault-key" value={typedKey} onChange={setTypedKey} />
      <div className="registry-vault-actions">
        <button type="button" className="secondary" disabled={busy} onClick={create}>
          {uiText('Создать .vault.enc', 'Create .vault.enc')}
        </button>
        <button type="button" className="secondary" disabled={busy} onClick={verify}>
          {uiText('Проверить копию', 'Verify backup')}
        </button>
        <button type="button" className="secondary" disabled={busy} onClick={restore}>
          {uiText('Восстановить из копии', 'Restore backup')}
        </button>
        <button type="button" className="secondary" disabled={busy} onClick={restoreExisting}>
          {uiText('Восстановить копию, сделанную другим ключом', 'Restore a backup made with another key')}
        </button>
      </div>
      <ErrorLine message={notice} className="ok" />
      <ErrorLine message={error} />
    </section>
  );
}
