// @vitest-environment happy-dom
// A card saved, then a delete of it refused: the editor tells of the refusal
// alone, not of the save before it beside it.
import { act } from 'react';
import { afterEach, expect, it } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';
import { emptyRegistryProfile } from '../../common/cases/model/registry.js';
import RegistryScreen from './RegistryScreen.jsx';

const anna = {
  record_kind: 'registry_subject',
  registry_profile: { ...emptyRegistryProfile(), full_name: 'Anna Petrova' },
};
afterEach(unmountScreen);

it('shows no success line of an earlier save beside a refused delete', async () => {
  let stored = JSON.stringify(anna);
  const handlers = {
    db_list_registry_subjects: () => [['c-anna', '2026-01-01', '2026-01-01', null, 'Anna Petrova', null, '', '']],
    db_get_case_artifacts: () => stored,
    db_update_case_artifacts: ({ payload }) => {
      stored = payload.case_artifacts_json;
      return null;
    },
    db_delete_case: () => Promise.reject(new Error('database is locked')),
  };
  installBridge(handlers, emptyLists);
  const c = await mountScreen(RegistryScreen, { cfg: { registry_enabled: true, org_type: 'school' } });
  await settle();
  await act(async () => button(c, /^Anna Petrova/).click());
  await settle();
  await act(async () => c.querySelector('.registry-form').requestSubmit());
  await settle();
  expect(c.textContent).toMatch(/Запись реестра обновлена|Registry entry updated/);

  await act(async () => button(c, /Удалить карточку|Delete Card/).click());
  await act(async () => button(c, /Да, удалить всё|Yes, delete everything/).click());
  await settle();

  expect(c.textContent).toContain('database is locked');
  expect(c.textContent).not.toMatch(/Запись реестра обновлена|Registry entry updated/);
});
