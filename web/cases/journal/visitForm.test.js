import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { firstParticipantMarker } from '../../common/cases/model/roles.js';
import { problemKeyLabel } from '../../common/cases/taxonomy/catalogues.js';
import { emptySessionTags } from '../../common/cases/taxonomy/sessionTags.js';
import { parseSessionNote } from '../../common/cases/consultation/sessionNote.js';
import {
  SAVE_ERRORS,
  aiResultChange,
  durationText,
  initialVisitState,
  matchLead,
  openedVisitState,
  saveVisit,
  sumVisitMinutes,
  visitCheck,
  visitRecord,
  wholeMinutes,
} from './visitForm.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

// 10:00 on 1 March on the computer's own clock.
const NOW = new Date(2026, 2, 1, 10, 0);
const withDraft = (patch, rest = {}) => {
  const s = initialVisitState(NOW);
  return { ...s, ...rest, draft: { ...s.draft, ...patch } };
};

// The commands as the form calls them, recording what was asked.
function backend({ failWork = null, failLog = null } = {}) {
  const calls = [];
  return {
    calls,
    deps: {
      newId: () => 'visit-1',
      now: () => NOW,
      log: () => {},
      addWorkLogEntry: async (a) => {
        calls.push(['add', a]);
        if (failLog) throw new Error(failLog);
      },
      updateWorkLogEntry: async (id, p) => calls.push(['update', id, p]),
      addWorkEntry: async (e) => {
        calls.push(['work', e]);
        if (failWork) throw new Error(failWork);
      },
    },
  };
}

describe('visit checks', () => {
  it.each([
    ['save', {}, '45', SAVE_ERRORS.content],
    ['draft', {}, '45', SAVE_ERRORS.draftContent],
    ['save', {}, '0', SAVE_ERRORS.content],
    ['draft', {}, '0', SAVE_ERRORS.draftMinutes],
    ['save', { observations: 'x' }, '', SAVE_ERRORS.minutes],
    ['save', { observations: 'x' }, '4.5', null],
    ['draft', { plan_notes: 'только заметка' }, '47', null],
    ['save', { observations: '   ' }, '45', SAVE_ERRORS.content],
  ])('%s with %j and minutes %j answers %j', (kind, patch, minutes, error) => {
    expect(visitCheck(kind, withDraft(patch, { minutes }))).toBe(error);
  });

  it.each([
    ['45', 45],
    ['4.5', 4],
    ['', 0],
    ['abc', 0],
    ['-5', 0],
  ])('minutes %j read as %d', (t, n) => expect(wholeMinutes(t)).toBe(n));
});

