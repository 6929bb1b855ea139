// The chunk's entry: the generated table (web/build/nameTable.js) read into
// the dictionary's lookups.
import { decodeNameTable as decode } from './decodeTable.js';
import * as table from './table.generated.js';

export function decodeNameTable() {
  return decode(table);
}
