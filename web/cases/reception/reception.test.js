import { describe, expect, it } from 'vitest';
import {
  formLocks,
  applyIntakeStructure,
  applyLead,
  applyReasonsSuggestion,
  intakeAiBody,
  intakeNotesText,
  leadToApply,
  openLeads,
  primaryRecord,
  readIntakeStructure,
  readSessionTags,
  receptionPeople,
  recordCardRows,
  recordedTimeText,
  shownRecords,
} from './receptionLogic.js';
import { emptyIntakeDraft } from './intakeDraft.js';
import { withLeadNames } from '../../common/cases/context/leadContext.js';

const rec = (n, content = {}, extra = {}) => ({
  record_id: `r${n}`,
  session_no: n,
  content_json: JSON.stringify(content),
  recorded_at: '1700000000',
  ...extra,
});

describe('reception records', () => {
  it('treats a case with only repeat records as having no primary card', () => {
    const records = [rec(1), rec(2)];
    expect(primaryRecord(records)).toBeNull();
    expect(shownRecords(records, true)).toEqual([]);
    expect(shownRecords(records, false)).toHaveLength(2);
    expect(primaryRecord([...records, rec(0)]).record_id).toBe('r0');
  });

  it('shows a recorded time that is not a number as it is stored', () => {
    expect(recordedTimeText('вчера', 'ru')).toBe('вчера');
    expect(recordedTimeText('1700000000', 'ru')).toMatch(/^\d{2}\.\d{2}\.2023, \d{2}:\d{2}$/);
  });

  it.each([
    ['collapsed repeat visit', rec(1, { requestSource: 'школа', riskNotes: 'сон', goals: 'встреча' }), { commercial: false }, ['Risks', 'Goals / Plan']],
    [
      'expanded commercial card',
      rec(0, { contactedBy: 'Клиент', concernSubjectGender: 'unknown', concernSubjectAge: '42', primaryDescription: 'тревога', goals: 'x' }),
      { expanded: true, commercial: true },
      ['Who contacted', 'Subject age', 'Referral description'],
    ],
    [
      'expanded free-text card',
      rec(0, { requestSource: 'мама', strengths: ' ', goals: 'план' }),
      { expanded: true, commercial: false },
      ['Context / Source', 'Goals / Plan'],
    ],
  ])('%s shows only its non-blank rows', (_, record, opts, labels) => {
    expect(recordCardRows(record, { ...opts, edition: 'intl' }).map((r) => r.label)).toEqual(labels);
  });
});

describe('lead choice of the card', () => {
  const leads = [
    { id: 'a', name: 'Анна', status: 'new', intake_json: '{}' },
    { id: 'b', name: 'Борис', status: 'closed' },
    { id: 'c', name: 'Вера', status: 'converted' },
  ];

  it('drops closed leads and keeps converted ones', () => {
    expect(openLeads(leads).map((l) => l.id)).toEqual(['a', 'c']);
  });

  it('applies the chosen lead, else the mark, else a lead rebuilt from a mark with an intake', () => {
    expect(leadToApply(leads, 'a', null).name).toBe('Анна');
    expect(leadToApply(leads, '', { lead_id: 'c' }).name).toBe('Вера');
    const rebuilt = leadToApply([], '', { lead_id: 'z', name: 'Зоя', contact: '+7', intake_json: '{"summary_bullets":["x"]}' });
    expect(rebuilt).toEqual({ id: 'z', name: 'Зоя', contact: '+7', intake_json: '{"summary_bullets":["x"]}' });
    expect(leadToApply([], '', { lead_id: 'z', intake_json: '' })).toBeNull();
  });

  it('merges the prefill over the draft and stamps the mark, keeping the contact out of the draft', () => {
    const draft = { ...emptyIntakeDraft(), riskNotes: 'своё', concernFor: 'ребёнок' };
    const { draft: next, mark } = applyLead(
      draft,
      { id: 'a', name: 'Анна', contact: 'anna@example.ru', intake_json: '{}' },
      true,
      new Date('2026-01-02T03:04:05Z'),
    );
    expect(next.contactedBy).toBe('[Заявитель: Анна]');
    expect(next.concernFor).toBe('');
    expect(next.riskNotes).toBe('своё');
    expect(JSON.stringify(next)).not.toContain('anna@example.ru');
    expect(mark).toEqual({ lead_id: 'a', name: 'Анна', contact: 'anna@example.ru', intake_json: '{}', applied_to_primary_at: '2026-01-02T03:04:05.000Z' });
  });
});

