import { describe, expect, it } from 'vitest';
import { newCasePatch, newCaseProblem, saveFailureText, savedText } from './caseListLogic.js';

describe('submission checks and outcome texts', () => {
  it.each([
    [{ title: '  ', participants: [{}], sanitizedText: 'x' }, 'Укажите название дела — коротко, как вы его узнаете в работе.'],
    [{ title: 'A', participants: [], sanitizedText: ' ' }, 'Добавьте хотя бы одного участника или опишите контекст кейса.'],
    // a participant row with a blank name still counts
    [{ title: 'A', participants: [{ realName: '' }], sanitizedText: '' }, null],
    [{ title: 'A', participants: [], sanitizedText: 'заметка' }, null],
  ])('%j', (form, expected) => {
    expect(newCaseProblem(form)).toBe(expected);
  });

  it.each([
    ['DB is locked', 'БД заблокирована. Разблокируйте мастер-паролем и повторите.'],
    ['sqlite insert cases failed: disk I/O error', 'Не удалось сохранить дело: sqlite insert cases failed: disk I/O error'],
  ])('failure %j', (text, shown) => {
    expect(saveFailureText(text)).toBe(shown);
  });

  it('names the removed kinds of personal data', () => {
    const preview = { hasMatches: true, detectedTypes: ['Name', 'Phone'] };
    expect(savedText({ title: 'Конфликт', caseId: 'id-1', preview, typeLabels: { Name: 'Имя', Phone: 'Телефон' } })).toBe(
      'Кейс «Конфликт» сохранён локально. ID: id-1 · из заметок удалены персональные данные: Имя, Телефон',
    );
    expect(savedText({ title: 'К', caseId: 'x', preview: { hasMatches: false } })).toBe('Кейс «К» сохранён локально. ID: x');
  });
});

describe('first artifacts of a new situation', () => {
  it.each([
    ['[Ученик №1] плакала', { situation_notes_append: '[Ученик №1] плакала' }],
    ['', {}],
  ])('notes %j', (sanitizedText, notes) => {
    const links = [{ alias_id: 'a1', role: 'student', role_no: 1 }];
    expect(newCasePatch({ title: ' Конфликт в 7Б ', kind: 'conflict_bullying', sanitizedText, links })).toEqual({
      record_kind: 'situation',
      situation_title: 'Конфликт в 7Б',
      situation_kind: 'conflict_bullying',
      participant_links: links,
      ...notes,
    });
  });
});
