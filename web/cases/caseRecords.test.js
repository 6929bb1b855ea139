import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  createCase,
  createRegistrySubject,
  importRegistryProfiles,
  listCaseAliases,
  listCaseParticipants,
  listParticipantCards,
  listRegistrySubjects,
  listSituationCases,
} from './caseRecords.js';
import { emptyRegistryProfile } from './model/registry.js';
import { installFakeCaseBackend } from './testing/fakeCaseBackend.js';

let backend;
beforeEach(() => {
  backend = installFakeCaseBackend();
});
afterEach(() => backend.uninstall());

describe('creating a case', () => {
  it('stores the case with its first artifacts', async () => {
    const id = await createCase({ caseId: 'n1', aliases: [], artifacts: { record_kind: 'situation', situation_title: 'A' } });
    expect(id).toBe('n1');
    expect(backend.artifacts('n1')).toMatchObject({ record_kind: 'situation', situation_title: 'A' });
  });

  it.each([
    ['the first merge fails', () => backend.fail('db_update_case_artifacts'), { record_kind: 'situation' }],
    [
      'building the artifacts fails',
      () => {},
      async () => {
        throw new Error('card list unreadable');
      },
    ],
  ])('deletes the new case again when %s, so a retry leaves one case', async (_, breakIt, artifacts) => {
    breakIt();
    await expect(createCase({ caseId: 'n1', artifacts })).rejects.toThrow();
    expect(backend.cases.has('n1')).toBe(false);
    backend.heal('db_update_case_artifacts');
    await createCase({ caseId: 'n2', artifacts: { record_kind: 'situation' } });
    expect([...backend.cases.keys()]).toEqual(['n2']);
  });

  it('passes the original error on and names a failed clean-up too', async () => {
    backend.fail('db_update_case_artifacts');
    backend.fail('db_delete_case');
    await expect(createCase({ caseId: 'n1', artifacts: {} })).rejects.toThrow('db_update_case_artifacts failed (db_delete_case failed)');
  });

  it('refuses a registry subject without a name before any command', async () => {
    await expect(createRegistrySubject({ full_name: '  ' }, false)).rejects.toThrow('Укажите ФИО — без этого запись не попадёт в реестр.');
    expect(backend.calls).toHaveLength(0);
  });
});

describe('case lists', () => {
  beforeEach(() => {
    backend.seedCase('s1', { artifacts: { record_kind: 'situation', situation_title: 'Конфликт', situation_kind: 'conflict_bullying' } });
    backend.seedCase('r1', { artifacts: { record_kind: 'registry_subject', registry_profile: { full_name: 'Соколова Анна', grade_class: '7Б', age_years: 13 } } });
    backend.seedCase('r2', { artifacts: { record_kind: 'registry_subject', situation_title: 'Старое имя', registry_profile: { full_name: '' } } });
    backend.seedCase('x1', { artifacts: {} });
    backend.seedCase('bad', {});
    backend.cases.get('bad').artifacts = 'not json';
  });

  it('lists situations only', async () => {
    const rows = await listSituationCases();
    expect(rows.map((r) => [r.case_id, r.situation_title, r.situation_kind])).toEqual([['s1', 'Конфликт', 'conflict_bullying']]);
  });

  it('lists every other case as a participant card', async () => {
    const cards = await listParticipantCards();
    expect(cards.map((c) => [c.case_id, c.kind, c.title])).toEqual([
      ['bad', 'lite', 'Дело bad'],
      ['x1', 'lite', 'Дело x1'],
      ['r2', 'registry', 'Старое имя'],
      ['r1', 'registry', 'Соколова Анна'],
    ]);
  });

  it('lists registry subjects titled by their card title', async () => {
    const rows = await listRegistrySubjects();
    expect(rows.map((r) => r.situation_title)).toEqual(['', 'Соколова Анна · 7Б · 13 лет']);
  });

  it('gives the list form the subjects, order, titles and list fields of the whole form', async () => {
    backend.seedCase('r3', { artifacts: { record_kind: 'registry_subject', situation_title: 'Без профиля' } });
    backend.seedCase('r4', { artifacts: { record_kind: 'registry_subject', registry_profile: { full_name: ' Ким ', age_years: '12', phone: '+7', email: 'k@x', notes: 'n' } } });
    const light = await listRegistrySubjects();
    const whole = await listRegistrySubjects({ withNotes: true });
    const listed = (s) => [s.case_id, s.situation_title, s.created_at, s.updated_at, s.profile.full_name, s.profile.age_years, s.profile.grade_class, s.profile.phone];
    expect(light.map(listed)).toEqual(whole.map(listed));
    expect(light.map((s) => s.case_id)).toEqual(['r4', 'r3', 'r2', 'r1']);
    expect(light[1].situation_title).toBe('Без профиля');
    expect(light[0].profile).toEqual({ ...emptyRegistryProfile(), full_name: 'Ким', age_years: 12, phone: '+7' });
    expect(whole[0].profile).toMatchObject({ email: 'k@x', notes: 'n' });
  });

  it('skips duplicates on import by name and phone', async () => {
    const existing = [
      { profile: { full_name: 'петров олег', phone: '+7 901' } },
      { profile: { full_name: 'Иванов Иван', phone: '' } },
      { profile: { full_name: 'Сидоров', phone: '1' } },
      { profile: { full_name: ' сидоров ', phone: ' 2 ' } },
    ];
    const result = await importRegistryProfiles({
      profiles: [
        { full_name: 'Петров Олег', phone: '+7 900' },
        { full_name: 'Иванов Иван', phone: '+7 555' },
        { full_name: ' ', phone: '' },
        // the second of two namesakes has this phone
        { full_name: 'Сидоров', phone: '2' },
        { full_name: 'Сидоров', phone: '3' },
      ],
      existing,
      commercial: false,
    });
    expect(result).toEqual({ created: 2, skipped: 2, updated: 0 });
  });
});

describe('participants and aliases', () => {
  it('reads a blank id as no participants without a command, and turns alias failures into none', async () => {
    expect(await listCaseParticipants('  ')).toEqual([]);
    expect(backend.calls).toHaveLength(0);
    backend.fail('db_list_case_aliases_local');
    expect(await listCaseAliases('s1')).toEqual([]);
  });

  it('gives a missing or zero role number the number 1', async () => {
    backend.seedCase('c', { aliases: [{ alias_id: 'a', role: 'student', role_no: 0, real_name: ' Аня ' }] });
    expect(await listCaseAliases('c')).toEqual([{ alias_id: 'a', role: 'student', role_no: 1, real_name: 'Аня' }]);
  });
});
