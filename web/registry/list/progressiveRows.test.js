import { describe, expect, it } from 'vitest';
import { rowsToDraw } from './progressiveRows.js';

const id = (r) => r;
const drawn = (...ids) => new Set(ids);

describe('rows drawn of a long list', () => {
  it.each([
    ['a first read draws its first rows', ['a', 'b', 'c', 'd'], drawn(), 2, ['a', 'b'], false],
    ['the next slice follows them', ['a', 'b', 'c', 'd'], drawn('a', 'b'), 2, ['a', 'b', 'c', 'd'], true],
    // Rows imported among the old ones: the old stay, the first new join them.
    ['a list read again keeps every row it drew', ['a', 'n1', 'b', 'n2', 'c', 'n3'], drawn('a', 'b', 'c'), 1, ['a', 'n1', 'b', 'c'], false],
    ['a row gone from the list is not drawn', ['a', 'c'], drawn('a', 'b', 'c'), 0, ['a', 'c'], true],
    ['a new order keeps the drawn rows in it', ['c', 'b', 'a'], drawn('a', 'b', 'c'), 0, ['c', 'b', 'a'], true],
    ['an empty list draws nothing', [], drawn('a'), 5, [], true],
  ])('%s', (_, list, before, budget, rows, complete) => expect(rowsToDraw(list, id, before, budget)).toEqual({ rows, complete }));
});
