import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  createCase,
  createRegistrySubject,
  IMPORT_BATCH_PEOPLE,
  importRegistryProfiles,
  listCaseAliases,
  listCaseParticipants,
  listParticipantCards,
  listPersonCards,
  listRegistrySubjects,
  listSituationCases,
} from './caseRecords.js';
import { emptyRegistryProfile } from './model/registry.js';
import { installFakeCaseBackend } from '../../cases/testing/fakeCaseBackend.js';

let backend;
beforeEach(() => {
  backend = installFakeCaseBackend();
});
afterEach(() => backend.uninstall());

describe('creating a case', () => {
  it('stores the case with its first artifacts in one command, reading nothing', async () => {
    const id = await createCase({ caseId: 'n1', aliases: [], artifacts: { record_kind: 'situation', situation_title: 'A' } });
    expect(id).toBe('n1');
    expect(backend.artifacts('n1')).toMatchObject({ record_kind: 'situation', situation_title: 'A' });
    expect(backend.calls.map((c) => c.cmd)).toEqual(['db_insert_case']);
  });

  it.each([
    ['the insert fails', () => backend.fail('db_insert_case'), { record_kind: 'situation' }],
    [
      'building the artifacts fails',
      () => {},
      async () => {
        throw new Error('card list unreadable');
      },
    ],
  ])('leaves no case when %s, so a retry leaves one case', async (_, breakIt, artifacts) => {
    breakIt();
    await expect(createCase({ caseId: 'n1', artifacts })).rejects.toThrow();
    expect(backend.cases.has('n1')).toBe(false);
    backend.heal('db_insert_case');
    await createCase({ caseId: 'n2', artifacts: { record_kind: 'situation' } });
    expect([...backend.cases.keys()]).toEqual(['n2']);
  });

  it("passes the insert's error on and sends nothing after it", async () => {
    backend.fail('db_insert_case');
    await expect(createCase({ caseId: 'n1', artifacts: {} })).rejects.toThrow('db_insert_case failed');
    expect(backend.calls.map((c) => c.cmd)).toEqual(['db_insert_case']);
  });

  it('refuses a registry subject without a name before any command', async () => {
    await expect(createRegistrySubject({ full_name: '  ' }, false)).rejects.toThrow('Укажите ФИО — без этого запись не попадёт в реестр.');
    expect(backend.calls).toHaveLength(0);
  });
});

