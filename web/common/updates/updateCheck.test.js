import { describe, expect, it } from 'vitest';
import { checkForTerminalUpdate, compareVersions, normalizeVersion, trustedDownloadUrl } from './updateCheck.js';

const manifest = {
  schema_version: 1,
  product: 'kovrel-terminal',
  channel: 'stable',
  version: 'v1.0.0',
  published_at: ' 2026-01-01 ',
  download_url: ' https://kovrel.school/terminal/setup.exe ',
  sha256: ' abc ',
  message: '  ',
};

function answering(body, status = 200) {
  const calls = [];
  const f = async (url, init) => {
    calls.push({ url, init });
    return { status, json: async () => (body instanceof Error ? Promise.reject(body) : body) };
  };
  f.calls = calls;
  return f;
}

describe('versions', () => {
  it.each([
    ['1.2', '1.2.0', 0],
    ['1.2.3-beta', '1.2.3', 0],
    ['1.2.3-rc.1', '1.2.3', 1],
    ['0.0.1-rc.2', '0.0.1', 1],
    ['0.0.1-beta', '0.0.1', 0],
    ['v1.0.0', '0.0.1', 1],
    ['', '0.0.1', -1],
    ['2.0rc1', '2.0', 0],
    ['1..2', '1.0.2', 0],
  ])('%s vs %s is %d', (a, b, r) => expect(compareVersions(a, b)).toBe(r));

  it('drops one leading v', () => {
    expect(normalizeVersion(' vv1 ')).toBe('v1');
  });
});

describe('checkForTerminalUpdate', () => {
  it('offers a newer version and sends nothing but the request', async () => {
    const f = answering(manifest);
    const r = await checkForTerminalUpdate('0.0.1', { fetchImpl: f, manifestUrl: 'https://kovrel.school/terminal/latest.json' });
    expect(r.status).toBe('update-available');
    expect(r.latest).toEqual({
      schema_version: 1,
      product: 'kovrel-terminal',
      channel: 'stable',
      version: '1.0.0',
      published_at: '2026-01-01',
      download_url: 'https://kovrel.school/terminal/setup.exe',
      sha256: 'abc',
    });
    expect(f.calls[0].url).toBe('https://kovrel.school/terminal/latest.json');
    expect(f.calls[0].init.headers).toEqual({ Accept: 'application/json' });
    expect(f.calls[0].init.body).toBeUndefined();
  });

  it.each([
    [{ ...manifest, version: '0.0.1' }, 200, 'up-to-date', undefined],
    [{ ...manifest, version: undefined }, 200, 'up-to-date', undefined],
    [{ ...manifest, schema_version: '1' }, 200, 'unavailable', 'Update check failed: Error: Unsupported update manifest schema_version'],
    [{ ...manifest, channel: 'beta' }, 200, 'unavailable', 'Update check failed: Error: Unexpected update manifest channel'],
    [{ ...manifest, published_at: ' ' }, 200, 'unavailable', 'Update check failed: Error: Update manifest field published_at must be non-empty'],
    [[], 200, 'unavailable', 'Update check failed: Error: Unsupported update manifest schema_version'],
    [null, 200, 'unavailable', 'Update check failed: Error: Update manifest must be an object'],
    [manifest, 404, 'unavailable', 'Update manifest responded with HTTP 404.'],
    [new SyntaxError('bad json'), 200, 'unavailable', 'Update check failed: Error: Update manifest must be an object'],
  ])('%#: %s', async (body, status, result, notice) => {
    const r = await checkForTerminalUpdate('0.0.1', { fetchImpl: answering(body, status) });
    expect(r.status).toBe(result);
    expect(r.notice).toBe(notice);
  });

  it('aborts a silent manifest host at its time limit', async () => {
    const hang = (_, init) =>
      new Promise((_, reject) => init.signal.addEventListener('abort', () => reject(new DOMException('signal is aborted without reason', 'AbortError'))));
    const r = await checkForTerminalUpdate('0.0.1', { fetchImpl: hang, timeoutMs: 20 });
    expect(r).toEqual({ status: 'unavailable', currentVersion: '0.0.1', notice: 'Update check failed: Error: request timed out after 20 ms' });
  });

  it('refuses a blank running version', async () => {
    await expect(checkForTerminalUpdate(' v ')).rejects.toThrow('checkForTerminalUpdate: currentVersion must be non-empty');
  });
});

describe('installer links', () => {
  it.each([
    ['https://kovrel.school/terminal/setup.exe', true],
    ['https://dl.kovrel.school/setup.exe', true],
    ['http://kovrel.school/setup.exe', false],
    ['https://kovrel.school.evil.org/setup.exe', false],
    ['https://evilkovrel.school/setup.exe', false],
    ['https://user@kovrel.school/setup.exe', false],
    ['file:///etc/passwd', false],
    ['not a url', false],
  ])('%s offered: %s', (url, offered) => {
    expect(trustedDownloadUrl(url) !== null).toBe(offered);
  });
});
