import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { initialVisitState } from './visitForm.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { visitDocumentContext, visitOutgoingNames } from './visitContext.js';
import { AI_CHAT_GUARDED } from '../../common/ai/aiClient.js';
import { emptyProgressNote, serializeSessionNote } from '../../common/cases/consultation/sessionNote.js';
import { resetKnownPeople, setKnownPeople } from '../../common/privacy/guard.js';
import { postJson } from '../../common/remote.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
  resetKnownPeople();
});

const profile = { full_name: 'Василиса Журавлёва', contact_person: 'Зинаида Журавлёва' };
const lead = {
  name: 'Зинаида Журавлёва',
  contact: '+7 (916) 123-45-67',
  source: 'Сайт центра',
  intake_json: JSON.stringify({ summary: 'Дочь Василиса боится школы, мама Зинаида просит перезвонить', themes: ['anxiety_panic'] }),
};

describe('what the visit form hands the AI', () => {
  it('carries the lead summary and themes but never its name or contact', () => {
    const form = initialVisitState(new Date('2026-03-01T00:00:00Z'));
    form.draft.observations = 'Василиса Журавлёва пришла с мамой, мама оставила zina@example.ru';
    const names = visitOutgoingNames(new Map(), profile, lead);
    const context = visitDocumentContext({ form, visits: [], caseArtifacts: {}, caseContext: '', lead, names });
    expect(context).toContain('[Информация из заявки на сайте]');
    expect(context).toContain('Выбранные темы: anxiety_panic');
    expect(context).toMatch(/Запрос: Дочь \[Клиент\] боится школы/);
    expect(context).toContain('Наблюдения: [Клиент] пришла с мамой, мама оставила [Email]');
    for (const leak of ['Журавлёва', 'Василиса', '916', 'zina@', 'ФИО:', 'Контакты:']) expect(context).not.toContain(leak);
  });

  // A prior visit's notes are cut to a digest line: a cut inside a name must
  // leave no part of it in what goes out.
  it.each([...new Set([profile.full_name, profile.contact_person, lead.name])])('sends no part of %s that the cut of a prior visit falls in', async (name) => {
    setKnownPeople([{ names: [profile.full_name] }, { names: [profile.contact_person] }]);
    const form = initialVisitState(new Date('2026-03-01T00:00:00Z'));
    const names = visitOutgoingNames(new Map(), profile, lead);
    for (const word of name.split(' ')) {
      const kept = word.slice(0, -2);
      const goal = `${'Обсуждали школу и друзей. '.repeat(20).slice(0, 399 - kept.length)} ${name}`;
      const visits = [
        { entry_id: 'v1', action_kind: 'consultation', created_at: '', note: serializeSessionNote({ progress: { ...emptyProgressNote(), goal } }) },
      ];
      const context = visitDocumentContext({ form, visits, caseArtifacts: {}, caseContext: '', lead, names });
      let sent = null;
      const fetchImpl = async (url, init) => {
        sent = JSON.parse(init.body);
        return { status: 200, json: async () => ({ ok: true }) };
      };
      await postJson('https://api.test/ai', { context }, { fetchImpl, guard: AI_CHAT_GUARDED });
      expect(sent.context, word).not.toContain(kept);
    }
  });

  it('names the client, the contact person and the lead by markers, full names first', () => {
    const names = visitOutgoingNames(new Map([['Пётр Иванов', '[Ученик №1]']]), profile, lead);
    expect(pseudonymise('Зинаида Журавлёва и Василиса, а также Пётр Иванов', names)).toBe('[Контакт] и [Клиент], а также [Ученик №1]');
  });
});
