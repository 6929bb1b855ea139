import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { initialVisitState } from './visitForm.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { visitDocumentContext, visitOutgoingNames } from './visitContext.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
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

  it('names the client, the contact person and the lead by markers, full names first', () => {
    const names = visitOutgoingNames(new Map([['Пётр Иванов', '[Ученик №1]']]), profile, lead);
    expect(pseudonymise('Зинаида Журавлёва и Василиса, а также Пётр Иванов', names)).toBe('[Контакт] и [Клиент], а также [Ученик №1]');
  });
});