describe('AI structuring of the card', () => {
  const notes = { ...emptyIntakeDraft(), primaryDescription_notes: ' Пришла Анна Петрова, тел. +7 916 123-45-67 ', riskNotes_notes: 'плохо спит' };

  it('sends the two notes pseudonymised: the lead, the case participants, phones', () => {
    expect(intakeNotesText(notes)).toBe('Пришла Анна Петрова, тел. +7 916 123-45-67 \n\nплохо спит'.trim());
    const names = withLeadNames(new Map([['Петрова', '[Клиент №1]']]), { name: 'Анна', contact: '+7 916 123-45-67' });
    const body = intakeAiBody({
      message: intakeNotesText(notes),
      context: 'ctx',
      action: 'structure_session_tags',
      terminalUserId: 't',
      sessionId: 's',
      edition: 'ru',
      names,
    });
    expect(body.message).not.toMatch(/Анна|Петрова|916/);
    expect(body).toMatchObject({
      mode: 'consultant',
      action: 'structure_session_tags',
      tags_profile: 'themes_only',
      lang: 'ru',
      edition: 'ru',
      context: 'ctx',
    });
    expect(intakeAiBody({ message: '', action: 'structure_primary_intake' })).not.toHaveProperty('tags_profile');
  });

  it.each([
    [{ ok: true }, 'primary_intake_structure_failed'],
    [{ ok: false, error: 'quota' }, 'quota'],
    [null, 'primary_intake_structure_failed'],
  ])('refuses a structuring answer %j', (answer, reason) => {
    expect(() => readIntakeStructure(answer)).toThrow(reason);
  });

  it('fills the pressed block and the participant fields, keeps the other block, replaces the themes', () => {
    const draft = { ...notes, riskNotes: 'прежние риски', initiative: 'Сам клиент', problemThemes: { catalog: ['OLD'], custom: ['x'] } };
    const result = readIntakeStructure({
      ok: true,
      segments: { contactedBy: 'Мать', concernFor: '', primaryDescription: 'Тревога', riskNotes: 'Сон' },
      theme_ids: ['DEV_EMO', 'NOT_A_KEY'],
      custom_themes: ['Страх'],
    });
    const { draft: next, notice } = applyIntakeStructure(draft, result, 'primaryDescription', true);
    expect(next).toMatchObject({ contactedBy: 'Мать', concernFor: '', initiative: 'Сам клиент', primaryDescription: 'Тревога', riskNotes: 'прежние риски' });
    expect(next.problemThemes.catalog).toEqual(['DEV_EMO']);
    expect(next.problemThemes.custom).toEqual(['Страх']);
    expect(next.problemThemes.intake_theme_ids?.length).toBeGreaterThan(0);
    expect(notice).toBe('Поля карточки и причины обращения заполнены — проверьте и сохраните.');
  });

  it('leaves ticked themes alone when suggesting reasons', () => {
    expect(() => readSessionTags({ ok: true })).toThrow('session_tags_structure_failed');
    const result = readSessionTags({ ok: true, session_tags: { theme_ids: ['DEV_EMO'], custom_themes: [] } });
    const ticked = { ...notes, problemThemes: { catalog: [], custom: ['своя'] } };
    expect(applyReasonsSuggestion(ticked, result, true)).toEqual({
      draft: ticked,
      notice: 'ИИ предложил рекомендации, но ваши сохраненные галочки оставлены без изменений.',
    });
    const fresh = applyReasonsSuggestion(notes, result, true);
    expect(fresh.draft.problemThemes.catalog).toEqual(['DEV_EMO']);
    expect(fresh.notice).toBe('Причины обращения подставлены — проверьте галочки.');
  });
});

describe('what the form lets the user touch', () => {
  it.each([
    ['loading', { fields: true, controls: true }],
    ['saving', { fields: true, controls: true }],
    ['idle', { fields: false, controls: false }],
    ['saved', { fields: false, controls: false }],
    ['error', { fields: false, controls: false }],
  ])('%s', (kind, locks) => {
    expect(formLocks({ kind })).toEqual(locks);
  });
});

describe("the card's own people", () => {
  it("names the people of the person fields typed in the user's own words, not the preset choices", () => {
    const cases = [
      [{ contactedBy: 'Родитель / законный представитель', concernFor: 'Ребёнок / подросток', initiative: 'Сам клиент' }, []],
      [{ contactedBy: 'мама, Ахметзянова Гульшат, 8 917 000-11-22' }, [{ names: ['Ахметзянова Гульшат'], phones: ['89170001122'], emails: [] }]],
      [
        { contactedBy: '[Заявитель: Котова Эвелина]', concernFor: 'сын Тимур', initiative: 'направила Зайцева И. И.' },
        [
          { names: ['Котова Эвелина'], phones: [], emails: [] },
          { names: ['Тимур'], phones: [], emails: [] },
          { names: ['Зайцева И. И.'], phones: [], emails: [] },
        ],
      ],
      [{ primaryDescription_notes: 'Петров из 5 класса' }, []],
    ];
    for (const [draft, people] of cases) expect(receptionPeople({ ...emptyIntakeDraft(), ...draft }), JSON.stringify(draft)).toEqual(people);
  });
});
