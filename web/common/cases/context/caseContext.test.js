import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { localDate } from '../../localDate.js';
import {
  appendDictated,
  buildCaseContext,
  buildParticipantLinks,
  caseAiContext,
  caseCoding,
  datedStem,
  isoDay,
  matchParticipantCard,
  outgoingCaseText,
} from './caseContext.js';
import { caseExpertiseSection, collectExpertResults, expertResultText, toExpertResult } from './expertResults.js';
import {
  buildSupervisionToken,
  encodeSupervisionRecord,
  parseSupervisionToken,
  TOKEN_UNREADABLE,
  TOKEN_WRONG_FORMAT,
} from '../../../cases/view/supervisionToken.js';
import { installFakeCaseBackend } from '../../../cases/testing/fakeCaseBackend.js';
import { AI_CHAT_GUARDED } from '../../ai/aiClient.js';
import { resetKnownPeople, setKnownPeople } from '../../privacy/guard.js';
import { postJson } from '../../remote.js';

// A conflict in a class: five participants with real-looking names, and
// their phones and e-mails scattered over every free text of the case.
const PEOPLE = ['Соколова Анна', 'Петров Олег', 'Иванов Кирилл', 'Смирнова Ольга', 'Кузнецов Дмитрий Сергеевич'];
const PHONES = ['+7 (916) 123-45-67', '8 903 765 43 21', '89261112233'];
const EMAILS = ['olga.smirnova@mail.ru', 'd.kuznetsov@school12.ru'];
const LEAKS = [...PEOPLE, ...PHONES, ...EMAILS, 'ул. Ленина 5а', '45 06 123456'];

const aliases = [
  { alias_id: 'a1', role: 'student', role_no: 1, real_name: 'Соколова Анна' },
  { alias_id: 'a2', role: 'student', role_no: 2, real_name: 'Петров Олег' },
  { alias_id: 'a3', role: 'student', role_no: 3, real_name: 'Иванов Кирилл' },
  { alias_id: 'p1', role: 'parent', role_no: 1, real_name: 'Смирнова Ольга' },
  { alias_id: 't1', role: 'teacher', role_no: 1, real_name: 'Кузнецов Дмитрий Сергеевич' },
];

function seedSituation(backend) {
  backend.seedCase('card-anna', {
    artifacts: {
      record_kind: 'registry_subject',
      registry_profile: { full_name: 'Соколова Анна', phone: '89261112233', email: 'anna@mail.ru', address: 'ул. Ленина 5а', birth_date: '2011-04-02' },
      expert: { fba: { text: 'Соколова Анна избегает уроков; мать (тел. 8 903 765 43 21) в курсе.' } },
      consultation_case_summary: { conclusions: 'Анна тревожится, Смирнова Ольга поддерживает.', dynamics: 'лучше', recommendations: '' },
    },
  });
  backend.seedCase('s1', {
    aliases,
    notes: 'Конфликт [Ученик №1] и [Ученик №2], паспорт 45 06 123456',
    passport: { y_level: 'Y2_Risk', x_stage: 'X2_Diag', topic_tags: ['bullying_victim'] },
    artifacts: {
      record_kind: 'situation',
      situation_title: 'Петров Олег против Иванов Кирилл',
      situation_kind: 'conflict_bullying',
      situation_notes_append: 'Кузнецов Дмитрий Сергеевич звонил Смирнова Ольга по +7 (916) 123-45-67, почта olga.smirnova@mail.ru',
      situation_synthesis: { text: 'Иванов Кирилл — зачинщик; адрес ул. Ленина 5а', saved_at: 'x' },
      participant_links: [{ alias_id: 'a1', role: 'student', role_no: 1, card_case_id: 'card-anna' }],
      external_links: [{ app: 'mirtavo', scope: 'class', snapshot: { topic_text: 'травля Петров Олег', notes_local: 'писать d.kuznetsov@school12.ru' } }],
      expert: { bip: { text: 'План для Петров Олег' } },
      expert_by_participant: { a3: { fba: { text: 'Иванов Кирилл: триггеры' } }, ghost: { mdr: { text: 'вне списка' } } },
      ruvo_lead: { name: 'Смирнова Ольга', contact: '89261112233' },
    },
  });
}

let backend;
beforeEach(() => {
  backend = installFakeCaseBackend();
  seedSituation(backend);
});
afterEach(() => {
  backend.uninstall();
  resetKnownPeople();
});

