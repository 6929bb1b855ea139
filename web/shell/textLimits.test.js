import { describe, expect, it } from 'vitest';
import { checkLength, describeBackendError, utf8Bytes } from './textLimits.js';

describe('text limits', () => {
  it('counts UTF-8 bytes of the trimmed text, as the back end does', () => {
    expect(utf8Bytes('  Школа  ')).toBe(10);
    expect(checkLength('organization_label', 'Ш'.repeat(80))).toBeNull();
    expect(checkLength('organization_label', ` ${'Ш'.repeat(80)}Q `)).toMatch(/^Поле «Название организации» слишком длинное: не более 160 байт/);
  });

  it.each([
    [
      'organization_label is too long',
      'installation_save_meta',
      /^Поле «Название организации» слишком длинное: не более 160 байт.*\(organization_label is too long\)$/,
    ],
    ['display_name is too long', 'db_save_org_profile', /^Поле «Название организации» слишком длинное: не более 160 байт/],
    ['display_name is too long', 'db_save_specialist_profile', /^Поле «Имя пользователя» слишком длинное: не более 120 байт/],
    ['settlement is required', 'installation_save_meta', /^Поле «Населённый пункт» не заполнено\. \(settlement is required\)$/],
    ['profile display name is too long', undefined, /^Поле «Имя профиля» слишком длинное: не более 80 байт/],
    ['DB is locked', undefined, /^DB is locked$/],
  ])('names the field of "%s" as the user knows it', (text, command, expected) => {
    expect(describeBackendError(text, command)).toMatch(expected);
  });
});
