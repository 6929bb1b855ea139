import { describe, expect, it } from 'vitest';
import { platformOf, profileFolderSteps } from './dataFolder.js';

const codes = (platform) =>
  profileFolderSteps(platform)
    .flat()
    .filter((p) => p.kind === 'code')
    .map((p) => p.ru);

describe('profile-transfer help', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.0 Safari/605.1.15', 'linux'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0', 'windows'],
    ['', 'linux'],
  ])('tells the platform from the web view %#', (ua, platform) => {
    expect(platformOf(ua)).toBe(platform);
  });

  it('sends a Linux user to the real data folder, a Windows user to %APPDATA%', () => {
    expect(codes('linux')).toContain('~/.local/share/school.kovrel.terminal/profiles/');
    expect(codes('linux').join(' ')).not.toMatch(/APPDATA|Win \+ R/);
    expect(codes('windows')).toEqual(['Win + R', '%APPDATA%', 'school.kovrel.terminal/profiles/']);
  });
});
