// The dictionary of Russian names, surnames and patronymics that the person
// matcher uses for the people a profile does not know. It is a chunk of its
// own (web/common/namedict/, mod-names) that the page fetches after unlock,
// off the launch path: loadNameDictionary() starts the load (once), and
// nameDictionary() gives the table once it is there, null before. The
// generation counts loads, so that matchers built before the table arrived
// can tell they are stale.
let table = null;
let loading = null;
let generation = 0;

const loadChunk = () => import('../namedict/nameTable.js');

export function nameDictionary() {
  return table;
}

export function nameDictionaryGeneration() {
  return generation;
}

// Resolves with the table; a failed load rejects and is tried again on the
// next call.
export function loadNameDictionary(load = loadChunk) {
  if (table) return Promise.resolve(table);
  loading ??= Promise.resolve()
    .then(load)
    .then(
      (module) => {
        table = module.decodeNameTable();
        generation += 1;
        return table;
      },
      (err) => {
        loading = null;
        throw err;
      },
    );
  return loading;
}
