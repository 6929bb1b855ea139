// @vitest-environment happy-dom
// The backup panel's lines tell of the last action alone: a refused key
// after a backup must not leave "Резервная копия сохранена" beside it.
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { button, installBridge, mountScreen, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';
import RegistryVaultPanel from './RegistryVaultPanel.jsx';
import { VAULT_TEXTS } from './vault.js';

const KEY = 'ABCD-EFGH-IJKL-MNOP';
const cfg = { registry_enabled: true, registry_vault_initialized: true, registry_recovery_key_hash: 'hash-of-key' };

describe('the backup panel after a backup and a refused key', () => {
  afterEach(unmountScreen);

  it('shows only the refusal', async () => {
    const written = [];
    installBridge({
      registry_recovery_key_hash: ({ recoveryKey }) => (recoveryKey === KEY ? 'hash-of-key' : 'another-hash'),
      'plugin:dialog|save': () => '/tmp/registry.vault.enc',
      registry_backup_to_file: ({ targetPath }) => {
        written.push(targetPath);
        return null;
      },
    });
    const c = await mountScreen(RegistryVaultPanel, { cfg });
    const key = c.querySelector('.registry-vault-key input');
    const create = button(c, /Создать \.vault\.enc|Create \.vault\.enc/);

    await act(async () => type(key, KEY));
    await act(async () => create.click());
    await settle();
    expect(written).toEqual(['/tmp/registry.vault.enc']);
    expect(c.textContent).toContain(VAULT_TEXTS.backupSaved);

    await act(async () => type(key, 'WRONG-KEY'));
    await act(async () => create.click());
    await settle();
    expect(c.textContent).toContain(VAULT_TEXTS.wrongKey);
    expect(c.textContent).not.toContain(VAULT_TEXTS.backupSaved);
    expect(written).toHaveLength(1);
  });
});
