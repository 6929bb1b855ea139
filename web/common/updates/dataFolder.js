// Where this computer keeps the application's data, as the profile-transfer
// help names it: the platform ("windows" or "linux", the two shells) comes
// from the web view's user agent, since one page serves every build.

export function platformOf(userAgent) {
  const ua = String(userAgent ?? '');
  if (/Windows/i.test(ua)) return 'windows';
  return 'linux';
}

// The steps that lead to the profiles folder, as [ru, en] texts and code
// parts: { kind: 'text' | 'code', ru, en }.
const text = (ru, en = ru) => ({ kind: 'text', ru, en });
const code = (value) => ({ kind: 'code', ru: value, en: value });

export const LINUX_PROFILES_DIR = '~/.local/share/school.kovrel.terminal/profiles/';

export function profileFolderSteps(platform) {
  if (platform === 'windows') {
    return [
      [
        text('Нажмите комбинацию клавиш ', 'Press the key combination '),
        code('Win + R'),
        text(', введите ', ', type '),
        code('%APPDATA%'),
        text(' и нажмите Enter.', ' and press Enter.'),
      ],
      [text('Перейдите в папку ', 'Go to the directory '), code('school.kovrel.terminal/profiles/'), text('.')],
    ];
  }
  return [
    [
      text('Откройте в файловом менеджере папку ', 'Open the folder '),
      code(LINUX_PROFILES_DIR),
      text(
        ' (скрытые папки показывает Ctrl + H; если задана переменная XDG_DATA_HOME, это папка ',
        ' in your file manager (Ctrl + H shows hidden folders; when XDG_DATA_HOME is set, it is ',
      ),
      code('$XDG_DATA_HOME/school.kovrel.terminal/profiles/'),
      text(').'),
    ],
  ];
}

// An example of a profile folder's name (this build names them "profile-…").
export function profileFolderExample(platform) {
  return platform === 'windows' ? 'default' : 'profile-…';
}
