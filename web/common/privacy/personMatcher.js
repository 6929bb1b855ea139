// The person matcher (names.js, with the declension library it uses) is a
// chunk of its own, mod-privacy, that the page asks for when a password is
// sent to unlock, off the launch path: loadPersonMatcher() starts the load
// (once; a failed load is tried again on the next call), and personMatcher()
// gives the module once it is there. Before that, nothing can be
// pseudonymised: the workspace opens only once the matcher is loaded, and the
// outgoing guard waits for it.
let matcher = null;
let loading = null;

const loadChunk = () => import('./names.js');

export function loadPersonMatcher(load = loadChunk) {
  if (matcher) return Promise.resolve(matcher);
  loading ??= Promise.resolve()
    .then(load)
    .then(
      (module) => {
        matcher = module;
        return module;
      },
      (err) => {
        loading = null;
        throw err;
      },
    );
  return loading;
}

export function personMatcherLoaded() {
  return matcher !== null;
}

// The matcher's module; throws while it is not loaded.
export function personMatcher() {
  if (!matcher) throw new Error('the person matcher is not loaded yet');
  return matcher;
}