describe('case context', () => {
  it('names no participant and carries no phone, e-mail, address or document', async () => {
    const context = await buildCaseContext('s1', { commercial: false });
    for (const leak of LEAKS) expect(context).not.toContain(leak);
    expect(context).not.toMatch(/Анна|Олег|Кирилл|Ольга|Дмитрий/);
    expect(context).not.toContain('2011-04-02');
  });

  it('keeps the sections in order, with markers in place of names', async () => {
    const context = await buildCaseContext('s1', { commercial: false });
    expect(
      context.startsWith(
        'Кейс: [Ученик №2] против [Ученик №3]\nТип: Конфликт / буллинг\nДоп. контекст:\n[Учитель №1] звонил [Родитель №1] по [Телефон], почта [Email]',
      ),
    ).toBe(true);
    const order = [
      'Синтез по ситуации:',
      'Участники дела: [Родитель №1], [Ученик №1], [Ученик №2], [Ученик №3], [Учитель №1]',
      'Уровень Y: Y2_Risk',
      '--- ВНЕШНИЕ СИГНАЛЫ',
      '--- ЭКСПЕРТИЗЫ И СВОДКИ',
      '--- ЭКСПЕРТИЗА ПО ДЕЛУ ---',
    ];
    const at = order.map((s) => context.indexOf(s));
    expect(at.every((i) => i >= 0)).toBe(true);
    expect([...at].sort((x, y) => x - y)).toEqual(at);
    expect(context).toContain('### [Ученик №1]\nFBA:\n[Ученик №1] избегает уроков; мать (тел. [Телефон]) в курсе.');
    expect(context).toContain('### [Ученик №3] · fba\n[Ученик №3]: триггеры');
    expect(context).toContain('### ghost · mdr\nвне списка');
  });

  it('leaves out external signals for a commercial case and falls back to the digest when a read fails', async () => {
    expect(await buildCaseContext('s1', { commercial: true })).not.toContain('ВНЕШНИЕ СИГНАЛЫ');
    backend.fail('db_list_case_aliases_local');
    expect(await buildCaseContext('s1', { commercial: false })).toBe(
      'Конфликт [Ученик №1] и [Ученик №2], паспорт [Документ]\nУровень Y: Y2_Risk\nЭтап X: X2_Diag\nТемы: ["bullying_victim"]',
    );
  });

  it('reads nothing for a blank case id and cuts a long context at 12000 characters', async () => {
    expect(await buildCaseContext('  ')).toBe('');
    expect(await caseAiContext('')).toBe('');
    expect(backend.calls).toHaveLength(0);
    backend.seedCase('long', { artifacts: { situation_notes_append: 'x'.repeat(5000), expert: { a: { text: 'y'.repeat(20000) } } } });
    expect((await buildCaseContext('long')).length).toBe(12000);
  });

  it('names no website lead in the context of a case made from it (titled with its name)', async () => {
    backend.seedCase('from-lead', {
      artifacts: {
        record_kind: 'consultation_lite',
        situation_title: 'Ольга Смирнова',
        ruvo_lead: { lead_id: 'l1', name: 'Ольга Смирнова', contact: 'olga@example.ru' },
      },
    });
    const context = await buildCaseContext('from-lead', { commercial: true });
    expect(context).toContain('Кейс: [Заявитель]');
    expect(context).not.toMatch(/Ольга|Смирнов|olga@/);
  });

  // A participant's card text longer than its share of the context, cut
  // inside a name: the part of the name left must not go out.
  it.each([
    ['conclusions', (t) => ({ consultation_case_summary: { conclusions: t } }), 1200],
    ['dynamics', (t) => ({ consultation_case_summary: { dynamics: t } }), 800],
    ['expert result', (t) => ({ expert: { fba: { text: t } } }), 2500],
  ])("sends no part of a name that the cut of a participant card's %s falls in", async (_, field, limit) => {
    setKnownPeople(PEOPLE.map((name) => ({ names: [name] })));
    const sent = [];
    const fetchImpl = async (url, init) => {
      sent.push(init.body);
      return { status: 200, json: async () => ({ ok: true }) };
    };
    for (const name of PEOPLE) {
      const surname = name.split(' ')[0];
      const kept = surname.slice(0, -2);
      const filler = `${'Наблюдение на уроке. '.repeat(200).slice(0, limit - kept.length - 1)} `;
      backend.seedCase('card-anna', {
        artifacts: { record_kind: 'registry_subject', registry_profile: { full_name: 'Соколова Анна' }, ...field(filler + name) },
      });
      const context = await buildCaseContext('s1', { commercial: false });
      await postJson('https://api.test/ai', { context }, { fetchImpl, guard: AI_CHAT_GUARDED });
      expect(JSON.parse(sent.at(-1)).context, name).not.toContain(kept);
    }
  });

  it('pseudonymises typed text of a case before it leaves', async () => {
    expect(await outgoingCaseText('s1', 'Петров Олег, тел 89261112233')).toBe('[Ученик №2], тел [Телефон]');
    backend.fail('db_list_case_aliases_local');
    await expect(outgoingCaseText('s1', 'x')).rejects.toThrow();
  });
});

