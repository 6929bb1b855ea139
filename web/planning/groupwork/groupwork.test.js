import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { groupPlanHeaders } from '../planrows/planTable.js';
import { addGroupSession, updateGroupSession } from './api.js';
import {
  appliedAnswer,
  groupPlanContext,
  newGroupSessionForm,
  parseGroupSessionArtifacts,
  saveProblem,
  sessionValues,
  withTableChange,
} from './groupSession.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

// A command bridge that records calls and fails the commands named in `failing`.
function recorder(failing = {}) {
  const calls = [];
  const call = async (cmd, args) => {
    calls.push([cmd, args]);
    if (failing[cmd]) throw new Error(failing[cmd]);
    return null;
  };
  return { calls, call };
}

const base = {
  session_id: 's1',
  title: 'План',
  session_date: '2026-03-01',
  duration_minutes: 45,
  theme: '',
  notes: '',
  plan_text: '',
  report_text: '',
  audience_json: '',
  prevention_link: 'L1_universal',
  prevention_work_types_json: '{}',
  session_tags_json: '{}',
  artifacts: {},
};

describe('group-session commands', () => {
  it('inserts, then updates the six texts (empty ones too) and the artifacts', async () => {
    const r = recorder();
    await addGroupSession(base, r.call);
    expect(r.calls.map((c) => c[0])).toEqual(['db_add_group_session', 'db_update_group_session']);
    expect(r.calls[0][1]).toEqual({ sessionId: 's1', title: 'План', sessionDate: '2026-03-01', durationMinutes: 45, theme: '', notes: '' });
    expect(r.calls[1][1]).toEqual({
      sessionId: 's1',
      payload: {
        plan_text: '',
        report_text: '',
        audience_json: '',
        prevention_link: 'L1_universal',
        prevention_work_types_json: '{}',
        session_tags_json: '{}',
        artifacts_json: '{}',
      },
    });
  });

  it('a failing follow-up update rejects with the session marked as stored', async () => {
    const r = recorder({ db_update_group_session: 'DB is locked' });
    await expect(addGroupSession(base, r.call)).rejects.toMatchObject({ message: 'DB is locked', stored: true });
    const refused = recorder({ db_add_group_session: 'title is required' });
    const err = await addGroupSession(base, refused.call).catch((e) => e);
    expect(err.message).toBe('title is required');
    expect(err.stored).toBeUndefined();
  });

  it('an update sends only the given keys', async () => {
    const r = recorder();
    await updateGroupSession('s1', { plan_text: 'x' }, r.call);
    expect(r.calls[0][1]).toEqual({ sessionId: 's1', payload: { plan_text: 'x' } });
  });
});

describe('group-session form', () => {
  it('starts a new plan today with 60 minutes at the universal level', () => {
    const f = newGroupSessionForm(new Date(2026, 3, 2, 23, 30));
    expect(f).toMatchObject({ session_date: '2026-04-02', duration_minutes: 60, preventionLink: 'L1_universal', audience_json: '{}' });
  });

  it.each([
    [{ title: '  ', duration_minutes: 60 }, 'Укажите название плана.'],
    [{ title: 'a', duration_minutes: 0 }, 'Длительность должна быть больше нуля.'],
    [{ title: 'a', duration_minutes: 30 }, null],
  ])('save check of %j', (form, message) => expect(saveProblem(form)).toBe(message));

  it('keeps only the known artifact keys', () => {
    expect(parseGroupSessionArtifacts('{"plan_text":"p","other":1,"expert":{"a":1}}')).toEqual({ plan_text: 'p', expert: { a: 1 } });
    expect(parseGroupSessionArtifacts('nope')).toEqual({});
  });

  it('a save writes the default audience and the table rows', () => {
    const form = { ...newGroupSessionForm(), session_id: 's1', title: ' Т ' };
    const table = { headers: groupPlanHeaders(), rows: [['1', 'Тема', '', '', '']] };
    const v = sessionValues(form, {}, table, () => 'fresh');
    expect(v.title).toBe('Т');
    expect(JSON.parse(v.audience_json).groups).toHaveLength(3);
    expect(v.artifacts.plan_segments.data_stream_body).toContain('[ROW]1|Тема|||[/ROW]');
    expect(v.artifacts.expert).toEqual({});
  });

  it('a table emptied by hand is written into the working copy at once', () => {
    const artifacts = { plan_segments: { data_stream_body: '[ROW]old[/ROW]' } };
    const r = withTableChange(newGroupSessionForm(), artifacts, { headers: groupPlanHeaders(), rows: [] });
    const v = sessionValues(r.form, r.artifacts, { headers: groupPlanHeaders(), rows: [] }, () => 'x');
    expect(v.artifacts.plan_segments.data_stream_body).not.toContain('old');
  });

  it('an applied plan takes the passport as theme (100 characters) and the rows', () => {
    const passport = 'п'.repeat(150);
    const a = appliedAnswer(newGroupSessionForm(), 'plan', 'План', { passport, data_stream_body: '[ROW]1|Тема[/ROW]' }, groupPlanHeaders());
    expect(a.form.theme).toHaveLength(100);
    expect(a.table.rows).toEqual([['1', 'Тема', '', '', '']]);
    expect(appliedAnswer(newGroupSessionForm(), 'plan', 'без строк', {}, groupPlanHeaders()).table).toBeNull();
    const rep = appliedAnswer(newGroupSessionForm(), 'report', 'весь ответ', { justification: 'группа', conclusion: 'итог' }, []);
    expect(rep.form).toMatchObject({ notes: 'группа', report_text: 'итог' });
  });

  it.each([
    [{ title: '', session_date: '2026-01-01', duration_minutes: 60 }, 'Название плана: \nДата (ориентир): 2026-01-01\nДлительность (ориентир): 60 мин'],
    [
      {
        title: 'T',
        session_date: 'd',
        duration_minutes: 5,
        prevention_link: ' старое ',
        theme: 'тема',
        prevention_work_types_json: '{"catalog":["L1_universal_0"]}',
      },
      'Название плана: T\nДата (ориентир): d\nДлительность (ориентир): 5 мин\nЗвено профилактики: старое\nВиды профилактической работы:\n• Законодательные меры, социальные нормы и общественные инициативы\nТема / фокус: тема',
    ],
  ])('context of %j', (session, text) => expect(groupPlanContext(session)).toBe(text));
});
