import { afterEach, describe, expect, it } from 'vitest';
import { profileRecordsBackend } from '../../../tests/support/profileRecordsBackend.mjs';
import { perCaseProfilePeople } from '../../../tests/support/perCasePeople.mjs';
import { invoke } from '../invoke.js';
import { guardStatus, guardTextNow } from './guard.js';
import { PEOPLE_PAGE, readProfilePeople, startKnownPeople, stopKnownPeople } from './knownPeople.js';
import { loadNameDictionary } from './nameDictionary.js';

// The guard reads names with the dictionary of names, loaded once here.
await loadNameDictionary();

// 450 cases (three pages), each with its own mix of the parts a person is
// read from: participants, a registry profile with contacts, a lead the
// case came from, plan cards, pair visits; some cases have none of them.
// A surname of its own for each number: its digits as letters.
const surname = (stem, i) => `${stem}${[...String(i)].map((d) => 'абвгдежзик'[d]).join('')}`;

function fixtureCases() {
  const cases = {};
  for (let i = 0; i < 450; i += 1) {
    const id = `case-${String(i).padStart(4, '0')}`;
    const c = { aliases: [], artifacts: '{}', iprs: [], records: [] };
    if (i % 2 === 0) c.aliases.push({ alias_id: `${id}-a`, role: 'student', role_no: 1, real_name: `Анна ${surname('Петрова', i)}` });
    if (i % 5 === 0) c.aliases.push({ alias_id: `${id}-b`, role: 'parent', role_no: 2, real_name: `Олег ${surname('Белов', i)}` });
    if (i % 3 === 0) {
      c.artifacts = JSON.stringify({
        registry_profile: {
          full_name: `Иван ${surname('Иванов', i)}`,
          birth_date: '2012-05-17',
          phone: `+7 916 ${1000000 + i}`,
          email: `s${i}@example.org`,
          contact_person: `Иванова Мария ${surname('Лесная', i)}, мать`,
        },
      });
    } else if (i % 7 === 0) {
      c.artifacts = JSON.stringify({
        ruvo_lead: { name: `Лиза ${surname('Лидова', i)}`, contact: `lead${i}@example.org` },
        cards: [{ contact_sed: { actions: [{ executor: `${surname('Кузнецов', i)} И. П.` }] } }],
      });
    } else if (i % 11 === 0) {
      c.artifacts = 'not json';
    }
    if (i % 4 === 0)
      c.iprs.push(
        JSON.stringify({
          contact_sed: { demographics: { birthDate: '2011-02-03', phone: '8 916 123-45-67', parents: `${surname('Сидорова', i)} Анна, мать` } },
        }),
        '{}',
      );
    if (i % 6 === 0) c.records.push(JSON.stringify({ pair: { coParticipant: `супруг, ${surname('Петров', i)} А. В.` } }), '{}', '');
    cases[id] = c;
  }
  return cases;
}

const asSet = (people) => people.map((p) => JSON.stringify(p)).sort();

function withConfig(backend, orgType) {
  return async (cmd, args) => {
    if (cmd === 'terminal_get_config') return { org_type: orgType };
    if (cmd === 'inbox_list_leads') return [{ name: 'Ирина Соболева', contact: 'irina@example.org' }];
    return backend(cmd, args);
  };
}

afterEach(() => {
  stopKnownPeople();
  delete globalThis.window;
});

