// @vitest-environment happy-dom
// A registry card whose save is still under way when the user goes on to
// another card or a new one: the save's answer must not bind that other
// card's editor to the card saved, or its save and its delete act on it.
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';
import { emptyRegistryProfile } from '../../common/cases/model/registry.js';
import RegistryScreen from './RegistryScreen.jsx';

const person = (full_name) => ({ ...emptyRegistryProfile(), full_name });

// failSave: the held save is refused when it is let go.
function installRegistryBridge({ failSave = false } = {}) {
  const cards = new Map([
    ['c-anna', { record_kind: 'registry_subject', registry_profile: person('Anna Petrova') }],
    ['c-boris', { record_kind: 'registry_subject', registry_profile: person('Boris Orlov') }],
  ]);
  const held = [];
  const writes = [];
  let holdNext = true;
  const handlers = {
    db_list_registry_subjects: () => [...cards].map(([id, a]) => [id, '2026-01-01', '2026-01-01', null, a.registry_profile.full_name, null, '', '']),
    db_get_case_artifacts: ({ caseId }) => JSON.stringify(cards.get(caseId) ?? {}),
    db_update_case_artifacts: ({ caseId, payload }) => {
      const apply = () => {
        if (failSave) throw new Error('DB is locked');
        const a = JSON.parse(payload.case_artifacts_json);
        writes.push(['update', caseId, a.registry_profile.full_name]);
        cards.set(caseId, a);
        return null;
      };
      if (!holdNext) return apply();
      holdNext = false;
      return new Promise((done) => held.push(() => done(Promise.resolve().then(apply))));
    },
    db_insert_case: ({ caseId, caseArtifactsJson }) => {
      const a = JSON.parse(caseArtifactsJson);
      writes.push(['insert', caseId, a.registry_profile?.full_name]);
      cards.set(caseId, a);
      return null;
    },
    db_delete_case: ({ caseId }) => {
      writes.push(['delete', caseId]);
      cards.delete(caseId);
      return null;
    },
  };
  installBridge(handlers, emptyLists);
  return { held, writes };
}

const nameField = (c) => c.querySelector('.registry-form input');

describe('a registry card saved while the user went on to another', () => {
  afterEach(unmountScreen);

  // Mounts the registry and gives the container once Anna's save, held while
  // `moveOn` runs, has answered.
  async function saveAnnaThenMoveOn(b, moveOn, props = {}) {
    const c = await mountScreen(RegistryScreen, { cfg: { registry_enabled: true, org_type: 'school' }, ...props });
    await settle();
    await act(async () => button(c, /^Anna Petrova/).click());
    await settle();
    await act(async () => type(nameField(c), 'Anna Petrova-Sidorova'));
    await act(async () => c.querySelector('.registry-form').requestSubmit());
    await settle();
    expect(b.held).toHaveLength(1);
    await moveOn(c);
    await act(async () => b.held.shift()());
    await settle();
    return c;
  }

  it('adds the person typed into a new card meanwhile as a person of their own', async () => {
    const b = installRegistryBridge();
    const c = await saveAnnaThenMoveOn(b, async (c) => {
      await act(async () => button(c, /К списку|Back to list/).click());
      await act(async () => button(c, /^(Добавить в реестр|Add to Registry)$/).click());
      await settle();
    });
    await act(async () => type(nameField(c), 'Vera Lebedeva'));
    await act(async () => c.querySelector('.registry-form').requestSubmit());
    await settle();

    expect(b.writes).toEqual([
      ['update', 'c-anna', 'Anna Petrova-Sidorova'],
      ['insert', expect.any(String), 'Vera Lebedeva'],
    ]);
  });

  it('deletes the card shown, not the one saved before it was opened', async () => {
    const b = installRegistryBridge();
    const c = await saveAnnaThenMoveOn(b, async (c) => {
      await act(async () => button(c, /К списку|Back to list/).click());
      await act(async () => button(c, /^Boris Orlov/).click());
      await settle();
    });
    expect(nameField(c).value).toBe('Boris Orlov');
    await act(async () => button(c, /Удалить карточку|Delete Card/).click());
    await act(async () => button(c, /Да, удалить всё|Yes, delete everything/).click());
    await settle();

    expect(b.writes).toEqual([
      ['update', 'c-anna', 'Anna Petrova-Sidorova'],
      ['delete', 'c-boris'],
    ]);
  });

  it.each([
    ['went through', {}],
    ['was refused', { failSave: true }],
  ])('whose save %s leaves the person opened meanwhile the one chosen, with no line of that save', async (_name, options) => {
    const b = installRegistryBridge(options);
    const chosen = [];
    const c = await saveAnnaThenMoveOn(
      b,
      async (c) => {
        await act(async () => button(c, /К списку|Back to list/).click());
        await act(async () => button(c, /^Boris Orlov/).click());
        await settle();
      },
      { onSubjectSelect: (id) => chosen.push(id) },
    );
    expect(nameField(c).value).toBe('Boris Orlov');
    expect(chosen.at(-1)).toBe('c-boris');
    expect(c.textContent).not.toMatch(/DB is locked|Запись реестра обновлена\.|Registry entry updated\./);
  });
});
