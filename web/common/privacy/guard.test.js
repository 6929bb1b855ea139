import { afterEach, describe, expect, it } from 'vitest';
import { RemoteFailure, getJson, postJson, remoteFailureText } from '../remote.js';
import {
  applyPeopleChanges,
  fileWordsWhenIdle,
  guardStatus,
  guardText,
  learnListedRow,
  markPeopleLoading,
  markPeopleReady,
  peopleChanged,
  setKnownPeople,
} from './guard.js';
import { groupHash } from './peopleIndex.js';
import { startKnownPeople, stopKnownPeople } from './knownPeople.js';
import { peopleTable } from '../../../tests/support/peopleTable.mjs';
import PERSON_LINES from '../../../tests/fixtures/person-lines.json';
import { loadNameDictionary } from './nameDictionary.js';
import { buildPersonMatcher, redactNames } from './names.js';

// The guard reads names with the dictionary of names, loaded once here.
await loadNameDictionary();

// A profile's list of people as the back end keeps it.
function profileBackend({ failOn = null } = {}) {
  const table = peopleTable();
  table.write({ 'alias:a1/0': { names: ['Тимофей Горбунов'], role: 'student', role_no: 1 } });
  table.write({
    'case:c2/0': {
      source: 'registry',
      names: ['Журавлёва Василиса'],
      birth_dates: ['2012-05-17'],
      phones: ['79165551234'],
      emails: ['vasilisa.z@mail.ru'],
    },
    'case:c2/1': { source: 'contact', names: ['Журавлёва Зинаида Петровна'] },
  });
  table.write({ 'lead:l1/0': { source: 'lead', names: ['Ирина Соболева'], emails: ['irina@example.org'] } });
  const backend = table.backend();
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

afterEach(() => stopKnownPeople());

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
    await startKnownPeople(profileBackend({ failOn: 'db_list_people_changes' }));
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
      if (cmd === 'db_list_people_changes') await gate;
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

  it("knows the people of the caller's own form for its request only", async () => {
    await startKnownPeople(profileBackend());
    const people = [{ names: ['Ахметзянова Гульшат'], phones: ['89170001122'] }];
    const { sent, fetchImpl } = recordingFetch();
    const message = 'Гульшат звонила, номер 000-11-22; Ахметзяновой нужна встреча';
    await postJson('https://api.test/x', { message }, { fetchImpl, guard: ['message'], people });
    await postJson('https://api.test/x', { message }, { fetchImpl, guard: ['message'] });
    expect(sent[0].body.message).toBe('[Имя №1] звонила, номер [Телефон]; [Имя №1] нужна встреча');
    // Not stored: the next request does not know her local number.
    expect(sent[1].body.message).toContain('000-11-22');
  });

  // A card's fields put into a context by JSON.stringify: a line break is
  // "\n" there, its letter right before the next line's first word.
  it.each(PERSON_LINES.lines.filter((l) => l.line !== '').map((l) => [l.line, l]))(
    'masks %j after a line break written as JSON as it does after a real one',
    async (_, { line, ...person }) => {
      const table = peopleTable();
      table.write({ 'case:c1/1': { source: 'contact', ...person } });
      await startKnownPeople(table.backend());
      const { sent, fetchImpl } = recordingFetch();
      const notes = `Итоги четверти.\n${line}`;
      await postJson('https://api.test/x', { context: JSON.stringify({ notes }), notes }, { fetchImpl, guard: ['context', 'notes'] });
      const out = sent[0].body;
      expect(out.context).toBe(JSON.stringify({ notes: out.notes }));
    },
  );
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

  it('keeps a person named by several rows until the last of them goes, and the contacts of each row until it goes', async () => {
    setKnownPeople([]);
    const ostap = { names: ['Кырдыков Остап'], marker: '[Ученик №1]' };
    applyPeopleChanges([
      { key: 1, ...ostap },
      { key: 2, ...ostap, phones: ['+7 916 555-12-34'] },
      { key: 'own', ...ostap, phones: ['555-12-34'] },
    ]);
    const text = 'Кырдыкову звонили на 555-12-34';
    expect(await send(text)).toBe('[Ученик №1] звонили на [Телефон]');
    applyPeopleChanges([{ key: 2, removed: true }]);
    expect(await send(text)).toBe('[Ученик №1] звонили на [Телефон]');
    applyPeopleChanges([{ key: 'own', removed: true }]);
    expect(await send(text)).toBe('[Ученик №1] звонили на 555-12-34');
    applyPeopleChanges([{ key: 1, removed: true }]);
    expect(guardStatus().people).toBe(0);
    expect(await send(text)).toBe(text);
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

  it('lets no lead steer masking: a lead is a name as its whole phrase, by its dictionary names and by its surname beside one', async () => {
    setKnownPeople([]);
    applyPeopleChanges([
      { key: 'lead:1', names: ['У'], source: 'lead' },
      { key: 'lead:2', names: ['и в'], source: 'lead' },
      { key: 'lead:3', names: ['мир дружба'], source: 'lead' },
      { key: 'lead:4', names: ['Зюзякина Дарина'], source: 'lead' },
    ]);
    expect(await send('У Пети и в школе мир, а мир дружба не бывает.')).toBe('У [Имя №1] и в школе мир, а мир дружба не бывает.');
    expect(await send('Пришла Мир Дружба.')).toBe('Пришла [Имя №1].');
    // The dictionary's name of the lead alone, and beside it the lead's
    // surname alone in any case; a lead's surname-shaped word with no first
    // name beside it counts only as its phrase (below).
    expect(await send('Дарина пришла. Зюзякина Дарина пришла. Зюзякина ушла, Зюзякиной звонили.')).toBe(
      '[Имя №1] пришла. [Имя №1] пришла. [Имя №1] ушла, [Имя №1] звонили.',
    );
  });

  it('takes a title or a label by its phrase, its dictionary names and its surname shapes only', async () => {
    setKnownPeople([]);
    applyPeopleChanges([
      { key: 'case:1/0', names: ['Миннахметова'], source: 'title' },
      { key: 'case:2/0', names: ['Тревожность'], source: 'title' },
      { key: 'record:3/0', names: ['Родитель', 'Мама'], source: 'reception' },
      { key: 'lead:4/0', names: ['Закирзянова'], source: 'lead' },
    ]);
    expect(await send('Миннахметову обижают. Тревожность растёт, Родитель пришёл. Закирзянова звонила.')).toBe(
      '[Имя №1] обижают. Тревожность растёт, Родитель пришёл. Закирзянова звонила.',
    );
  });

  it("forgets a title's phrase with its row, and a title of one word keeps none", async () => {
    setKnownPeople([]);
    applyPeopleChanges([
      { key: 'case:1/0', names: ['Мир Дружба'], source: 'title' },
      { key: 'case:2/0', names: ['Миннахметова'], source: 'title' },
    ]);
    expect(await send('Пришла Мир Дружба. Миннахметову обижают.')).toBe('Пришла [Имя №1]. [Имя №2] обижают.');
    applyPeopleChanges([{ key: 'case:1/0', removed: true }]);
    expect(await send('Пришла Мир Дружба. Миннахметову обижают.')).toBe('Пришла Мир Дружба. [Имя №1] обижают.');
    applyPeopleChanges([{ key: 'case:2/0', names: ['Мир Дружба'], source: 'title' }]);
    expect(await send('Пришла Мир Дружба. Миннахметову обижают.')).toBe('Пришла [Имя №1]. Миннахметову обижают.');
  });

  it('numbers the people of one request across its fields', async () => {
    setKnownPeople([{ names: ['Кырдыков Остап'], marker: '[Ученик №1]' }]);
    const { sent, fetchImpl } = recordingFetch();
    await postJson('https://api.test/x', { context: 'Кейс: [Ученик №1], [Имя №1]', message: 'Остап и Петя' }, { fetchImpl, guard: ['context', 'message'] });
    expect(sent[0].body.message).toBe('[Ученик №2] и [Имя №2]');
  });
});

describe('people entered when a text names them', () => {
  const send = (text) => guardText(text);
  // Profile people of every kind of name the matcher knows, and others who
  // share their words.
  const people = [
    { names: ['Любовь Гайнутдинова'], marker: '[Ученик №1]' },
    { names: ['Вера Пахомова'], marker: '[Ученик №2]' },
    { names: ['Лев Римский-Корсаков'], marker: '[Ученик №3]' },
    { names: ['Гөлназ Сабирова'], marker: '[Ученик №4]' },
    { names: ['Ayşe Yılmaz'], marker: '[Родитель №1]' },
    { names: ['Анна Соколова'], marker: '[Ученик №5]' },
    { names: ['Анна Журавлёва'], marker: '[Ученик №6]' },
    { names: ['Соколов Игорь Петрович'], marker: '[Родитель №2]' },
    { names: ['Шевченко Арсений'], marker: '[Ученик №7]', birthDates: ['2013-03-05'] },
    { names: ['Ли Ян'] },
    // Everyday forms of the table, a double surname, other spellings.
    { names: ['Таисия Бурмистрова'], marker: '[Ученик №8]' },
    { names: ['Агафья Лыкова', 'Всеволод Лыков'], marker: '[Ученик №9]' },
    { names: ['Берестова Ульяна'], marker: '[Ученик №10]' },
    { names: ['Сомова-Гаврилюк Станислава'], marker: '[Ученик №11]' },
    { names: ['Oksana Shevchuk'], marker: '[Родитель №3]' },
  ];
  const texts = [
    'Любаша опять плакала, Любочке не хватает Любви. Вера пришла рано.',
    'Льву Римскому-Корсакову трудно; Корсаковой звонили.',
    'Гөлназга и Сабировой помогли, Ayşe Yılmaz пришла.',
    'Анна опоздала. Анне Соколовой и соколовой анне, Журавлевой и Соколову Игорю Петровичу написали.',
    'Сеня Шевченко, 05.03.2013, и Сенька с Арсюшей; Ли и Ян, знает ли он.',
    'Растут вера в себя и любовь к чтению; Петров из 7Б толкнул Васю.',
    'Тасенька и Гаша, Севка с Сомовой; Уля-Улечка плачет.',
    "Ulyana Berestova's and Uliana's; Оксане Шевчук написали; ulyana2012@yandex.ru, https://vk.com/berestova_u; Somova-Gavrilyuk, Gavriliuk",
  ];

  it('masks every text as a matcher that knew them all from the start', async () => {
    setKnownPeople(people);
    const full = buildPersonMatcher(people);
    for (const text of texts) {
      const all = redactNames(full, text, { birthDateWords: true, addresses: true }).text;
      expect(await send(text), text).toBe(all);
    }
    // And again, with the people entered by the texts before.
    for (const text of [...texts].reverse()) expect(await send(text), text).toBe(redactNames(full, text, { birthDateWords: true, addresses: true }).text);
    expect(await send(texts.at(-2))).not.toMatch(/Тас|Гаш|Севк|Сомов|Ул/);
    expect(await send(texts.at(-1))).not.toMatch(/Ul|Шевчук|berestova|@|Somova|Gavr/);
  });

  // The words of people learned while the list is read are filed later, and
  // their home addresses parsed later: in idle turns, or all at once when a
  // text is guarded first.
  it('masks the same whenever the words and addresses were filed, and never a person gone before they were', async () => {
    const full = buildPersonMatcher(people);
    const expected = (text) => redactNames(full, text, { birthDateWords: true, addresses: true }).text;
    const homes = [
      { key: 'gone', removed: true },
      { key: 'home1', addresses: ['ул. Кленовая, д. 14, кв. 52'] },
      { key: 'home2', addresses: ['Сиреневая ул., 23-117'] },
      { key: 'home2', addresses: ['пр. Мира, д. 7'] },
    ];
    const homeText = 'Кленовая 14-52, Сиреневая 23-117, Мира 7, Луговая 3-9';
    for (const turnsBeforeText of [0, 1, Infinity]) {
      setKnownPeople([]);
      applyPeopleChanges([
        { key: 'gone', names: ['Остап Кырдыков'], marker: '[Ученик №9]', addresses: ['ул. Луговая, д. 3, кв. 9'] },
        ...people.map((p, i) => ({ ...p, key: `p${i}` })),
      ]);
      applyPeopleChanges(homes);
      const turns = [];
      fileWordsWhenIdle((turn) => turns.push(turn), 3);
      for (let i = 0; i < turnsBeforeText && turns.length > 0; i += 1) turns.shift()();
      expect(await send(homeText), `${turnsBeforeText} turns`).toBe('[Адрес], Сиреневая 23-117, [Адрес], Луговая 3-9');
      for (const text of texts) expect(await send(text), `${text}, ${turnsBeforeText} turns`).toBe(expected(text));
      while (turns.length > 0) turns.shift()();
      expect(await send('Кырдыкову плохо')).toBe('Кырдыкову плохо');
      for (const text of texts) expect(await send(text), `${text}, again`).toBe(expected(text));
      applyPeopleChanges([{ key: 'home1', removed: true }]);
      expect(await send(homeText)).toBe('Кленовая 14-52, Сиреневая 23-117, [Адрес], Луговая 3-9');
    }
  });

  // Words two people share stay filed for the one left; a word only the one
  // gone had is filed again when someone holds it once more.
  it('keeps the words filed that a person gone shared with someone left', async () => {
    setKnownPeople([]);
    applyPeopleChanges([
      { key: 'a', names: ['Анна Кырдыкова'], marker: '[Ученик №1]' },
      { key: 'b', names: ['Анна Зюзякова'], marker: '[Ученик №2]' },
    ]);
    fileWordsWhenIdle((turn) => turn());
    applyPeopleChanges([{ key: 'a', removed: true }]);
    expect(await send('Анечка пришла')).toBe('[Ученик №2] пришла');
    expect(await send('Анне Зюзяковой и Кырдыковой плохо')).toBe('[Ученик №2] и Кырдыковой плохо');
    applyPeopleChanges([{ key: 'c', names: ['Кырдыкова Ева'], marker: '[Ученик №3]' }]);
    fileWordsWhenIdle((turn) => turn());
    expect(await send('Кырдыковой плохо')).toBe('[Ученик №3] плохо');
  });

  // A name's words are filed apart at any space, comma or dot, however
  // the name was stored.
  it('files the words of names stored with other separators', async () => {
    for (const stored of ['Остап\u00a0Кырдыков', 'Кырдыков,\tОстап', 'О.\u2009Кырдыков', 'Кырдыков\u3000Остап', 'Остап\nКырдыков.']) {
      setKnownPeople([]);
      learnListedRow(1, 'participant', '[Ученик №1]', stored, '', '', '');
      peopleChanged();
      fileWordsWhenIdle((turn) => turn());
      expect(await send('Кырдыкову плохо'), JSON.stringify(stored)).toBe('[Ученик №1] плохо');
    }
  });

  // Groups are found by a 32-bit hash of their names: two people whose
  // names share it stay two people, and each is forgotten alone.
  it('keeps apart two people whose names hash alike', async () => {
    const marker = '[Ученик №1]';
    // Found by a search over such names (two million of them).
    const pair = ['Ева Зюзякова 9qv', 'Остап Кырдыков 176ia'];
    expect(groupHash(pair[0], marker)).toBe(groupHash(pair[1], marker));
    setKnownPeople([]);
    learnListedRow(1, 'participant', marker, pair[0], '', '', '');
    learnListedRow(2, 'participant', marker, pair[1], '', '', '');
    peopleChanged();
    expect(await send('Зюзяковой и Кырдыкову плохо')).toBe('[Ученик №1] и [Ученик №2] плохо');
    learnListedRow(1, 'participant', marker, '', '', '', '');
    peopleChanged();
    expect(await send('Зюзяковой и Кырдыкову плохо')).toBe('Зюзяковой и [Ученик №1] плохо');
  });

  it('forgets a person changed or removed before or after a text entered them', async () => {
    setKnownPeople([]);
    applyPeopleChanges([{ key: 'a', names: ['Остап Кырдыков'], marker: '[Ученик №1]' }]);
    expect(await send('Кырдыкову плохо')).toBe('[Ученик №1] плохо');
    applyPeopleChanges([{ key: 'a', names: ['Остап Зюзяков'], marker: '[Ученик №1]' }]);
    expect(await send('Кырдыкову и Зюзякову плохо')).toBe('Кырдыкову и [Ученик №1] плохо');
    applyPeopleChanges([
      { key: 'a', removed: true },
      { key: 'b', names: ['Ева Зюзякова'], marker: '[Ученик №2]' },
    ]);
    expect(await send('Зюзякову и Зюзяковой плохо')).toBe('[Ученик №2] и [Ученик №2] плохо');
  });
});
