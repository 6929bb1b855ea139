import { describe, expect, it } from 'vitest';
import { leadContextBlock } from './leadContext.js';

describe('lead context', () => {
  it('leaves out the name and contact and pseudonymises the enquiry', () => {
    const lead = {
      name: 'Смирнова Ольга Петровна',
      contact: 'olga@mail.ru, +7 916 123-45-67',
      source: null,
      intake_json: JSON.stringify({ summary: 'Ольга Петровна пишет: сын Петя дерётся, звоните 89161234567', themes: ['aggression', 'Петя'] }),
    };
    const block = leadContextBlock(lead, { names: new Map([['Петя', '[Ученик №1]']]) });
    expect(block).toBe(
      '[Информация из заявки на сайте]\nИсточник: Сайт\nЗапрос: [Заявитель] пишет: сын [Ученик №1] дерётся, звоните [Телефон]\nВыбранные темы: aggression, [Ученик №1]',
    );
    for (const leak of ['Смирнова', 'Ольга', 'olga@mail.ru', '916']) expect(block).not.toContain(leak);
  });

  it('reads a missing intake as no description', () => {
    expect(leadContextBlock({ name: 'X', contact: '', source: 'Сайт школы', intake_json: 'nope' })).toBe(
      '[Информация из заявки на сайте]\nИсточник: Сайт школы\nЗапрос: Без описания',
    );
    expect(leadContextBlock(null)).toBe('');
  });
});
