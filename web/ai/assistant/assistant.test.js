import { describe, expect, it } from 'vitest';
import { assistantContext, assistantRequest, canSendMessage, parseSupervisionToken, TOKEN_UNREADABLE, TOKEN_WRONG_FORMAT } from './assistantLogic.js';

const b64 = (text) => Buffer.from(text, 'utf8').toString('base64');
const token = (record) => b64(JSON.stringify(record));
const good = { format: 'kovrel_case_supervision', version: 1, case_id: 'c1', title: 'Конфликт в 7Б', context_text: '[Ученик №1] избегает класса' };

describe('supervision token', () => {
  it.each([
    ['a token of the case view', token(good), good],
    ['blanks and line breaks around it', `\n  ${token(good)}  \n`, good],
    ['another version', token({ ...good, version: 7 }), { ...good, version: 7 }],
  ])('accepts %s', (_, text, record) => {
    expect(parseSupervisionToken(text)).toEqual(record);
  });

  it.each([
    ['another format', token({ ...good, format: 'other' }), TOKEN_WRONG_FORMAT],
    ['no format', token({ title: 'x' }), TOKEN_WRONG_FORMAT],
    ['JSON that is no record', b64('42'), TOKEN_WRONG_FORMAT],
    ['text that is not base64', 'это не токен!', TOKEN_UNREADABLE],
    ['base64 of text that is not JSON', b64('просто текст'), TOKEN_UNREADABLE],
    ['bytes that are not UTF-8', Buffer.from([0xff, 0xfe, 0x7b]).toString('base64'), TOKEN_UNREADABLE],
    ['a cut token', token(good).slice(0, 21), TOKEN_UNREADABLE],
    ['nothing', '   ', TOKEN_UNREADABLE],
  ])('refuses %s', (_, text, message) => {
    expect(() => parseSupervisionToken(text)).toThrow(message);
  });
});

describe('request of the assistant', () => {
  const texts = { caseLine: 'Контекст дела: ', tokenLine: 'Обезличенный контекст для супервизии: ' };
  it.each([
    ['nothing', {}, ''],
    ['an active case only', { caseId: 'case-42' }, 'Контекст дела: case-42'],
    [
      'all three lines in order',
      { documentContext: 'Доп.', caseId: 'case-42', token: good },
      'Доп.\nКонтекст дела: case-42\nОбезличенный контекст для супервизии: [Ученик №1] избегает класса',
    ],
  ])('context with %s', (_, input, context) => {
    expect(assistantContext(input, texts)).toBe(context);
  });

  it.each([
    ['', false, false],
    ['  \n ', false, false],
    ['вопрос', false, true],
    ['вопрос', true, false],
  ])('message %j while busy %s can be sent: %s', (message, busy, expected) => {
    expect(canSendMessage(message, busy)).toBe(expected);
  });

  it('sends the trimmed message in the chosen sub-mode, the token line going with every sub-mode', () => {
    const context = assistantContext({ token: good }, texts);
    expect(assistantRequest({ message: '  Как начать?  ', subMode: 'theory', context, terminalUserId: 'term_1', edition: 'ru' })).toEqual({
      mode: 'consultant',
      message: 'Как начать?',
      context: 'Обезличенный контекст для супервизии: [Ученик №1] избегает класса',
      consultantSub: 'theory',
      terminalUserId: 'term_1',
      lang: 'ru',
    });
    expect(assistantRequest({ message: 'q', subMode: 'case', context: '', edition: 'intl' }).lang).toBe('en');
  });
});
