import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { emptySessionTags } from '../taxonomy/sessionTags.js';
import {
  emptyProgressNote,
  hasProgressContent,
  latestExpertResults,
  parseProgressNote,
  parseSessionNote,
  periodRange,
  priorVisitsDigest,
  serializeSessionNote,
  visitContextText,
} from './sessionNote.js';

const progress = (fields = {}) => ({ ...emptyProgressNote(), ...fields });

// The substrings the back end's dashboards look for, taken from its own
// source so the two cannot drift apart.
function elevatedRiskMarkers() {
  const source = readFileSync(new URL('../../../../src/lib/planning/dashboard_common.h', import.meta.url), 'utf8');
  const block = /kElevatedNote\s*=([\s\S]*?);/.exec(source)[1];
  const sql = [...block.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1].replaceAll('\\"', '"')).join('');
  return [...sql.matchAll(/note LIKE '%(.*?)%'/g)].map((m) => m[1]);
}

describe('the stored visit record', () => {
  it('is compact JSON with its keys in the fixed order', () => {
    const text = serializeSessionNote({
      progress: progress({ templatePreset: 'birp', goal: '  Тревога ', plan: 'Дневник', modality: 'pair', riskLevel: 'high' }),
      artifacts: { plan_text: 'П' },
      visitDate: ' 2026-03-01 ',
      pair: { mode: 'joint', coParticipant: 'Мать' },
      clinicalNarrative: '  ',
      sessionTags: { ...emptySessionTags(), formats: { catalog: ['diagnostic'], custom: [] } },
    });
    expect(text).toBe(
      '{"format":"consultation_session_v1","templatePreset":"birp","goal":"Тревога","observations":"","intervention":"",' +
        '"assessmentResponse":"","plan":"Дневник","modality":"pair","riskLevel":"high","visitDate":"2026-03-01",' +
        '"pair":{"mode":"joint","coParticipant":"Мать"},"sessionTags":{"themes":{"catalog":[],"custom":[]},' +
        '"formats":{"catalog":["diagnostic"],"custom":[]},"methods":{"catalog":[],"custom":[]},' +
        '"techniques":{"catalog":[],"custom":[]}},"artifacts":{"plan_text":"П"}}',
    );
  });

  it.each([
    ['none', false],
    ['low', false],
    ['moderate', true],
    ['high', true],
    ['crisis', true],
  ])('risk level %s is found by the dashboards: %s', (riskLevel, elevated) => {
    const markers = elevatedRiskMarkers();
    expect(markers).toContain('"riskLevel":"high"');
    const text = serializeSessionNote({ progress: progress({ riskLevel, goal: 'a "quoted" goal' }) });
    expect(markers.some((m) => text.includes(m))).toBe(elevated);
  });

  it('reads back what it wrote: protocol trimmed, date, pair, narrative, tags', () => {
    const tags = { ...emptySessionTags(), themes: { catalog: ['EDU_LRN'], custom: ['сон'] } };
    const written = serializeSessionNote({
      progress: progress({
        templatePreset: 'girp',
        goal: ' g ',
        observations: 'o',
        intervention: 'i',
        assessmentResponse: 'a',
        plan: 'p',
        modality: 'family',
        riskLevel: 'moderate',
      }),
      artifacts: { plan_text: 'plan', report_text: '', expert: { fba: { text: 'x' } }, architect_handoff: 'h' },
      visitDate: '2026-02-02',
      pair: { mode: 'split', coParticipant: 'Отец', linkedCaseId: 'c2' },
      clinicalNarrative: 'n',
      sessionTags: tags,
    });
    const note = parseSessionNote(written);
    expect(note.progress).toEqual(
      progress({
        templatePreset: 'girp',
        goal: 'g',
        observations: 'o',
        intervention: 'i',
        assessmentResponse: 'a',
        plan: 'p',
        modality: 'family',
        riskLevel: 'moderate',
      }),
    );
    expect(note.artifacts).toEqual({ plan_text: 'plan', report_text: '', expert: { fba: { text: 'x' } }, architect_handoff: 'h' });
    expect(note).toMatchObject({
      visitDate: '2026-02-02',
      pair: { mode: 'split', coParticipant: 'Отец', linkedCaseId: 'c2' },
      clinicalNarrative: 'n',
      sessionTags: tags,
    });
  });

  it('keeps the draft notes of a visit saved with nothing else', () => {
    const drafts = { goal_notes: ' со слов мамы ', plan_notes: 'созвон в пятницу' };
    const draftOnly = progress(drafts);
    expect(hasProgressContent(draftOnly)).toBe(false);
    const reopened = parseSessionNote(serializeSessionNote({ progress: draftOnly })).progress;
    expect(reopened).toEqual(progress({ goal_notes: 'со слов мамы', plan_notes: 'созвон в пятницу' }));
    // and a record written without them stays readable, without the keys
    const bare = parseSessionNote('{"format":"consultation_session_v1","goal":"x"}').progress;
    expect(bare).toEqual(progress({ goal: 'x' }));
  });

  it('leaves out tags with four empty lists and reads an empty stored object as four empty lists', () => {
    expect(serializeSessionNote({ progress: progress(), sessionTags: emptySessionTags() })).not.toContain('sessionTags');
    expect(parseSessionNote('{"format":"consultation_session_v1","sessionTags":{}}').sessionTags).toEqual(emptySessionTags());
  });
});

