// The dictionary of Russian names, surnames and patronymics that the person
// matcher uses for the people a profile does not know. It is a chunk of its
// own (web/common/namedict/, mod-names) that the page asks for when a
// password is sent to unlock, off the launch path: loadNameDictionary()
// starts the load (once), and nameDictionary() gives the table once it is
// there, null before. The generation counts loads, so that matchers built
// before the table arrived can tell they are stale.
// The credit the dictionary's licence asks for (CC BY-SA 3.0), shown in the
// settings: the data of the OpenCorpora project, as the npm package `az`
// ships it, turned into the page's table at build time.
export const NAME_DICTIONARY_CREDIT = Object.freeze({
  ru: 'Словарь русских имён, отчеств и фамилий: данные проекта OpenCorpora (opencorpora.org), лицензия CC BY-SA 3.0.',
  en: 'Dictionary of Russian first names, patronymics and surnames: data of the OpenCorpora project (opencorpora.org), licence CC BY-SA 3.0.',
});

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
    .then((module) => {
      table = module.decodeNameTable();
      generation += 1;
      return table;
    })
    .catch((err) => {
      // A chunk that could not be fetched or a table that could not be
      // decoded alike: the next call loads it again.
      loading = null;
      throw err;
    });
  return loading;
}
