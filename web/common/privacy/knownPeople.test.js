import { afterEach, describe, expect, it } from 'vitest';
import { pageOf, peopleTable } from '../../../tests/support/peopleTable.mjs';
import { postJson } from '../remote.js';
import { guardStatus, guardTextNow } from './guard.js';
import { PEOPLE_PAGE, guardRow, pageColumns, startKnownPeople, stopKnownPeople } from './knownPeople.js';
import { loadNameDictionary } from './nameDictionary.js';

// The guard reads names with the dictionary of names, loaded once here.
await loadNameDictionary();

const surname = (stem, i) => `${stem}${[...String(i)].map((d) => 'абвгдежзик'[d]).join('')}`;

// A profile's list: participants, registry subjects with their contacts,
// leads, one row a person as the back end keeps them.
function profileTable(n = 30) {
  const table = peopleTable();
  for (let i = 0; i < n; i += 1) {
    const rows = { [`alias:a${i}/0`]: { names: [`Анна ${surname('Петрова', i)}`], role: 'student', role_no: 1 } };
    if (i % 3 === 0) {
      rows[`case:c${i}/0`] = {
        source: 'registry',
        names: [`Иван ${surname('Иванов', i)}`],
        phones: [`7916${1000000 + i}`],
        emails: [`s${i}@example.org`],
        birth_dates: ['2012-05-17'],
      };
      rows[`case:c${i}/1`] = { source: 'contact', names: [`Иванова Мария ${surname('Лесная', i)}`] };
    }
    table.write(rows);
  }
  table.write({ 'lead:l1/0': { source: 'lead', names: ['Ирина Соболева'], emails: ['irina@example.org'] } });
  return table;
}

function recordingFetch() {
  const sent = [];
  const fetchImpl = async (url, init) => {
    sent.push(JSON.parse(init.body));
    return { status: 200, json: async () => ({ ok: true }) };
  };
  return { sent, fetchImpl };
}

async function send(message, options = {}) {
  const { sent, fetchImpl } = recordingFetch();
  await postJson('https://api.test/x', { message }, { fetchImpl, guard: ['message'], ...options });
  return sent[0].message;
}

// The bridge with every call written down.
function counted(call) {
  const calls = [];
  const counting = async (cmd, args) => {
    calls.push([cmd, args]);
    return call(cmd, args);
  };
  return { calls, call: counting };
}

afterEach(() => stopKnownPeople());

