// The one way a case's artifacts are written: read, merge, write back whole,
// one change of a case after another. Every screen that changes artifacts
// (cases, consultations, reception, inbox, registry, plans) goes through
// updateCaseArtifacts, so two overlapping saves of one case never lose a
// change; changes of different cases run independently.
import { getCaseArtifactsText, writeCaseArtifactsText } from './api.js';
import { artifactsText, mergeArtifacts, parseArtifactsText } from './model/artifacts.js';

const tails = new Map();

function caseKey(caseId) {
  return String(caseId ?? '').trim();
}

// Runs task after every earlier task of the same case has settled.
function enqueue(caseId, task) {
  const key = caseKey(caseId);
  const before = tails.get(key) ?? Promise.resolve();
  const run = before.then(task);
  const tail = run.then(
    () => undefined,
    () => undefined,
  );
  tails.set(key, tail);
  tail.then(() => {
    if (tails.get(key) === tail) tails.delete(key);
  });
  return run;
}

export async function loadCaseArtifacts(caseId) {
  return parseArtifactsText(await getCaseArtifactsText(caseId));
}

// patchFn(current) gives the keys to change (see mergeArtifacts), or null to
// write nothing; it runs inside the case's turn, so it sees every earlier
// change. Resolves with the object as written (or as read, when nothing was
// written); rejects with the command's error and leaves the stored object as
// it was.
export function updateCaseArtifacts(caseId, patchFn) {
  return enqueue(caseId, async () => {
    const current = await loadCaseArtifacts(caseId);
    const patch = await patchFn(current);
    if (patch == null) return current;
    const merged = mergeArtifacts(current, patch);
    await writeCaseArtifactsText(caseId, artifactsText(merged));
    return merged;
  });
}

export function mergeCaseArtifacts(caseId, patch) {
  return updateCaseArtifacts(caseId, () => patch);
}

// Resolves once every change of the case queued so far has settled.
export function settledCaseArtifacts(caseId) {
  return tails.get(caseKey(caseId)) ?? Promise.resolve();
}

// A field saved as the user types (the final conclusion): every change is
// merged through the case's queue at once, with no wait, so an edit followed
// by closing or reloading the window is already on its way. Changes that
// arrive while this field's merge still waits for its turn ride on it: the
// patch is built from the latest value when the turn comes, so at most one
// merge of the field waits and the stored text always ends equal to the last
// typed text. flush() resolves once the latest value is merged (before an
// export); dispose() flushes and stops. A failed merge stays pending and is
// tried again by the next change, flush or dispose.
export function createLatestValueMerge(caseId, patchForValue, { onSaved, onError } = {}) {
  let latest;
  let pending = false;
  let waiting = null;
  let disposed = false;

  const merge = () => {
    if (waiting) return waiting;
    const run = updateCaseArtifacts(caseId, () => {
      // This merge's turn: later changes queue the next one.
      waiting = null;
      if (!pending) return null;
      pending = false;
      return patchForValue(latest);
    }).then(
      (merged) => {
        onSaved?.(merged);
        return merged;
      },
      (err) => {
        // A read that failed before the turn began leaves this merge waiting.
        if (waiting === run) waiting = null;
        // Kept pending, so the next change, flush or dispose tries again.
        pending = true;
        onError?.(err);
        return undefined;
      },
    );
    waiting = run;
    return run;
  };

  const flush = () => (pending ? merge() : settledCaseArtifacts(caseId));

  return {
    push(value) {
      if (disposed) return;
      latest = value;
      pending = true;
      merge();
    },
    flush,
    dispose() {
      const done = flush();
      disposed = true;
      return done;
    },
    get pending() {
      return pending;
    },
  };
}