describe('the paged read of the profile people', () => {
  it('knows the same people as the per-case road, page by page', async () => {
    const backend = profileRecordsBackend(fixtureCases());
    for (const orgType of ['education', 'commercial']) {
      const asked = [];
      const call = withConfig(async (cmd, args) => {
        if (cmd === 'db_list_people_sources') asked.push(args);
        return backend(cmd, args);
      }, orgType);
      const paged = await readProfilePeople(call);
      const perCase = await perCaseProfilePeople(call, orgType === 'commercial');
      expect(paged.commercial).toBe(orgType === 'commercial');
      const leads = 1;
      expect(asSet(paged.people)).toEqual(
        asSet([...perCase, { names: ['Ирина Соболева'], phones: [], emails: ['irina@example.org'], marker: paged.people.at(-1).marker }]),
      );
      expect(paged.people.length).toBe(perCase.length + leads);
      // Every kind of part was read.
      const all = JSON.stringify(paged.people);
      for (const seen of [
        'Анна Петроваа',
        'Олег Белове',
        'Иван Ивановг',
        's3@example.org',
        'Иванова Мария Леснаяг',
        'Лиза Лидоваз',
        'Кузнецовз И. П.',
        'Сидоровад Анна',
        'Петровж А. В.',
      ])
        expect(all).toContain(`"${seen}"`);
      expect(asked).toEqual([{ limit: PEOPLE_PAGE }, { afterCaseId: 'case-0199', limit: PEOPLE_PAGE }, { afterCaseId: 'case-0399', limit: PEOPLE_PAGE }]);
    }
  });

  it('takes a profile without cases for one with nobody in its cases', async () => {
    const { people } = await readProfilePeople(withConfig(profileRecordsBackend({}), 'education'));
    expect(people.map((p) => p.names)).toEqual([['Ирина Соболева']]);
  });

  // Each fault leaves a case unread: the load fails, the guard refuses.
  it('fails the whole load on a page that could leave a case out', async () => {
    const cases = fixtureCases();
    const backend = profileRecordsBackend(cases);
    const second = (answer) => async (args) => (args.afterCaseId === undefined ? backend('db_list_people_sources', args) : answer(args));
    const page = (args) => backend('db_list_people_sources', args);
    const faults = [
      ['the second page fails', second(() => Promise.reject(new Error('DB is locked')))],
      ['the cursor is ignored (the first page again)', second((args) => page({ limit: args.limit }))],
      ['the cursor skips cases', second(async (args) => ({ ...(await page(args)), next_after_case_id: 'case-0420' }))],
      ['an empty page says more follow', second(async () => ({ cases: [], next_after_case_id: 'case-0300' }))],
      ['the cursor is missing', second(async (args) => ({ cases: (await page(args)).cases }))],
      ['no list of cases', second(async () => null)],
      ['a case without its id', second(async (args) => ({ ...(await page(args)), cases: [{ aliases: [], iprs: [], session_records: [] }] }))],
      [
        'a case without its lists',
        second(async (args) => ({ ...(await page(args)), cases: [{ case_id: 'case-0200', aliases: null, iprs: [], session_records: [] }] })),
      ],
    ];
    for (const [what, answer] of faults) {
      const call = withConfig(async (cmd, args) => (cmd === 'db_list_people_sources' ? answer(args) : backend(cmd, args)), 'education');
      await expect(readProfilePeople(call), what).rejects.toThrow();
      await startKnownPeople(call);
      expect(guardStatus().status, what).toBe('failed');
      expect(() => guardTextNow('Ученица0 Петрова пришла'), what).toThrow(/not loaded/);
    }
  });

  it('keeps a name written while the pages are read', async () => {
    const backend = profileRecordsBackend(fixtureCases(), { db_insert_case: () => null });
    let release;
    const gate = new Promise((r) => (release = r));
    const call = withConfig(async (cmd, args) => {
      if (cmd === 'db_list_people_sources' && args.afterCaseId === 'case-0199') await gate;
      return backend(cmd, args);
    }, 'education');
    globalThis.window = { webkit: { messageHandlers: { kovrel: { postMessage: ({ cmd, args }) => call(cmd, args) } } } };
    const loading = startKnownPeople();
    await new Promise((r) => setTimeout(r, 0));
    expect(guardStatus().status).toBe('loading');
    await invoke('db_insert_case', { caseId: 'new', aliases: [{ alias_id: 'x', role: 'parent', role_no: 3, real_name: 'Остап Шевчук' }] });
    release();
    await loading;
    expect(guardStatus().status).toBe('ready');
    expect(guardTextNow('Шевчук Остап и Петровадди')).toBe('[Родитель №3] и [Ученик №1]');
  });
});
