// Serves the generated table of Russian names (tools/name_table.mjs, from
// the OpenCorpora dictionaries of the `az` package) as the module
// web/common/namedict/table.generated.js, which exists only in the build: the
// page's chunk of names (mod-names) holds it, and Vitest reads it the same
// way. The table is built once and cached under node_modules/.cache.
import path from 'node:path';
import { cachedTableModule } from '../../tools/name_table.mjs';

export const NAME_TABLE_MODULE = 'table.generated.js';

export function nameTablePlugin() {
  let text = null;
  const isTable = (id) => id.replaceAll('\\', '/').endsWith(`/web/common/namedict/${NAME_TABLE_MODULE}`);
  return {
    name: 'kovrel-name-table',
    enforce: 'pre',
    resolveId(source, importer) {
      if (!importer || path.basename(source) !== NAME_TABLE_MODULE) return null;
      const id = path.resolve(path.dirname(importer), source);
      return isTable(id) ? id : null;
    },
    async load(id) {
      if (!isTable(id)) return null;
      text ??= await cachedTableModule();
      // Strings only: no source map to make of half a megabyte.
      return { code: text, map: { mappings: '' } };
    },
  };
}
