import { afterEach, describe, expect, it } from 'vitest';
import { invoke } from '../invoke.js';
import { RemoteFailure, getJson, postJson, remoteFailureText } from '../remote.js';
import { applyPeopleChanges, guardStatus, markPeopleLoading, markPeopleReady, setKnownPeople } from './guard.js';
import { peopleOfCommand, startKnownPeople, stopKnownPeople } from './knownPeople.js';
import { profileRecordsBackend } from '../../../tests/support/profileRecordsBackend.mjs';
import { loadNameDictionary } from './nameDictionary.js';

// The guard reads names with the dictionary of names, loaded once here.
await loadNameDictionary();

// A profile's records as the back end answers them.
function profileBackend({ failOn = null } = {}) {
  const cases = {
    c1: {
      aliases: [{ alias_id: 'a1', role: 'student', role_no: 1, real_name: 'Тимофей Горбунов' }],
      artifacts: '{}',
    },
    c2: {
      aliases: [],
      artifacts: JSON.stringify({
        registry_profile: {
          full_name: 'Журавлёва Василиса',
          birth_date: '2012-05-17',
          phone: '+7 916 555-12-34',
          email: 'vasilisa.z@mail.ru',
          contact_person: 'Журавлёва Зинаида Петровна, мать',
        },
      }),
    },
  };
  const backend = profileRecordsBackend(cases, {
    terminal_get_config: () => ({ org_type: 'education' }),
    inbox_list_leads: () => [{ name: 'Ирина Соболева', contact: 'irina@example.org' }],
    db_insert_case: () => null,
  });
  return async (cmd, args) => {
    if (cmd === failOn) throw new Error('DB is locked');
    return backend(cmd, args);
  };
}

function recordingFetch() {
  const sent = [];
  const fetchImpl = async (url, init) => {
    sent.push({ url, body: init.body === undefined ? undefined : JSON.parse(init.body) });
    return { status: 200, json: async () => ({ ok: true }) };
  };
  return { sent, fetchImpl };
}

afterEach(() => {
  stopKnownPeople();
  delete globalThis.window;
});