describe('the list of people after unlock', () => {
  it('reads the whole list once the first screen has drawn, a few ranges of ids at once', async () => {
    const table = profileTable();
    const { calls, call } = counted(table.backend());
    let drawn;
    const after = new Promise((r) => (drawn = r));
    const loading = startKnownPeople(call, { after, pageSize: 7 });
    await new Promise((r) => setTimeout(r, 0));
    expect(calls).toEqual([]);
    expect(guardStatus().status).toBe('loading');
    drawn();
    await loading;
    expect(guardStatus()).toMatchObject({ status: 'ready', people: 30 + 2 * 10 + 1 });
    // Ranges of seven ids, one after the other, the whole list's 51 once.
    const ranges = calls.filter(([cmd]) => cmd === 'db_list_people_changes').map(([, args]) => [args.afterChange, args.afterId, args.throughId]);
    expect(ranges).toEqual([0, 7, 14, 21, 28, 35, 42, 49].map((from) => [0, from, from + 7]));
    expect(guardTextNow('Петроваг и Иван Ивановг, мать — Леснаяг, пишет s3@example.org')).toBe('[Ученик №1] и [Ученик №2], мать — [Имя №1], пишет [Email]');
  });

  // A range holds a page's worth of ids, so it comes in one page; should a
  // back end answer less, the range is read on by its change numbers. A
  // person rewritten after their range was read is read with the changes
  // after the first range's number, before the first guarded request.
  it('reads a range on past its page, and learns who was written meanwhile', async () => {
    const table = profileTable();
    let written = false;
    const call = table.backend({
      db_list_people_changes: (a) => {
        if (a.afterId === 21 && !written) {
          written = true;
          table.write({ 'alias:a0/0': { names: ['Остап Шевчук'], role: 'parent', role_no: 1 } });
        }
        return table.changes(a.afterId >= 14 ? { ...a, limit: 1 } : a);
      },
    });
    await startKnownPeople(call, { pageSize: 7 });
    expect(guardStatus()).toMatchObject({ status: 'ready', people: 30 + 2 * 10 + 1 });
    expect(await send('Петровав пришла с Леснаяи, звонил Остап Шевчук')).toBe('[Ученик №1] пришла с [Имя №1], звонил [Родитель №1]');
    expect(guardStatus().people).toBe(30 + 2 * 10 + 1);
  });

  // The back end reads on while the page loads what filing needs; a few
  // pages wait, and are filed with the configuration once it is read.
  it('reads a few ranges ahead while the configuration loads, and files them with it', async () => {
    const table = profileTable();
    let configRead;
    const config = new Promise((r) => (configRead = r));
    const { calls, call } = counted(table.backend({ terminal_get_config: () => config }));
    const loading = startKnownPeople(call, { pageSize: 5 });
    await new Promise((r) => setTimeout(r, 20));
    const pages = () => calls.filter(([cmd]) => cmd === 'db_list_people_changes').length;
    const ahead = pages();
    expect(ahead).toBeGreaterThan(1);
    expect(guardStatus()).toMatchObject({ status: 'loading', people: 0 });
    await new Promise((r) => setTimeout(r, 20));
    expect(pages()).toBe(ahead);
    configRead({ org_type: 'commercial' });
    await loading;
    expect(pages()).toBeGreaterThan(ahead);
    expect(guardStatus()).toMatchObject({ status: 'ready', people: 30 + 2 * 10 + 1 });
    expect(guardTextNow('Иван Ивановг пришёл')).toBe('[Клиент №1] пришёл');
  });

  // Pages answered while the configuration loads are filed one task each:
  // what waits meanwhile (a click, a screen's own answer) comes between them.
  it('files each page in a task of its own', async () => {
    const table = profileTable();
    let configRead;
    const config = new Promise((r) => (configRead = r));
    const loading = startKnownPeople(table.backend({ terminal_get_config: () => config }), { pageSize: 5 });
    await new Promise((r) => setTimeout(r, 20));
    configRead({});
    const between = await new Promise((resolve) => setTimeout(() => resolve(guardStatus().people), 0));
    await loading;
    expect(between).toBeLessThan(guardStatus().people);
  });

  it('gives each kind of row its marker, its source and its lists', () => {
    const row = (r, commercial) => guardRow(pageColumns(pageOf([r])), 0, commercial);
    const rows = [
      [[1, 'participant', 'A', '', '', '', 'parent', 2], false, '[Родитель №2]'],
      [[1, 'registry', 'A', '', '', ''], false, '[Ученик №1]'],
      [[1, 'registry', ['A', 'B'], '', '', ''], true, '[Клиент №1]'],
      [[1, 'lead', 'A', '', '', ''], false, undefined],
    ];
    for (const [r, commercial, marker] of rows) expect(row(r, commercial)).toMatchObject({ key: 1, marker, source: r[1] });
    expect(row([7])).toEqual({ key: 7, removed: true });
    // Names an earlier row of the page holds come as that row's index.
    const page = pageOf([
      [1, 'participant', 'A', '', '', '', 'parent', 2],
      [2, 'contact', 'A', '8 916 123-45-67'],
    ]);
    expect(page.names).toEqual(['A', 0]);
    expect(guardRow(pageColumns(page), 1)).toMatchObject({ key: 2, source: 'contact', marker: undefined, names: ['A'], phones: ['1234567'] });
    // Rows stored before the readers left relation and role words out.
    const names = (stored) => row([1, 'reception', stored, '', '', '']).names;
    expect(names(['Мама', 'Белова Ирина'])).toEqual(['Белова Ирина']);
    expect(names(['Опекун Эльмира Сафиуллина', 'Ребёнок', 'Сам'])).toEqual(['Эльмира Сафиуллина']);
    expect(names(['Мамаева Ольга', 'Дочь Сама'])).toEqual(['Мамаева Ольга']);
    expect(names('Мама')).toEqual([]);
    const kept = ['Белова Ирина', 'Ира'];
    expect(row([1, 'reception', kept, '', '', '']).names).toBe(kept);
    // A list is "" (none), its one text, or several.
    expect(row([1, 'x', '', '79161234567', ['a@b.ru', 'c@d.ru'], '2012-02-29'])).toEqual({
      key: 1,
      source: 'x',
      marker: undefined,
      names: [],
      phones: ['1234567'],
      emails: ['a@b.ru', 'c@d.ru'],
      birthDates: ['2012-02-29'],
      addresses: [],
    });
  });

  // The usual row (each list one text or none) is filed from its texts; any
  // other by the record made of it. Both must teach the guard the same.
  it('guards alike whether a row is filed from its texts or from its record', async () => {
    const table = peopleTable();
    table.write({
      a: { names: ['Анна Кырдыкова'], role: 'student', role_no: 1 },
      b: { names: ['Мама Зоя Кырдыкова'], role: 'parent', role_no: 2 },
      c: { source: 'registry', names: ['Остап Зюзяков'], phones: ['8 (916) 555-12-34'], emails: ['Ostap@Example.org'], birth_dates: ['2013-03-05'] },
      d: { source: 'plan', phones: ['79001112233'], birth_dates: ['29.02.2012'] },
      e: { source: 'lead', names: ['Ирина Соболева'], emails: ['irina@example.org'] },
      f: { source: 'title', names: ['Миннахметова'] },
      g: { source: 'contact', names: ['Опекун'] },
      h: { source: 'visit', names: ['Гена Крокодилов'] },
      // The same names as a row before it: the page gives that row's index.
      i: { source: 'contact', names: ['Анна Кырдыкова'], phones: ['8 917 000-11-22'] },
    });
    table.write({ h: null });
    const texts = [
      'Анна Кырдыкова и Анной Кырдыковой, мама Зоя',
      'Остапа Зюзякова, тел. 555-12-34, ostap@example.org, 05.03.2013',
      'Звонил 8 900 111-22-33, родилась 29.02.2012',
      'Ирина Соболева пишет с irina@example.org; Миннахметова, 4В',
      'Опекун пришёл с Геной Крокодиловым',
      'Анне Кырдыковой звонили на 000-11-22',
    ];
    const guarded = async (call) => {
      await startKnownPeople(call);
      const out = texts.map((t) => guardTextNow(t));
      stopKnownPeople();
      return out;
    };
    const asTexts = table.backend();
    // The same rows with every text given as a list of one.
    const asLists = table.backend({
      db_list_people_changes: (a) => {
        const page = table.changes(a);
        const listed = (column) => column.map((v) => (typeof v === 'string' && v !== '' ? [v] : v));
        const listedPairs = (pairs) => pairs.map((v, j) => (j % 2 === 1 ? listed([v])[0] : v));
        const contacts = ['phones', 'emails', 'birth_dates', 'addresses'].map((c) => [c, listedPairs(page[c])]);
        return { ...page, names: listed(page.names), ...Object.fromEntries(contacts) };
      },
    });
    const fromTexts = await guarded(asTexts);
    expect(fromTexts).toEqual(await guarded(asLists));
    expect(fromTexts[0]).not.toContain('Кырдыков');
    expect(fromTexts[1]).not.toMatch(/Зюзяк|555|ostap|2013/);
    expect(fromTexts[2]).not.toMatch(/111-22-33|2012/);
    expect(fromTexts[4]).toContain('Опекун');
    expect(fromTexts[5]).not.toMatch(/Кырдыков|000-11-22/);
  });

  // Each fault leaves the list unread: the guard refuses, nothing is sent.
  it('fails closed on every read that fails or could leave a person out', async () => {
    const table = profileTable(12);
    const good = table.changes;
    const second = (answer) => (args) => (args.afterId === 0 ? good(args) : answer(args));
    // A range says more follow; what follows is `answer`.
    const more = (answer) => second((a) => (a.afterChange === 0 ? { ...good(a), next_after_change: 9, more: true } : answer(a)));
    const faults = [
      ['the configuration cannot be read', { terminal_get_config: () => Promise.reject(new Error('config unreadable')) }],
      ['the first page fails', { db_list_people_changes: () => Promise.reject(new Error('DB is locked')) }],
      ['a later range fails', { db_list_people_changes: second(() => Promise.reject(new Error('DB is locked'))) }],
      ['the numbers go back', { db_list_people_changes: more(() => pageOf([], { next_after_change: 1, more: false, last_id: 21 })) }],
      ['an empty page says more follow', { db_list_people_changes: second(() => pageOf([], { next_after_change: 3, more: true, last_id: 21 })) }],
      ['the rest of a range fails', { db_list_people_changes: more(() => Promise.reject(new Error('DB is locked'))) }],
      ['no highest id', { db_list_people_changes: (a) => ({ ...good(a), last_id: undefined }) }],
      ['no list of rows', { db_list_people_changes: () => ({ next_after_change: 0, more: false, last_id: 0 }) }],
      ['no number', { db_list_people_changes: (a) => ({ ...good(a), next_after_change: null }) }],
      ['a row without its id', { db_list_people_changes: (a) => ({ ...good(a), ...pageOf([['x', 'lead', 'Вера', '', '', '']]) }) }],
      ['a row without its lists', { db_list_people_changes: (a) => ({ ...good(a), ...pageOf([[3, 'lead', 'Вера', '', '', [7]]]) }) }],
      ['a column shorter than the ids', { db_list_people_changes: (a) => ({ ...good(a), ...pageOf([[3, 'lead', 'Вера', '', '', '']]), names: [] }) }],
      ['no kinds', { db_list_people_changes: (a) => ({ ...good(a), ...pageOf([[3, 'lead', 'Вера', '', '', '']]), kinds: [] }) }],
      [
        'a kind short of its role number',
        { db_list_people_changes: (a) => ({ ...good(a), ...pageOf([[3, 'lead', 'Вера', '', '', '']]), kinds: [['lead', '']] }) },
      ],
      [
        'names of a later row',
        {
          db_list_people_changes: (a) => ({
            ...good(a),
            ...pageOf([
              [3, 'lead', 'Вера', '', '', ''],
              [4, 'lead', 'Вера', '', '', ''],
            ]),
            names: [1, 'Вера'],
          }),
        },
      ],
      [
        'a phone of a row past the page',
        { db_list_people_changes: (a) => ({ ...good(a), ...pageOf([[3, 'lead', 'Вера', '', '', '']]), phones: [1, '5551234'] }) },
      ],
      ['a phone without its row', { db_list_people_changes: (a) => ({ ...good(a), ...pageOf([[3, 'lead', 'Вера', '', '', '']]), phones: ['5551234'] }) }],
      ['no contact column', { db_list_people_changes: (a) => ({ ...good(a), ...pageOf([[3, 'lead', 'Вера', '', '', '']]), addresses: undefined }) }],
    ];
    for (const [what, answers] of faults) {
      await startKnownPeople(table.backend(answers), { pageSize: 5 });
      expect(guardStatus().status, what).toBe('failed');
      expect(() => guardTextNow('Анна пришла'), what).toThrow(/not loaded/);
      const { sent, fetchImpl } = recordingFetch();
      await expect(postJson('https://api.test/x', { message: 'Анна' }, { fetchImpl, guard: ['message'] }), what).rejects.toMatchObject({ kind: 'privacy' });
      expect(sent, what).toEqual([]);
    }
  });
});