describe('case lists', () => {
  beforeEach(() => {
    backend.seedCase('s1', { artifacts: { record_kind: 'situation', situation_title: 'Конфликт', situation_kind: 'conflict_bullying' } });
    backend.seedCase('r1', {
      artifacts: { record_kind: 'registry_subject', registry_profile: { full_name: 'Соколова Анна', grade_class: '7Б', age_years: 13 } },
    });
    backend.seedCase('r2', { artifacts: { record_kind: 'registry_subject', situation_title: 'Старое имя', registry_profile: { full_name: '' } } });
    backend.seedCase('x1', { artifacts: {} });
    backend.seedCase('bad', {});
    backend.cases.get('bad').artifacts = 'not json';
  });

  it('lists situations only', async () => {
    const rows = await listSituationCases();
    expect(rows.map((r) => [r.case_id, r.situation_title, r.situation_kind])).toEqual([['s1', 'Конфликт', 'conflict_bullying']]);
  });

  it('gives the narrow person cards the same ids, kinds and titles in one command', async () => {
    const whole = await listParticipantCards();
    backend.calls.length = 0;
    const narrow = await listPersonCards();
    expect(narrow).toEqual(whole.map(({ case_id, kind, title }) => ({ case_id, kind, title })));
    expect(backend.calls.map((c) => c.cmd)).toEqual(['db_list_person_cards']);
  });

  it('lists every other case as a participant card, in two commands', async () => {
    backend.calls.length = 0;
    const cards = await listParticipantCards();
    expect(backend.calls.map((c) => c.cmd).sort()).toEqual(['db_list_case_summaries', 'db_list_registry_subjects']);
    expect(cards.find((c) => c.case_id === 'r1').profile).toMatchObject({ full_name: 'Соколова Анна', grade_class: '7Б', age_years: 13 });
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
    backend.seedCase('r4', {
      artifacts: { record_kind: 'registry_subject', registry_profile: { full_name: ' Ким ', age_years: '12', phone: '+7', email: 'k@x', notes: 'n' } },
    });
    const light = await listRegistrySubjects();
    const whole = await listRegistrySubjects({ withNotes: true });
    const listed = (s) => [
      s.case_id,
      s.situation_title,
      s.created_at,
      s.updated_at,
      s.profile.full_name,
      s.profile.age_years,
      s.profile.grade_class,
      s.profile.phone,
    ];
    expect(light.map(listed)).toEqual(whole.map(listed));
    expect(light.map((s) => s.case_id)).toEqual(['r4', 'r3', 'r2', 'r1']);
    expect(light[1].situation_title).toBe('Без профиля');
    expect(light[0].profile).toEqual({ ...emptyRegistryProfile(), full_name: 'Ким', age_years: 12, phone: '+7' });
    expect(whole[0].profile).toMatchObject({ email: 'k@x', notes: 'n' });
  });

  // A name alone is no duplicate: two different phones make two people;
  // otherwise the birth date decides, or, where either has none, the class.
  it.each([
    ['the same name and birth date', { birth_date: '2011-05-04', grade_class: '9А' }, { birth_date: '2011-05-04', grade_class: '10Б' }, 'birth_date'],
    ['the same date written the spreadsheet way', { birth_date: '2011-05-04' }, { birth_date: '4.5.2011' }, 'birth_date'],
    [
      'the same name, another birth date, the same class',
      { birth_date: '2011-05-04', grade_class: '9А' },
      { birth_date: '2018-01-09', grade_class: '9А' },
      null,
    ],
    ['a pupil of 2Г without a date beside a namesake of 9А', { birth_date: '2011-05-04', grade_class: '9А' }, { grade_class: '2Г' }, null],
    ['no date on one side, the same class', { birth_date: '2011-05-04', grade_class: '9 а' }, { grade_class: '9А' }, 'grade_class'],
    ['neither date nor class on either side', {}, { phone: '+7 1' }, 'nothing_else'],
    ['a client of the same name with another phone', { phone: '+7 900 111-22-33' }, { phone: '+7 900 999-88-77' }, null],
    [
      'the same birth date but another phone',
      { birth_date: '2011-05-04', phone: '+7 900 111-22-33' },
      { birth_date: '04.05.2011', phone: '8 900 999 88 77' },
      null,
    ],
    ['the same phone written another way', { grade_class: '9А', phone: '+7 (900) 111-22-33' }, { grade_class: '9А', phone: '8 900 1112233' }, 'grade_class'],
    ['another name', { full_name: 'Кузнецов Денис' }, {}, null],
  ])('%s', async (_, stored, imported, reason) => {
    backend.seedCase('e1', {
      artifacts: { record_kind: 'registry_subject', registry_profile: { ...emptyRegistryProfile(), full_name: 'кузнецов  дмитрий', ...stored } },
    });
    const profile = { ...emptyRegistryProfile(), full_name: ' Кузнецов Дмитрий ', ...imported };
    const result = await importRegistryProfiles({ profiles: [profile], lines: [7], commercial: false });
    expect(result.skippedRows).toEqual(reason ? [{ line: 7, full_name: 'Кузнецов Дмитрий', reason }] : []);
    expect([result.created, result.skipped]).toEqual(reason ? [0, 1] : [1, 0]);
  });

  it('compares with the whole stored profiles (the list has no birth dates), read once more only when a name is shared', async () => {
    backend.seedCase('r1', {
      artifacts: { record_kind: 'registry_subject', registry_profile: { full_name: 'Кузнецов Дмитрий', birth_date: '2011-05-04', grade_class: '9А' } },
    });
    const people = [
      { full_name: 'Кузнецов Дмитрий', birth_date: '2019-02-01', grade_class: '2Г' },
      { full_name: 'Кузнецов Дмитрий', birth_date: '04.05.2011' },
    ];
    const result = await importRegistryProfiles({ profiles: people, lines: [2, 3], commercial: false });
    expect(result).toMatchObject({ created: 1, skipped: 1, skippedRows: [{ line: 3, reason: 'birth_date' }] });
    expect(backend.calls.map((c) => [c.cmd, c.args.withNotes ?? c.args.subjects?.length])).toEqual([
      ['db_list_registry_subjects', undefined],
      ['db_list_registry_subjects', true],
      ['db_insert_registry_subjects', 1],
    ]);
    backend.calls.length = 0;
    await importRegistryProfiles({ profiles: [{ full_name: 'Другой' }], commercial: false });
    expect(backend.calls.map((c) => [c.cmd, c.args.withNotes ?? c.args.subjects?.length])).toEqual([
      ['db_list_registry_subjects', undefined],
      ['db_insert_registry_subjects', 1],
    ]);
  });

  // The page's list may be stale (a reload that failed after a stopped
  // run): what was stored decides, so a retry stores each person once.
  it('skips on a retry the people a stopped run stored, whatever list the page holds', async () => {
    const pageList = await listRegistrySubjects();
    let sent = 0;
    backend.handle('db_insert_registry_subjects', ({ subjects }) => {
      sent += 1;
      if (sent === 2) return { created: 0, error: 'sqlite insert cases failed: disk I/O error' };
      for (const { case_id: caseId, case_artifacts_json: caseArtifactsJson } of subjects) {
        backend.seedCase(caseId, { artifacts: JSON.parse(caseArtifactsJson) });
      }
      return { created: subjects.length, error: null };
    });
    const people = Array.from({ length: B + 40 }, (_, i) => ({ ...emptyRegistryProfile(), full_name: `Ученик ${i}`, grade_class: '5А' }));
    const first = await importRegistryProfiles({ profiles: people, existing: pageList, commercial: false });
    expect(first).toMatchObject({ created: B, error: 'sqlite insert cases failed: disk I/O error' });
    const retry = await importRegistryProfiles({ profiles: people, existing: pageList, commercial: false });
    expect(retry).toMatchObject({ created: 40, skipped: B, error: null });
    const names = (await listRegistrySubjects()).map((s) => s.profile.full_name).filter((n) => n.startsWith('Ученик'));
    expect([names.length, new Set(names).size]).toEqual([B + 40, B + 40]);
  });

  it('stores nothing when the registry to compare with cannot be read', async () => {
    backend.fail('db_list_registry_subjects');
    await expect(importRegistryProfiles({ profiles: [{ full_name: 'Ким' }], commercial: false })).rejects.toThrow('db_list_registry_subjects failed');
    expect(backend.calls.map((c) => c.cmd)).not.toContain('db_insert_registry_subjects');
  });

  const B = IMPORT_BATCH_PEOPLE;
  it('stores the people in file order in full batches', async () => {
    const people = Array.from({ length: 2 * B + 201 }, (_, i) => ({ ...emptyRegistryProfile(), full_name: `Ученик ${i}` }));
    const result = await importRegistryProfiles({ profiles: people, commercial: true });
    expect(result).toMatchObject({ created: 2 * B + 201, skipped: 0 });
    const batches = backend.calls.filter((c) => c.cmd === 'db_insert_registry_subjects').map((c) => c.args.subjects);
    expect(batches.map((b) => b.length)).toEqual([B, B, 201]);
    const names = batches.flat().map((s) => JSON.parse(s.case_artifacts_json).registry_profile.full_name);
    expect(names).toEqual(people.map((p) => p.full_name));
    // Each batch's ids are one run, so its rows follow one another in the id indexes.
    const heads = batches.map((b) => [...new Set(b.map((s) => s.case_id.slice(0, 24)))]);
    expect(heads.map((h) => h.length)).toEqual([1, 1, 1]);
    expect(new Set(heads.flat()).size).toBe(3);
    expect(new Set(batches.flat().map((s) => s.case_id)).size).toBe(2 * B + 201);
    expect(JSON.parse(batches[0][0].case_artifacts_json)).toMatchObject({
      record_kind: 'registry_subject',
      situation_title: 'Ученик 0',
      situation_kind: 'individual_therapy',
    });
  });

  it('keeps each batch message under a megabyte, however long the notes', async () => {
    const notes = 'заметка '.repeat(200);
    const people = Array.from({ length: B }, (_, i) => ({ ...emptyRegistryProfile(), full_name: `Ученик ${i}`, notes }));
    expect(await importRegistryProfiles({ profiles: people, commercial: false })).toMatchObject({ created: B, error: null });
    const sizes = backend.calls.filter((c) => c.cmd === 'db_insert_registry_subjects').map((c) => new TextEncoder().encode(JSON.stringify(c.args)).length);
    expect(sizes.length).toBeGreaterThan(1);
    for (const size of sizes) expect(size).toBeLessThan(1_000_000);
  });

  // The people stored before the failure are counted, whether the back end
  // stopped a batch or the command failed as a whole.
  it.each([
    [
      'a batch the back end stopped',
      2,
      () => ({ created: 17, error: 'sqlite insert cases failed: disk I/O error' }),
      B + 17,
      'sqlite insert cases failed: disk I/O error',
    ],
    [
      'a command that failed',
      3,
      () => {
        throw new Error('DB is locked');
      },
      2 * B,
      'DB is locked',
    ],
  ])('ends at %s, saying how many were stored before it and sending no further batch', async (_, failing, answer, created, error) => {
    const sent = [];
    backend.handle('db_insert_registry_subjects', ({ subjects }) => {
      sent.push(subjects.length);
      return sent.length === failing ? answer() : { created: subjects.length, error: null };
    });
    const people = Array.from({ length: 3 * B + 100 }, (_, i) => ({ full_name: `Ученик ${i}` }));
    const result = await importRegistryProfiles({ profiles: people, commercial: false });
    expect(result).toMatchObject({ created, skipped: 0, error });
    expect(sent).toEqual([B, B, B, 100].slice(0, failing));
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