describe('the outgoing guard', () => {
  it('masks known people in the guarded fields only, in any form, with their birth dates and contacts', async () => {
    await startKnownPeople(profileBackend());
    const { sent, fetchImpl } = recordingFetch();
    const body = {
      message: 'Василисе Журавлёвой трудно; мама Василисы звонила с 8 (916) 555-12-34, пишет на Vasilisa.Z@mail.ru. Родилась 17.05.2012.',
      context: { lines: ['Тимофею Горбунову нужна помощь', 'Ирина Соболева оставила заявку'] },
      organization_name: 'Школа Горбунова',
      case_id: 'Журавлёва-1',
    };
    await postJson('https://api.test/x', body, { fetchImpl, guard: ['message', 'context'] });
    const out = sent[0].body;
    expect(out.organization_name).toBe('Школа Горбунова');
    expect(out.case_id).toBe('Журавлёва-1');
    const guarded = JSON.stringify([out.message, out.context]);
    for (const leak of ['Василис', 'Журавл', 'Тимоф', 'Горбун', 'Ирин', 'Соболев', '555', 'mail.ru', '17.05.2012']) expect(guarded).not.toContain(leak);
    expect(out.message).toContain('[Ученик №1]');
    expect(out.message).toContain('[Дата рождения]');
    // Both are the first pupil of their case; in one request they are two people.
    expect(out.context.lines[0]).toBe('[Ученик №2] нужна помощь');
  });

  it('refuses a request that does not name its guarded fields, and sends a bodiless one as it is', async () => {
    const { sent, fetchImpl } = recordingFetch();
    await expect(postJson('https://api.test/x', { message: 'Вася' }, { fetchImpl })).rejects.toThrow(/guarded fields/);
    await getJson('https://api.test/y?q=1', { fetchImpl });
    expect(sent).toEqual([{ url: 'https://api.test/y?q=1', body: undefined }]);
  });

  it('fails closed while the names cannot be loaded, and says why', async () => {
    await startKnownPeople(profileBackend({ failOn: 'db_list_people_sources' }));
    expect(guardStatus().status).toBe('failed');
    const { sent, fetchImpl } = recordingFetch();
    const err = await postJson('https://api.test/x', { message: 'Текст' }, { fetchImpl, guard: ['message'] }).catch((e) => e);
    expect(err).toBeInstanceOf(RemoteFailure);
    expect(err.kind).toBe('privacy');
    expect(remoteFailureText(err)).toMatch(/^Запрос не отправлен: не удалось загрузить список людей профиля/);
    expect(remoteFailureText(err, (ru, en) => en)).toMatch(/^Nothing was sent/);
    expect(sent).toEqual([]);
    // A request whose fields are all fixed records goes out.
    await postJson('https://api.test/federation', { region: 'Казань' }, { fetchImpl, guard: [] });
    expect(sent).toHaveLength(1);
  });

  it('holds a request until the names are loaded', async () => {
    let release;
    const gate = new Promise((r) => (release = r));
    const backend = profileBackend();
    const loading = startKnownPeople(async (cmd, args) => {
      if (cmd === 'db_list_people_sources') await gate;
      return backend(cmd, args);
    });
    const { sent, fetchImpl } = recordingFetch();
    const request = postJson('https://api.test/x', { message: 'Горбунов опоздал' }, { fetchImpl, guard: ['message'] });
    await Promise.resolve();
    expect(sent).toEqual([]);
    release();
    await loading;
    await request;
    expect(sent[0].body.message).toBe('[Ученик №1] опоздал');
  });

  it('learns a name the moment a write stores it', async () => {
    const backend = profileBackend();
    globalThis.window = { webkit: { messageHandlers: { kovrel: { postMessage: ({ cmd, args }) => backend(cmd, args) } } } };
    await startKnownPeople();
    const known = guardStatus().people;
    await invoke('db_insert_case', { caseId: 'c3', aliases: [{ alias_id: 'x', role: 'parent', role_no: 2, real_name: 'Остап Шевчук' }] });
    expect(guardStatus().people).toBe(known + 1);
    // The same person written again (an artifacts save, a lead list read) is no new one.
    await invoke('db_insert_case', { caseId: 'c3', aliases: [{ alias_id: 'x', role: 'parent', role_no: 2, real_name: 'Остап Шевчук' }] });
    expect(guardStatus().people).toBe(known + 1);
    const { sent, fetchImpl } = recordingFetch();
    await postJson('https://api.test/x', { message: 'Шевчук Остап пришёл' }, { fetchImpl, guard: ['message'] });
    expect(sent[0].body.message).toBe('[Родитель №2] пришёл');
  });

  it('reads the people of each write that can carry a name', () => {
    const card = {
      contact_sed: {
        demographics: { birthDate: '2011-02-03', parents: 'Петрова Анна Сергеевна, мать, 89161234567' },
        actions: [{ executor: 'Кузнецов И. П.' }],
      },
    };
    const table = [
      ['db_insert_case', { aliases: [{ role: 'student', role_no: 1, real_name: 'Аня' }] }, [['Аня']]],
      ['db_update_case_artifacts', { payload: { case_artifacts_json: JSON.stringify({ registry_profile: { full_name: 'Олег Ким' } }) } }, [['Олег Ким']]],
      ['db_update_ipr', { payload: { artifacts_json: JSON.stringify(card) } }, [[], ['Петрова Анна Сергеевна'], ['Кузнецов И. П.']]],
      ['db_add_session_record', { contentJson: JSON.stringify({ pair: { coParticipant: 'супруг, Петров А. В.' } }) }, [['Петров А. В.']]],
      ['db_list_case_summaries', {}, []],
    ];
    for (const [cmd, args, names] of table) expect(peopleOfCommand(cmd, args, null).map((p) => p.names)).toEqual(names);
    const [child, parent] = peopleOfCommand('db_update_ipr', { payload: { artifacts_json: JSON.stringify(card) } }, null);
    expect(child.birthDates).toEqual(['2011-02-03']);
    expect(parent.phones).toEqual(['89161234567']);
    expect(peopleOfCommand('inbox_list_leads', {}, [{ name: 'Ира', contact: '+7 900 000-00-00' }])[0]).toMatchObject({
      names: ['Ира'],
      phones: ['+7 900 000-00-00'],
    });
  });
});

