import { afterEach, describe, expect, it } from 'vitest';
import { documentKindFor, documentKindLabel } from './documentKinds.js';
import { currentEdition, editionFromSearch, editionLabel, editionProfile, uiText } from './edition.js';
import { contentSecurityPolicy, readHosts } from './hosts.js';
import { onFirstUse } from './firstUse.js';
import { errorText, invoke, openDialog, saveDialog } from './invoke.js';

function withAddress(search) {
  globalThis.window = { location: { search } };
}

afterEach(() => {
  delete globalThis.window;
});

describe('edition from the page address', () => {
  it.each([
    ['', 'intl'],
    ['?edition=ru', 'ru'],
    ['?edition=intl', 'intl'],
    ['?edition=RU', 'intl'],
    ['?edition=en', 'intl'],
    ['?x=1&edition=ru', 'ru'],
  ])('%j gives %s', (search, edition) => {
    expect(editionFromSearch(search)).toBe(edition);
    withAddress(search);
    expect(currentEdition()).toBe(edition);
  });

  it('is intl without a window', () => {
    expect(currentEdition()).toBe('intl');
  });

  it('reads the address again on every call', () => {
    withAddress('?edition=ru');
    expect(editionProfile()).toEqual({ map_provider: 'yandex', locale_default: 'ru' });
    withAddress('');
    expect(editionProfile()).toEqual({ map_provider: 'google', locale_default: 'en' });
  });
});

describe('uiText', () => {
  it.each([
    ['', 'Да', 'Yes', 'Yes'],
    ['', 'Да', '', 'Да'],
    ['', 'Да', undefined, 'Да'],
    ['?edition=ru', 'Да', 'Yes', 'Да'],
    ['?edition=ru', 'Да', '', 'Да'],
  ])('address %j, %s / %j gives %s', (search, ru, en, shown) => {
    withAddress(search);
    expect(uiText(ru, en)).toBe(shown);
  });
});

describe('edition label and document kinds', () => {
  it('labels both editions with their hosts', () => {
    expect(editionLabel('ru')).toBe('Россия (zorvela.ru)');
    expect(editionLabel('intl')).toBe('International (kovrel.school)');
    expect(editionLabel(undefined)).toBe('International (kovrel.school)');
  });

  it.each([
    ['safety', 'report', 'organization_report'],
    ['ipr', 'plan', 'ipr_plan'],
    ['group', 'plan', 'group_plan'],
    ['consultation', 'report', 'consultation_report'],
    ['other', 'plan', 'other_plan'],
  ])('%s + %s is %s', (category, stage, kind) => {
    expect(documentKindFor(category, stage)).toBe(kind);
  });

  it('labels unknown kinds by their id', () => {
    expect(documentKindLabel('case_report')).toBe('case_report');
    expect(documentKindLabel('ipr_plan')).toBe('План ИПР');
  });
});

describe('command bridge', () => {
  function withBridge(reply) {
    const calls = [];
    globalThis.window = {
      location: { search: '' },
      webkit: { messageHandlers: { kovrel: { postMessage: (m) => (calls.push(m), reply(m)) } } },
    };
    return calls;
  }

  it('hands command, arguments and options to the bridge', async () => {
    const calls = withBridge(() => Promise.resolve(42));
    await expect(invoke('app_version')).resolves.toBe(42);
    expect(calls).toEqual([{ cmd: 'app_version', args: {}, options: undefined }]);
  });

  it('rejects with the back end text and without a bridge', async () => {
    withBridge(() => Promise.reject(new Error('DB is locked')));
    await expect(invoke('db_get_org_profile')).rejects.toThrow('DB is locked');
    delete globalThis.window;
    await expect(invoke('app_version')).rejects.toThrow('command bridge is not available');
  });

  it('freezes dialog options and answers null on cancel', async () => {
    const calls = withBridge((m) => Promise.resolve(m.cmd.endsWith('open') ? null : '/tmp/a.docx'));
    const options = { filters: [{ name: 'Word document', extensions: ['docx'] }] };
    await expect(openDialog(options)).resolves.toBeNull();
    expect(Object.isFrozen(options)).toBe(true);
    await expect(saveDialog({ defaultPath: 'a.docx' })).resolves.toBe('/tmp/a.docx');
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:dialog|open', 'plugin:dialog|save']);
    expect(calls[0].args).toEqual({ options });
  });

  it('shows errors by message, other values as text', () => {
    expect(errorText(new Error('x'))).toBe('x');
    expect(errorText('plain')).toBe('plain');
    expect(errorText({ message: 'from the bridge' })).toBe('from the bridge');
    expect(errorText(undefined)).toBe('');
    expect(errorText(404)).toBe('404');
  });
});

describe('content security policy', () => {
  it('lists the four directives with the product hosts', () => {
    expect(contentSecurityPolicy(readHosts({}))).toBe(
      "default-src 'self' kovrel:; img-src 'self' data: blob: kovrel: https://*.tile.openstreetmap.org; " +
        "style-src 'self' 'unsafe-inline' kovrel:; connect-src 'self' kovrel: https://kovrel.school " +
        'https://*.kovrel.school https://nominatim.openstreetmap.org https://photon.komoot.io ' +
        'https://api.kovrel.school https://api.mirtavo.app',
    );
  });

  it('follows host settings given at build time', () => {
    const policy = contentSecurityPolicy(
      readHosts({
        VITE_KOVREL_API_BASE: 'http://127.0.0.1:9000/',
        VITE_KOVREL_WEB_HOST: 'http://127.0.0.1:9000',
        VITE_KOVREL_NOMINATIM_BASE: 'http://127.0.0.1:9000',
        VITE_KOVREL_PHOTON_BASE: 'http://127.0.0.1:9000',
        VITE_KOVREL_CONSUMER_API_BASE: 'http://127.0.0.1:9000',
        VITE_KOVREL_TILE_SOURCE: 'http://127.0.0.1:9000',
      }),
    );
    expect(policy).toContain("connect-src 'self' kovrel: http://127.0.0.1:9000");
    expect(policy).not.toContain('*.127');
    expect(policy).toContain("img-src 'self' data: blob: kovrel: http://127.0.0.1:9000");
  });
});

describe('values built on first use', () => {
  it('builds nothing until asked, then once, a falsy value included', () => {
    const built = [];
    const table = onFirstUse(() => built.push('built') && 0);
    expect(built).toEqual([]);
    expect([table(), table()]).toEqual([0, 0]);
    expect(built).toEqual(['built']);
  });
});