describe('saving a visit', () => {
  it('writes the visit and the workload entry on a first save at a school, and only the visit later', async () => {
    const { calls, deps } = backend();
    const state = withDraft({ observations: 'Жалобы на сон', riskLevel: 'high' });
    const first = await saveVisit('save', state, { caseId: 'c1', commercial: false }, deps);
    expect(first).toEqual({ ok: true, entryId: 'visit-1', message: 'Карточка сессии сохранена. (Автоматически зафиксировано 45 мин нагрузки)' });
    expect(calls.map((c) => c[0])).toEqual(['add', 'work']);
    expect(calls[0][1]).toMatchObject({ entryId: 'visit-1', caseId: 'c1', actionKind: 'consultation', minutes: 45 });
    expect(calls[0][1].note).toContain('"riskLevel":"high"');
    expect(calls[1][1]).toEqual({ caseId: 'c1', minutes: 45, workDate: '2026-03-01', title: 'Консультация (Авто)', notes: '', anonymousCode: null });
    const again = await saveVisit('save', { ...state, savedEntryId: 'visit-1' }, { caseId: 'c1', commercial: false }, deps);
    expect(again.message).toBe('Карточка обновлена.');
    expect(calls.map((c) => c[0])).toEqual(['add', 'work', 'update']);
  });

  it('codes the workload entry by the case marker, with the themes as its reason and the result as its notes', async () => {
    const { calls, deps } = backend();
    const coded = [];
    deps.caseCoding = async (caseId) => {
      coded.push(caseId);
      return {
        marker: '[Ученик №1]',
        names: new Map([
          ['Анна Соколова', '[Ученик №1]'],
          ['Анна', '[Ученик №1]'],
        ]),
      };
    };
    const sessionTags = { ...emptySessionTags(), themes: { catalog: ['EDU_LRN'], custom: ['Анна Соколова: сон'] } };
    const state = withDraft({ observations: 'Жалобы на сон', assessmentResponse: 'Анна Соколова спокойнее, тел. +7 900 111-22-33' }, { sessionTags });
    const names = new Map([['Ольга Петровна', '[Контакт]']]);
    await saveVisit('save', { ...state, draft: { ...state.draft, plan: 'Ольга Петровна позвонит' } }, { caseId: 'c1', commercial: false, names }, deps);
    const work = calls.find((c) => c[0] === 'work')[1];
    expect(coded).toEqual(['c1']);
    expect(work.anonymousCode).toBe('[Ученик №1]');
    expect(work.title).toBe(`Консультация (Авто): ${problemKeyLabel('EDU_LRN')}; [Ученик №1]: сон`);
    expect(work.notes).toMatch(/^\[Ученик №1\] спокойнее, тел\. \[Телефон\]$/);
    expect(JSON.stringify(work)).not.toMatch(/Анна|111-22-33/);
    // Later saves rewrite the visit only; the workload entry stays as written.
    await saveVisit(
      'save',
      { ...state, savedEntryId: 'visit-1', draft: { ...state.draft, assessmentResponse: 'Другое' } },
      { caseId: 'c1', commercial: false },
      deps,
    );
    expect(calls.map((c) => c[0])).toEqual(['add', 'work', 'update']);
  });

  it('writes no uncoded workload entry when the case names cannot be read', async () => {
    const { calls, deps } = backend();
    deps.caseCoding = async () => {
      throw new Error('DB is locked');
    };
    const r = await saveVisit('save', withDraft({ assessmentResponse: 'Итог' }), { caseId: 'c1', commercial: false }, deps);
    expect(r.ok).toBe(true);
    expect(r.message).toContain('нагрузка не зафиксирована автоматически — DB is locked');
    expect(calls.map((c) => c[0])).toEqual(['add']);
  });

  it('names a failed workload entry instead of claiming it, and keeps the visit saved', async () => {
    const { calls, deps } = backend({ failWork: 'DB is locked' });
    const r = await saveVisit('draft', withDraft({ goal_notes: 'мысли' }), { caseId: 'c1', commercial: false }, deps);
    expect(r.ok).toBe(true);
    expect(r.message).toContain('Черновик посещения сохранён');
    expect(r.message).not.toContain('Автоматически зафиксировано');
    expect(r.message).toContain('DB is locked');
    expect(calls.filter((c) => c[0] === 'add')).toHaveLength(1);
  });

  it('counts a visit without a date on the day of the save', async () => {
    const { calls, deps } = backend();
    await saveVisit('save', withDraft({ plan: 'Задание' }, { visitDate: '' }), { caseId: 'c1', commercial: false }, deps);
    expect(calls[1][1].workDate).toBe('2026-03-01');
    expect(parseSessionNote(calls[0][1].note).visitDate).toBeUndefined();
  });

  it('writes no workload entry for a commercial organisation and reports a failed visit write', async () => {
    const ok = backend();
    const r = await saveVisit('save', withDraft({ plan: 'x' }), { caseId: 'c1', commercial: true }, ok.deps);
    expect(r.message).toBe('Карточка сессии сохранена.');
    expect(ok.calls.map((c) => c[0])).toEqual(['add']);
    const bad = backend({ failLog: 'DB is locked' });
    expect(await saveVisit('save', withDraft({ plan: 'x' }), { caseId: 'c1', commercial: false }, bad.deps)).toEqual({
      ok: false,
      error: 'Не удалось сохранить запись: DB is locked',
    });
    expect(bad.calls.map((c) => c[0])).toEqual(['add']);
  });

  it('keeps the draft notes of a visit saved with nothing else when it is reopened', async () => {
    const { calls, deps } = backend();
    await saveVisit('save', withDraft({ observations_notes: ' надиктовано ' }), { caseId: 'c1', commercial: true }, deps);
    const reopened = openedVisitState({ entry_id: 'visit-1', minutes: 45, note: calls[0][1].note }, NOW);
    expect(reopened.draft.observations_notes).toBe('надиктовано');
    expect(reopened.draft.observations).toBe('');
  });

  it('stores the pair only for a pair visit and a BIRP visit as DAP', () => {
    const pair = { mode: 'joint', coParticipant: 'Супруг' };
    expect(parseSessionNote(visitRecord(withDraft({ modality: 'pair', observations: 'x' }, { pairMeta: pair }))).pair).toEqual(pair);
    expect(parseSessionNote(visitRecord(withDraft({ modality: 'family', observations: 'x' }, { pairMeta: pair }))).pair).toBeUndefined();
    expect(parseSessionNote(visitRecord(withDraft({ templatePreset: 'birp', observations: 'x' }))).progress.templatePreset).toBe('dap');
  });
});