describe('what the guard leaves alone', () => {
  it('keeps ids, plain numbers and ordinary text as they are', async () => {
    await startKnownPeople(profileBackend());
    const { sent, fetchImpl } = recordingFetch();
    const kept = [
      'Контекст дела: d5559fef-7d90-40c9-8123-4567891f6550',
      'Контекст дела: 7c1e0f00-0000-4000-a000-000000000017',
      'Встреча 12.03.2024 в 14:30, кабинет 215, 45 минут.',
      'Вера в себя растёт: на уроках он отвечает чаще.',
    ];
    for (const message of kept) await postJson('https://api.test/x', { message }, { fetchImpl, guard: ['message'] });
    expect(sent.map((s) => s.body.message)).toEqual(kept);
  });
});

describe('people learned as changes', () => {
  const send = async (message) => {
    const { sent, fetchImpl } = recordingFetch();
    await postJson('https://api.test/x', { message }, { fetchImpl, guard: ['message'] });
    return sent[0].body.message;
  };

  it('adds, replaces and removes one person by key, with their phones, addresses and dates', async () => {
    markPeopleLoading(Promise.resolve());
    markPeopleReady();
    applyPeopleChanges([
      {
        key: 'r1',
        names: ['Кырдыков Остап'],
        marker: '[Ученик №1]',
        phones: ['+7 916 555-12-34'],
        emails: ['ostap@mail.ru'],
        birthDates: ['29.02.2012'],
        source: 'registry',
      },
      { key: 'r2', names: ['Зюзякова Ева'], marker: '[Ученик №2]', source: 'alias' },
    ]);
    expect(await send('Кырдыкову звонили на 8 916 555 12 34 и ostap@mail.ru, он 2012-02-29 г.р.; Зюзяковой плохо')).toBe(
      '[Ученик №1] звонили на [Телефон] и [Email], он [Дата рождения] г.р.; [Ученик №2] плохо',
    );
    applyPeopleChanges([{ key: 'r1', names: ['Кырдыков Остап'], marker: '[Ученик №1]', phones: ['+7 916 000-00-01'] }]);
    // The old number and date are no one's any more; a date beside "г. р." still is a birth date.
    expect(await send('555-12-34, 29.02.2012, 000-00-01')).toBe('555-12-34, 29.02.2012, [Телефон]');
    applyPeopleChanges([{ key: 'r2', removed: true }]);
    expect(guardStatus().people).toBe(1);
    expect(await send('Зюзяковой и Кырдыкову')).toBe('Зюзяковой и [Ученик №1]');
  });

  it('masks a known local seven-digit number and leaves any other seven-digit run', async () => {
    setKnownPeople([{ names: ['Кырдыков Остап'], phones: ['8 (843) 555-12-34'] }]);
    for (const [message, expected] of [
      ['звоните 555-12-34 или 5551234', 'звоните [Телефон] или [Телефон]'],
      ['код 1234567, дом. 555 12 35', 'код 1234567, дом. 555 12 35'],
      ['8 843 555 12 34', '[Телефон]'],
    ]) {
      expect(await send(message), message).toBe(expected);
    }
  });

  it('lets no lead steer masking: a lead is a name as its whole phrase and by its dictionary names only', async () => {
    setKnownPeople([]);
    applyPeopleChanges([
      { key: 'lead:1', names: ['У'], source: 'lead' },
      { key: 'lead:2', names: ['и в'], source: 'lead' },
      { key: 'lead:3', names: ['мир дружба'], source: 'lead' },
      { key: 'lead:4', names: ['Зюзякина Дарина'], source: 'lead' },
    ]);
    expect(await send('У Пети и в школе мир, а мир дружба не бывает.')).toBe('У [Имя №1] и в школе мир, а мир дружба не бывает.');
    expect(await send('Пришла Мир Дружба.')).toBe('Пришла [Имя №1].');
    // The dictionary's name of the lead alone; its other word only with it.
    expect(await send('Дарина пришла. Зюзякина Дарина пришла. Зюзякина ушла.')).toBe('[Имя №1] пришла. [Имя №1] пришла. Зюзякина ушла.');
  });

  it('numbers the people of one request across its fields', async () => {
    setKnownPeople([{ names: ['Кырдыков Остап'], marker: '[Ученик №1]' }]);
    const { sent, fetchImpl } = recordingFetch();
    await postJson('https://api.test/x', { context: 'Кейс: [Ученик №1], [Имя №1]', message: 'Остап и Петя' }, { fetchImpl, guard: ['context', 'message'] });
    expect(sent[0].body.message).toBe('[Ученик №2] и [Имя №2]');
  });
});