describe('participant cards', () => {
  const cards = [
    { case_id: '1', title: 'Анна Соколова' },
    { case_id: '2', title: 'анна  соколова' },
    { case_id: '3', title: 'Олег Петров' },
    { case_id: '4', title: 'Олег Петров-Водкин' },
  ];
  it.each([
    ['Анна Соколова', '1'],
    [' АННА соколова ', '1'],
    ['Олег', null],
    ['Водкин', '4'],
    ['А', null],
  ])('matches %j to card %s', (name, id) => {
    expect(matchParticipantCard(name, cards)?.case_id ?? null).toBe(id);
  });

  it('links the named participants to their cards', async () => {
    const links = await buildParticipantLinks([
      { alias_id: 'x', role: 'student', role_no: 1, real_name: 'Соколова Анна' },
      { aliasId: 'y', role: 'student', realName: 'Новенький' },
      { aliasId: 'z', role: 'parent', realName: ' ' },
    ]);
    expect(links).toEqual([
      { alias_id: 'x', role: 'student', role_no: 1, card_case_id: 'card-anna' },
      { alias_id: 'y', role: 'student', role_no: 2 },
    ]);
  });
});

describe('expert results and small helpers', () => {
  it('turns a reply into a result and back into text', () => {
    expect(toExpertResult({ raw_text: ' ', segments: { a: ' x ', b: '' }, reply: 'r' })).toMatchObject({ text: 'x', segments: { a: ' x ', b: '' } });
    expect(toExpertResult({ reply: ' r ' }).text).toBe('r');
    expect(expertResultText({ text: ' ', segments: { a: 'x', b: '' } })).toBe('a: x\nb: ');
    expect(expertResultText({ text: '' })).toBe('');
  });

  it('leaves empty results out of the expertise section', () => {
    const results = collectExpertResults({ expert: { fba: { text: ' ' }, bip: { text: '', segments: { s: 'v' } } } });
    expect(Object.keys(results)).toEqual(['bip']);
    expect(caseExpertiseSection(results, new Map())).toBe('--- ЭКСПЕРТИЗА ПО ДЕЛУ ---\n### bip\ns: v');
  });

  it('appends dictation and dates file stems', () => {
    expect(appendDictated('', '  a  ')).toBe('a');
    expect(appendDictated(' keep ', '   ')).toBe(' keep ');
    expect(appendDictated('one ', 'two')).toBe('one two');
    expect(datedStem('Otchet', new Date(2024, 2, 5, 10, 0).toISOString())).toBe('Otchet_2024-03-05');
    expect(isoDay('nonsense')).toBe(localDate(new Date()));
  });
});

describe('journal coding of a case', () => {
  // The code the workload journal names a case by and what its texts are
  // coded with: a situation by its first participant, a registry card (no
  // participant rows) by its person's marker, a case with neither by none.
  it.each([
    ['a situation case', 'one', {}, '[Ученик №2]', [['Петров Олег', '[Ученик №2]']]],
    [
      'a registry pupil of a school',
      'card-anna',
      { commercial: false },
      '[Ученик №1]',
      [
        ['Соколова Анна', '[Ученик №1]'],
        ['Анна', '[Ученик №1]'],
      ],
    ],
    ['a registry client of a centre', 'card-anna', { commercial: true }, '[Клиент №1]', [['Соколова Анна', '[Клиент №1]']]],
    ['a case with no person', 'nobody', {}, null, []],
  ])('%s', async (_, caseId, options, marker, names) => {
    backend.seedCase('one', { aliases: [aliases[1]], artifacts: { record_kind: 'situation', situation_title: 'Одно лицо' } });
    backend.seedCase('nobody', { artifacts: { record_kind: 'situation', situation_title: 'Без участников' } });
    const coding = await caseCoding(caseId, options);
    expect(coding.marker).toBe(marker);
    for (const [name, code] of names) expect(coding.names.get(name)).toBe(code);
  });

  it('rejects when the names cannot be read', async () => {
    backend.fail('db_get_case_artifacts');
    await expect(caseCoding('card-anna')).rejects.toThrow();
  });
});

describe('supervision token', () => {
  it('carries a pseudonymised title and context that decode back intact', async () => {
    const token = await buildSupervisionToken('s1', 'Петров Олег и Иванов Кирилл');
    expect(token).toMatch(/^[A-Za-z0-9+/]+=*$/);
    const record = parseSupervisionToken(`  ${token}\n`);
    expect(record).toMatchObject({ format: 'kovrel_case_supervision', version: 1, case_id: 's1', title: '[Ученик №2] и [Ученик №3]' });
    const decoded = new TextDecoder().decode(Uint8Array.from(atob(token), (c) => c.charCodeAt(0)));
    for (const leak of LEAKS) expect(decoded).not.toContain(leak);
    expect(record.context_text).not.toContain('ВНЕШНИЕ СИГНАЛЫ');
  });

  it('titles an untitled case "Анонимный случай"', async () => {
    expect(parseSupervisionToken(await buildSupervisionToken('s1', '')).title).toBe('Анонимный случай');
  });

  it.each([
    ['a cut token', (t) => t.slice(0, 17), TOKEN_UNREADABLE],
    ['not base64', () => '%%%', TOKEN_UNREADABLE],
    ['another record', () => encodeSupervisionRecord({ title: 'x' }), TOKEN_WRONG_FORMAT],
  ])('refuses %s', async (_, make, message) => {
    const token = await buildSupervisionToken('s1', 'T');
    expect(() => parseSupervisionToken(make(token))).toThrow(message);
  });
});
