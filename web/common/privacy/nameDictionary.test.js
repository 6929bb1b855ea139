import { describe, expect, it, vi } from 'vitest';

describe('the dictionary of names', () => {
  it('is fetched once, and a guard without it refuses until a later load succeeds', async () => {
    vi.resetModules();
    const { loadNameDictionary, nameDictionary } = await import('./nameDictionary.js');
    const { guardBody, markPeopleReady } = await import('./guard.js');
    markPeopleReady();
    let fail = true;
    const chunk = vi.fn(async () => {
      if (fail) throw new Error('chunk not fetched');
      return import('../namedict/nameTable.js');
    });
    await expect(loadNameDictionary(chunk)).rejects.toThrow('chunk not fetched');
    expect(nameDictionary()).toBe(null);
    // The guard's own load of the chunk fails the same way in this test: it is refused.
    vi.doMock('../namedict/nameTable.js', () => {
      throw new Error('chunk not fetched');
    });
    await expect(guardBody({ message: 'Петя' }, ['message'])).rejects.toMatchObject({ kind: 'privacy', message: expect.stringMatching(/dictionary of names/) });
    vi.doUnmock('../namedict/nameTable.js');
    fail = false;
    const table = await loadNameDictionary(chunk);
    expect(await loadNameDictionary(chunk)).toBe(table);
    expect(chunk).toHaveBeenCalledTimes(2);
    expect(table.parse('пете').map((r) => r.lemma)).toContain('петя');
    expect((await guardBody({ message: 'Петя' }, ['message'])).message).toBe('[Имя №1]');
  }, 30000);

  it('is loaded again after a table that could not be decoded', async () => {
    vi.resetModules();
    const { loadNameDictionary } = await import('./nameDictionary.js');
    const broken = async () => ({
      decodeNameTable: () => {
        throw new Error('bad table');
      },
    });
    await expect(loadNameDictionary(broken)).rejects.toThrow('bad table');
    expect((await loadNameDictionary()).parse('пете').map((r) => r.lemma)).toContain('петя');
  }, 30000);

  it.each([
    ['a title', 'title', 'Закирзянова', 'Закирзяновой плохо', '[Имя №1] плохо'],
    ['a label', 'reception', 'Мама Гайнуллиной', 'Гайнуллину обижают', '[Имя №1] обижают'],
    ['a lead', 'lead', 'Сверчкова Ирина', 'Звонила Сверчковой', 'Звонила [Имя №1]'],
  ])(
    'picks the names of %s learned without it once it arrives',
    async (_, source, name, text, guarded) => {
      vi.resetModules();
      vi.doMock('../namedict/nameTable.js', () => {
        throw new Error('chunk not fetched');
      });
      const { startKnownPeople, stopKnownPeople } = await import('./knownPeople.js');
      const { guardText } = await import('./guard.js');
      const { peopleTable } = await import('../../../tests/support/peopleTable.mjs');
      const table = peopleTable();
      table.write({ 'case:c1/0': { source, names: [name] } });
      await startKnownPeople(table.backend());
      vi.doUnmock('../namedict/nameTable.js');
      try {
        expect(await guardText(text)).toBe(guarded);
      } finally {
        stopKnownPeople();
      }
    },
    30000,
  );
});
