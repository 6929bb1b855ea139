import { describe, expect, it } from 'vitest';
import { latinKey } from './latinNames.js';

// The key a name's spellings in either alphabet share: its consonants'
// classes, a run of one class once (vowels between them do not part it).
describe('latinKey', () => {
  it.each([
    ['журавлёва', 'Zrvlv'],
    ['шишкин', 'Skn'],
    ['анна', 'n'],
    ['кок', 'k'],
    ['щеглов', 'Wglv'],
    ['иванов-петров', 'vnvptrv'],
    ['мариz', 'mr'],
    ['zhuravleva', 'Zrvlv'],
    ['shishkin', 'Skn'],
    ['chekhov', 'Chv'],
  ])('%s → %s', (word, key) => {
    expect(latinKey(word)).toBe(key);
  });
});
