// The AI session id that ties a user's AI requests into one conversation.
// It belongs to the unlocked profile: each profile keeps its own id in the
// web storage, every unlock starts a new conversation (the ids of other
// profiles and of earlier unlocks are removed) and a lock removes it, so no
// two profiles on one installation ever send the same id.
import { randomUuid } from '../ids.js';
const KEY = 'terminal_ai_session';

let activeProfile = null;

function storageOf(storage) {
  if (storage !== undefined) return storage;
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function aiSessionKey(profileSlug) {
  return `${KEY}:${profileSlug}`;
}

export function newUuid() {
  return randomUuid();
}

function removeAllIds(store) {
  if (!store) return;
  try {
    const keys = [];
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i);
      if (key === KEY || key?.startsWith(`${KEY}:`)) keys.push(key);
    }
    for (const key of keys) store.removeItem(key);
  } catch {
    // storage that cannot be used holds nothing to remove
  }
}

// After a successful unlock of the profile.
export function beginAiSession(profileSlug, storage) {
  removeAllIds(storageOf(storage));
  activeProfile = typeof profileSlug === 'string' && profileSlug !== '' ? profileSlug : null;
}

// When the profile is locked.
export function endAiSession(storage) {
  removeAllIds(storageOf(storage));
  activeProfile = null;
}

// The stored id of the unlocked profile, created at the first request that
// needs it. Without an unlocked profile, or when the storage cannot be used,
// every call gives a fresh id that is not kept.
export function readAiSessionId(storage) {
  const store = storageOf(storage);
  if (activeProfile === null || !store) return newUuid();
  try {
    const key = aiSessionKey(activeProfile);
    const stored = store.getItem(key);
    if (typeof stored === 'string' && stored !== '') return stored;
    const id = newUuid();
    store.setItem(key, id);
    return id;
  } catch {
    return newUuid();
  }
}

export function storeAiSessionId(id, storage) {
  const store = storageOf(storage);
  if (activeProfile === null || !store || typeof id !== 'string' || id === '') return;
  try {
    store.setItem(aiSessionKey(activeProfile), id);
  } catch {
    // a storage failure only loses the conversation's continuity
  }
}
