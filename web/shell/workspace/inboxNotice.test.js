import { describe, expect, it } from 'vitest';
import { inboxNoticeText } from './inboxNotice.js';

describe('inbox server notice', () => {
  it('speaks only when the unlock could not start the server', () => {
    expect(inboxNoticeText(null)).toBeNull();
    expect(inboxNoticeText({ running: true, port: 47831 })).toBeNull();
    expect(inboxNoticeText({ running: false, port: 47831 })).toMatch(
      /^Сервер заявок не запущен: порт 47831 занят другой программой\. Заявки с сайта не будут поступать, пока порт не освободится/,
    );
  });
});