describe('the changes before each guarded request', () => {
  it('knows a person the moment the write that stores them is done, and forgets one removed', async () => {
    const table = profileTable(3);
    const { calls, call } = counted(table.backend());
    await startKnownPeople(call);
    expect(await send('Шевчук Остап пришёл')).toBe('[Имя №1] пришёл');
    table.write({
      'alias:new/0': { names: ['Остап Шевчук'], role: 'parent', role_no: 3 },
      'case:x/0': { source: 'registry', names: [], phones: ['88435551234'] },
    });
    expect(await send('Шевчук Остап пришёл, тел. 555-12-34')).toBe('[Родитель №3] пришёл, тел. [Телефон]');
    // Removed: a stranger's name again.
    table.write({ 'alias:new/0': null });
    expect(await send('Шевчуку')).toBe('[Имя №1]');
    // Nothing changed: one small call before the request.
    calls.length = 0;
    expect(await send('Шевчуку')).toBe('[Имя №1]');
    expect(calls).toEqual([['db_list_people_changes', { afterChange: 6, limit: PEOPLE_PAGE }]]);
  });

  it('refuses the request whose changes cannot be read, and sends the next once they can', async () => {
    const table = profileTable(3);
    let broken = false;
    await startKnownPeople(table.backend({ db_list_people_changes: (a) => (broken ? Promise.reject(new Error('DB is locked')) : table.changes(a)) }));
    broken = true;
    await expect(send('Анна')).rejects.toMatchObject({
      kind: 'privacy',
      message: expect.stringMatching(/changes to the list of people could not be read \(DB is locked\)/),
    });
    broken = false;
    expect(await send('Петрова пришла')).toBe('[Ученик №1] пришла');
  });

  it('has a request asked while a read runs wait for a read of its own', async () => {
    const table = profileTable(3);
    let release = null;
    await startKnownPeople(
      table.backend({
        db_list_people_changes: async (a) => {
          const answer = table.changes(a);
          if (release === null && a.afterChange > 0) await new Promise((r) => (release = r));
          return answer;
        },
      }),
    );
    const first = send('Остап');
    await new Promise((r) => setTimeout(r, 0));
    // Written while the first request's read waits for its answer.
    table.write({ 'alias:o/0': { names: ['Остап Шевчук'], role: 'parent', role_no: 1 } });
    const second = send('Шевчук');
    release();
    expect(await first).toBe('[Имя №1]');
    expect(await second).toBe('[Родитель №1]');
  });

  it('holds requests while the list is read, and sends them with it', async () => {
    const table = profileTable(3);
    let drawn;
    const loading = startKnownPeople(table.backend(), { after: new Promise((r) => (drawn = r)) });
    const request = send('Петрова пришла');
    await new Promise((r) => setTimeout(r, 0));
    drawn();
    await loading;
    expect(await request).toBe('[Ученик №1] пришла');
  });

  it('lets no lead steer masking', async () => {
    const table = profileTable(0);
    table.write({
      'lead:1/0': { source: 'lead', names: ['У'] },
      'lead:2/0': { source: 'lead', names: ['мир дружба'] },
      'lead:3/0': { source: 'lead', names: ['Зюзякина Дарина'] },
    });
    await startKnownPeople(table.backend());
    expect(await send('У Пети и в школе мир, а мир дружба не бывает. Дарина пришла.')).toBe(
      'У [Имя №1] и в школе мир, а мир дружба не бывает. [Имя №2] пришла.',
    );
  });
});