describe('reading every stored note form', () => {
  const dap = (fields) => ({ ...progress(), ...fields });
  it.each([
    ['an empty note', '', dap({})],
    ['blanks only', '   ', dap({})],
    ['plain text', '  Пришла с мамой \n', dap({ goal: 'Пришла с мамой' })],
    ['broken JSON', '{"format":', dap({})],
    ['a JSON array', '[1,2]', dap({ goal: '[1,2]' })],
    ['JSON null', 'null', dap({ goal: 'null' })],
    ['other JSON', '{"hello":1}', dap({})],
    ['an unknown _v1 tag', '{"format":"soap_v1","plan":"x"}', dap({})],
    [
      'dap_v1',
      '{"format":"dap_v1","data":"D","assessment":"A","plan":"P","modality":"online","riskLevel":"low"}',
      dap({ observations: 'D', assessmentResponse: 'A', plan: 'P', modality: 'online', riskLevel: 'low' }),
    ],
    [
      'birp_v1',
      '{"format":"birp_v1","behavior":"B","intervention":"I","response":"R","plan":null}',
      dap({ templatePreset: 'birp', observations: 'B', intervention: 'I', assessmentResponse: 'R' }),
    ],
    [
      'girp_v1',
      '{"format":"girp_v1","goal":"G","intervention":"I","response":"R","riskLevel":"weird"}',
      dap({ templatePreset: 'girp', goal: 'G', intervention: 'I', assessmentResponse: 'R' }),
    ],
    [
      'progress_note_v2 with unknown ids',
      '{"format":"progress_note_v2","templatePreset":"xyz","modality":"telepathy","riskLevel":"high","goal":5,"plan_notes":"pn","goal_notes":""}',
      dap({ riskLevel: 'high', goal: '5', plan_notes: 'pn' }),
    ],
    ['a session record with bad ids', '{"format":"consultation_session_v1","templatePreset":"soap","modality":1,"riskLevel":null}', dap({})],
  ])('%s', (_, text, expected) => {
    const note = parseSessionNote(text);
    expect(note.format).toBe('consultation_session_v1');
    expect(note.progress).toEqual(expected);
  });

  it.each([
    ['', { kind: 'structured' }],
    ['plain', { kind: 'legacy', text: 'plain' }],
    ['{not json', { kind: 'legacy', text: '{not json' }],
    ['{"format":"consultation_session_v1"}', { kind: 'legacy', text: '{"format":"consultation_session_v1"}' }],
    ['{"format":"dap_v1","data":"d"}', { kind: 'structured', migratedFrom: 'dap_v1' }],
    ['{"format":"progress_note_v2"}', { kind: 'structured' }],
  ])('parseProgressNote(%j)', (text, expected) => {
    const r = parseProgressNote(text);
    expect(r).toMatchObject(expected);
    if (expected.migratedFrom === undefined) expect(r.migratedFrom).toBeUndefined();
  });

  it.each([
    [
      { mode: 'split', coParticipant: '  Бабушка  ', linkedCaseId: '  ' },
      { mode: 'split', coParticipant: 'Бабушка' },
    ],
    [{ mode: 'alternating' }, { mode: 'alternating', coParticipant: '' }],
    [{ mode: 'together', coParticipant: 'x' }, undefined],
    ['joint', undefined],
  ])('pair %j reads as %j', (pair, expected) => {
    const text = JSON.stringify({ format: 'consultation_session_v1', pair });
    expect(parseSessionNote(text).pair).toEqual(expected);
  });

  it('keeps only the known visit artifacts', () => {
    const text = JSON.stringify({ format: 'consultation_session_v1', artifacts: { plan_text: 1, junk: true, architect_handoff: '' } });
    expect(parseSessionNote(text).artifacts).toEqual({ plan_text: '1', report_text: '' });
    expect(parseSessionNote('{"format":"consultation_session_v1","artifacts":[1]}').artifacts).toEqual({});
  });
});

