// What the group-session and programme records share: fresh ids, the stored
// JSON texts, the partial update payload, the add-then-update save whose
// half-done failure still says the record stands, and the list read.
import { errorText, invoke } from '../../common/invoke.js';
import { uuidOrTimeId } from '../../common/ids.js';

// A random UUID, else prefix + the time in base 36.
export function newRecordId(prefix) {
  return uuidOrTimeId(prefix);
}

// A stored JSON text read as an object: null when blank, "{}", not JSON or
// not an object.
export function storedObject(text) {
  const t = String(text ?? '').trim();
  if (t === '' || t === '{}') return null;
  try {
    const v = JSON.parse(t);
    return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : null;
  } catch {
    return null;
  }
}

// The payload of an update: each key of `keys` whose change is given, in
// that order; `artifacts` (an object) goes as the JSON text artifacts_json.
function updatePayload(changes, keys) {
  const payload = {};
  for (const key of keys) {
    if (key === 'artifacts_json') {
      if (changes.artifacts !== undefined && changes.artifacts !== null) payload.artifacts_json = JSON.stringify(changes.artifacts);
    } else if (changes[key] !== undefined) payload[key] = changes[key];
  }
  return payload;
}

// The trimmed texts of `keys` and the artifacts, or null when none is given.
function followUpChanges(values, keys) {
  const changes = {};
  for (const key of keys) changes[key] = String(values[key] ?? '').trim();
  const hasArtifacts = values.artifacts !== undefined && values.artifacts !== null;
  if (hasArtifacts) changes.artifacts = values.artifacts;
  return hasArtifacts || keys.some((k) => changes[k] !== '') ? changes : null;
}

// A failure after the insert: the record stands, so the next save must be an
// update. `stored` tells the screen so.
export class SavedWithFailure extends Error {
  constructor(cause) {
    super(errorText(cause));
    this.stored = true;
    this.cause = cause;
  }
}

// The list, update and add wrappers of one kind of record. `kind` names its
// commands, the id argument, the insert's arguments (argument name → value
// key), the update payload's keys in order and the texts the insert does not
// take. Each wrapper rejects with the command's text; an add whose follow-up
// update fails rejects with a SavedWithFailure.
export function recordCommands(kind) {
  const list = (call = invoke) => call(kind.list, {});
  const update = (id, changes, call = invoke) => call(kind.update, { [kind.idArg]: id, payload: updatePayload(changes, kind.payloadKeys) });
  const add = async (values, call = invoke) => {
    const args = Object.fromEntries(Object.entries(kind.insertArgs).map(([arg, key]) => [arg, values[key]]));
    const changes = followUpChanges(values, kind.followUpKeys);
    await call(kind.add, args);
    if (changes === null) return;
    try {
      await update(values[kind.idKey], changes, call);
    } catch (err) {
      throw new SavedWithFailure(err);
    }
  };
  return { list, update, add };
}
