// The guard's read of the list after unlock, bundled for guard_heap_jsc
// (bench/page/guard_heap.mjs): the saved answers of the ranges
// (ANSWERS/NN.json) filed as startKnownPeople files them, or, in MODE
// "empty", the one empty page of a profile whose list is emptied (the floor,
// which holds the saved texts too).
import { startKnownPeople } from '../../web/common/privacy/knownPeople.js';
import { loadNameDictionary } from '../../web/common/privacy/nameDictionary.js';
import { loadPersonMatcher } from '../../web/common/privacy/personMatcher.js';

const { readText, RESULT } = globalThis;
const [mode, folder] = globalThis.MODE.split(':');
const answers = [];
for (let i = 0; ; i += 1) {
  const text = readText(`${folder}/${String(i).padStart(2, '0')}.json`);
  if (text === '') break;
  answers.push(text);
}
const empty =
  '{"ids":[],"kinds":[],"row_kinds":[],"names":[],"phones":[],"emails":[],"birth_dates":[],"addresses":[],"next_after_change":1,"more":false,"last_id":0}';

// Each answer read from a text of its own, as the bridge gives a new one each time.
function call(cmd, args) {
  if (cmd === 'terminal_get_config') return Promise.resolve(null);
  const text = mode === 'full' ? answers[Math.floor(args.afterId / args.limit)] : empty;
  return Promise.resolve(JSON.parse(` ${text ?? empty}`.slice(1)));
}

Promise.all([loadPersonMatcher(), loadNameDictionary()]).then(() => {
  RESULT.go = () =>
    startKnownPeople(call, { after: Promise.resolve() }).then(
      () => (RESULT.phase = 'ready'),
      (err) => (RESULT.error = String(err?.stack ?? err)),
    );
});