describe('the digest of prior visits', () => {
  const visit = (id, goal, createdAt) => ({
    entry_id: id,
    action_kind: 'consultation',
    created_at: createdAt,
    note: serializeSessionNote({ progress: progress({ goal }) }),
  });

  it('lists the newest 12 other visits, numbered down to 1, never the open one', () => {
    const entries = [];
    for (let i = 16; i >= 1; i -= 1) entries.push(visit(`v${i}`, `цель ${i}`, 'x'));
    entries.splice(3, 0, { entry_id: 'w', action_kind: 'call', note: 'звонок' });
    const lines = priorVisitsDigest(entries, 'v16').split('\n');
    expect(lines[0]).toBe('--- ПРЕДЫДУЩИЕ ПОСЕЩЕНИЯ (кратко) ---');
    expect(lines.slice(1)).toEqual(Array.from({ length: 12 }, (_, k) => `Посещение ${12 - k}: цель ${15 - k}`));
  });

  it.each([
    ['no parts', [visit('a', '', '')], 'Посещение 1: без краткого протокола'],
    ['a long goal', [visit('a', 'я'.repeat(500), 'soon')], `Посещение 1: ${'я'.repeat(400)}`],
    ['a legacy note', [{ entry_id: 'a', action_kind: 'consultation', note: '{"format":"dap_v1","data":"D","assessment":"A"}' }], 'Посещение 1: D · A'],
  ])('%s', (_, entries, line) => {
    expect(priorVisitsDigest(entries).split('\n')[1]).toBe(line);
  });

  it('dates a visit by its created_at seconds and is empty without visits', () => {
    const seconds = Math.floor(new Date(2026, 2, 5, 12).getTime() / 1000);
    expect(priorVisitsDigest([visit('a', 'g', String(seconds))])).toContain('Посещение 1 (05.03.2026): g');
    expect(priorVisitsDigest([], null)).toBe('');
    expect(priorVisitsDigest([visit('a', 'g', '')], 'a')).toBe('');
  });
});

describe('the document context of a visit', () => {
  it('prefers the visit expert result over the case one on equal times', () => {
    const at = '2026-01-01T10:00:00Z';
    const merged = latestExpertResults([{ fba: { text: 'case', saved_at: at }, bip: { text: ' ' } }, { fba: { text: 'visit', saved_at: at } }]);
    expect(merged).toEqual({ fba: { text: 'visit', saved_at: at } });
    const older = latestExpertResults([{ fba: { text: 'case', saved_at: at } }, { fba: { text: 'visit', saved_at: 'never' } }]);
    expect(older.fba.text).toBe('case');
  });

  it('lays out the lines in order, dropping empty ones but never the five fields', () => {
    const text = visitContextText(
      progress({ modality: 'pair', goal: 'G' }),
      { plan_text: 'PLAN', expert: { 'participant:p1:fba': { segments: { A: ' a ' } } } },
      'CASE',
      { visitDate: '2026-03-01', pair: { mode: 'split', coParticipant: '' }, priorVisitsNote: '' },
    );
    expect(text.split('\n')).toEqual([
      'CASE',
      'Дата посещения: 2026-03-01',
      'Парная консультация (поочерёдно по одной проблеме)',
      'Протокол сессии (DAP):',
      'Формат: pair',
      'Цель: G',
      'Наблюдения: ',
      'Вмешательство: ',
      'Оценка: ',
      'План: ',
      'Сохранённый план консультации:',
      'PLAN',
      '--- РЕЗУЛЬТАТЫ ЭКСПЕРТИЗЫ (карточка и личное дело) ---',
      '### p1 · fba',
      'A: a',
    ]);
  });
});

describe('dashboard periods', () => {
  it.each([
    ['month', { periodStart: '2026-03-01', periodEnd: '2026-03-01' }],
    ['week', { periodStart: '2026-02-23', periodEnd: '2026-03-01' }],
    ['all', { periodStart: '1970-01-01', periodEnd: '2026-03-01' }],
    ['anything', { periodStart: '2026-02-23', periodEnd: '2026-03-01' }],
  ])('%s on 1 March 2026', (period, range) => {
    expect(periodRange(period, new Date('2026-03-01T23:30:00Z'))).toMatchObject(range);
  });
});