describe('AI answers', () => {
  const saved = (patch = {}) => ({ ...withDraft(patch), savedEntryId: 'visit-1', artifacts: { plan_text: 'План' } });

  it('fills the protocol from a fill answer and adds its themes once, never touching the documents', () => {
    const state = saved();
    state.sessionTags = { ...emptySessionTags(), themes: { catalog: ['REL_PEER'], custom: [] } };
    const r = aiResultChange('fill', 'Текст ответа', { observations: 'Наблюдения', interventions: 'Техники', themes: 'REL_PEER, PSY_ANXIETY, ' }, state);
    expect(r.change.draft).toMatchObject({ observations: 'Наблюдения', intervention: 'Техники' });
    expect(r.change.aiFilledKeys).toEqual(['observations', 'intervention']);
    expect(r.change.sessionTags.themes.catalog).toEqual(['REL_PEER', 'PSY_ANXIETY']);
    expect(r.change.artifacts).toBeUndefined();
    expect(r.message).toBe('Поля приема (DAP) и темы автоматически заполнены.');
  });

  it('attaches a report with segments as the report, leaving the protocol as it was', () => {
    const state = saved({ observations: 'Моё' });
    const r = aiResultChange('report', 'Отчёт по приёму', { observations: 'Чужое', conclusion: 'Итог' }, state);
    expect(r.change).toEqual({ artifacts: { plan_text: 'План', report_text: 'Отчёт по приёму' } });
    expect(r.message).toBe('Отчёт сохранён в карточке.');
    expect(aiResultChange('plan', 'План 2', null, { ...state, savedEntryId: null }).message).toBe('План прикреплен к черновику. Не забудьте сохранить сессию!');
  });

  it('refuses a fill answer without fields', () => {
    expect(aiResultChange('fill', 'x', { title: 'Документ' }, saved()).error).toBeTruthy();
  });
});

describe('lead match and durations', () => {
  const leads = [
    { name: '', contact: 'x' },
    { name: 'Ольга Смирнова', contact: '+7 900 000-00-00' },
  ];
  it.each([
    ['мать — ОЛЬГА СМИРНОВА, тел.', 'Ольга Смирнова'],
    ['', null],
    ['Иван', null],
  ])('contact person %j matches %j', (contact, name) => {
    expect(matchLead(leads, contact)?.name ?? null).toBe(name);
  });

  it.each([
    [0, '0 мин'],
    [60, '1 ч'],
    [135, '2 ч 15 мин'],
    [59.9, '59 мин'],
  ])('%d minutes read %j', (m, t) => expect(durationText(m)).toBe(t));

  it('adds the minutes of the visits, counting bad values as 0', () => {
    expect(sumVisitMinutes([{ minutes: 45 }, { minutes: 'x' }, { minutes: -5 }, { minutes: 30 }])).toBe(75);
  });
});

describe('the case code of the journals', () => {
  it.each([
    [
      [
        { role: 'student', role_no: 1, real_name: 'Анна Соколова' },
        { role: 'parent', role_no: 1, real_name: 'Ольга' },
      ],
      '[Ученик №1]',
    ],
    [[{ role: 'client', role_no: 2, real_name: 'Пётр' }], '[Клиент №2]'],
    [[{ role: 'parent', roleNo: 3 }], '[Родитель №3]'],
    [[{ role: 'teacher', role_no: 0 }], '[Учитель №1]'],
    [[{ role: '' }, { role: 'other', role_no: 1 }], '[Лицо №1]'],
    [[], null],
    [null, null],
  ])('%j → %j', (aliases, marker) => {
    expect(firstParticipantMarker(aliases)).toBe(marker);
  });
});
