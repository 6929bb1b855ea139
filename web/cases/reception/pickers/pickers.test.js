import { describe, expect, it } from 'vitest';
import { uploadCustomThemes } from './customThemes.js';
import { readGroupsMode, visibleGroups, writeGroupsMode } from './groupsMode.js';

function memoryStorage(initial = {}) {
  const data = { ...initial };
  return { data, getItem: (k) => (k in data ? data[k] : null), setItem: (k, v) => void (data[k] = String(v)) };
}
const broken = {
  getItem: () => {
    throw new Error('denied');
  },
  setItem: () => {
    throw new Error('denied');
  },
};

describe('display mode of the grouped pickers', () => {
  it.each([
    [memoryStorage(), 'expanded'],
    [memoryStorage({ 'terminal.taxonomy.groupsMode': 'collapsed' }), 'collapsed'],
    [memoryStorage({ 'terminal.taxonomy.groupsMode': 'other' }), 'expanded'],
    [broken, 'expanded'],
  ])('reads %j as %s', (storage, mode) => {
    expect(readGroupsMode(storage)).toBe(mode);
  });

  it('stores the mode and ignores a storage that refuses', () => {
    const s = memoryStorage();
    writeGroupsMode('collapsed', s);
    expect(s.data['terminal.taxonomy.groupsMode']).toBe('collapsed');
    expect(() => writeGroupsMode('expanded', broken)).not.toThrow();
  });

  it('shows only the groups with matches while searching', () => {
    const groups = [
      {
        id: 'a',
        entries: [
          { id: 'x', label: 'Тревога' },
          { id: 'y', label: 'Сон' },
        ],
      },
      { id: 'b', entries: [{ id: 'z', label: 'Деньги' }] },
    ];
    const matches = (e, q) => e.label.toLowerCase().includes(q.trim().toLowerCase());
    expect(visibleGroups(groups, '  ', matches)).toBe(groups);
    expect(visibleGroups(groups, 'тре', matches)).toEqual([{ id: 'a', entries: [{ id: 'x', label: 'Тревога' }] }]);
  });
});

describe('own theme wordings upload', () => {
  function recorder(status = 200) {
    const sent = [];
    const fetchImpl = async (url, init) => {
      sent.push({ url, headers: init.headers, body: JSON.parse(init.body) });
      return new Response(JSON.stringify({ ok: true }), { status });
    };
    return { sent, deps: { fetchImpl, base: 'http://fake' } };
  }

  it('sends nothing without own wordings', async () => {
    const r = recorder();
    await uploadCustomThemes({ customThemes: ['  '], catalogKeys: ['REL_FAM'], commercial: true }, r.deps);
    expect(r.sent).toEqual([]);
  });

  it('sends the wordings pseudonymised, at most twelve', async () => {
    const r = recorder();
    const names = new Map([['Зинаида Журавлёва', '[Родитель №1]']]);
    const wordings = ['Зинаида Журавлёва просит перезвонить 8 903 765 43 21', ...Array.from({ length: 14 }, (_, i) => `тема ${i}`)];
    await uploadCustomThemes({ customThemes: wordings, intakeThemeIds: ['divorce'], commercial: false, source: 'visit_tags', markers: names }, r.deps);
    expect(r.sent).toHaveLength(1);
    const { url, headers, body } = r.sent[0];
    expect(url).toBe('http://fake/api/terminal/taxonomy/intake-custom');
    expect(headers['Content-Type']).toBe('application/json');
    expect(body.custom_themes).toHaveLength(12);
    expect(body.custom_themes[0]).toBe('[Родитель №1] просит перезвонить [Телефон]');
    expect(body).toMatchObject({ catalog_keys: [], intake_theme_ids: ['divorce'], consumer_app: 'mirtavo', source: 'visit_tags', lang: 'ru' });
  });

  it('never fails', async () => {
    const r = recorder(500);
    await expect(uploadCustomThemes({ customThemes: ['тема'] }, r.deps)).resolves.toBeUndefined();
    await expect(
      uploadCustomThemes(
        { customThemes: ['тема'] },
        {
          base: 'http://fake',
          fetchImpl: async () => {
            throw new Error('offline');
          },
        },
      ),
    ).resolves.toBeUndefined();
  });
});
