import { afterEach, describe, expect, it } from 'vitest';
import { ERROR_TEXTS, errorMentions, refusalInWords } from './errorTexts.js';
import { errorText } from './invoke.js';

afterEach(() => {
  delete globalThis.window;
});

const refusalCodes = Object.values(ERROR_TEXTS)
  .filter((e) => e.ru)
  .map((e) => e.text);

describe('refusals in words', () => {
  it.each([
    ['ru', '?edition=ru'],
    ['en', '?edition=intl'],
  ])('gives every refusal code its sentence in the edition (%s), never the code', (lang, search) => {
    globalThis.window = { location: { search } };
    for (const code of refusalCodes) {
      const shown = errorText(new Error(code));
      expect(shown).toBe(ERROR_TEXTS[code][lang]);
      expect(shown).not.toMatch(/[a-z]+_[a-z_]+/);
    }
  });

  it.each([
    ['a code after a prefix', 'cannot write C:/x: target_in_app_data', /^cannot write C:\/x: Сюда сохранить нельзя/],
    ['a code inside a longer word', 'not_target_in_app_data_here', /^not_target_in_app_data_here$/],
    ['a text fixed as it comes', 'DB is locked', /^DB is locked$/],
    ['a code no entry has', 'invalid_recovery_key', /^invalid_recovery_key$/],
  ])('%s', (_, message, shown) => {
    globalThis.window = { location: { search: '?edition=ru' } };
    expect(refusalInWords(message)).toMatch(shown);
  });

  it('finds a fixed text inside a longer message, and refuses a key it does not have', () => {
    expect(errorMentions('unlock failed: Invalid password', 'invalid_password')).toBe(true);
    expect(errorMentions('DB is unlocked', 'database_locked')).toBe(false);
    expect(() => errorMentions('x', 'db_lockd')).toThrow('no error text db_lockd');
  });
});
