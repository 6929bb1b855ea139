// The case artifacts object: the page's own JSON record of a case, read whole
// and written back whole. This module holds the pure rules; the read-merge-
// write through the back end is in ../artifactsStore.js.
import { analysisId } from '../../ids.js';

// A patch value that removes its key from the stored object (a null value,
// by contrast, is stored as null).
export const REMOVE = Symbol('remove artifacts key');

const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function nowIso() {
  return new Date().toISOString();
}

// The stored text as an object: missing, blank, "{}", unreadable or non-object
// text reads as the empty object.
export function parseArtifactsText(text) {
  if (typeof text !== 'string') return {};
  const t = text.trim();
  if (t === '' || t === '{}') return {};
  try {
    const value = JSON.parse(t);
    return isPlainObject(value) ? value : {};
  } catch {
    return {};
  }
}

// The merge rules: every current key, every patch key over it, except
// expert_by_participant (laid over alias by alias) and ai_analyses (appended)
// when the patch gives them a value; REMOVE drops a key; updated_at is now.
export function mergeArtifacts(current, patch, now = nowIso()) {
  const base = isPlainObject(current) ? current : {};
  const out = { ...base };
  for (const [key, value] of Object.entries(patch ?? {})) {
    if (value === REMOVE) {
      delete out[key];
    } else if (key === 'expert_by_participant' && isPlainObject(value)) {
      out[key] = { ...(isPlainObject(base[key]) ? base[key] : {}), ...value };
    } else if (key === 'ai_analyses' && Array.isArray(value)) {
      out[key] = [...(Array.isArray(base[key]) ? base[key] : []), ...value];
    } else {
      out[key] = value;
    }
  }
  out.updated_at = now;
  return out;
}

export function artifactsText(object) {
  return JSON.stringify(object);
}

export function datedText(text, savedAt = nowIso()) {
  return { text, saved_at: savedAt };
}

// The patch that stores a final conclusion of a situation.
export function situationReportPatch(text, savedAt = nowIso()) {
  return { situation_report: datedText(text, savedAt) };
}

// The patch that stores a situation's notes, or removes them when they are
// empty after sanitising.
export function situationNotesPatch(sanitized) {
  const text = String(sanitized ?? '').trim();
  return { situation_notes_append: text === '' ? REMOVE : text };
}

export function newAiAnalysisEntry(label, text, now = new Date()) {
  return { id: analysisId(now), label, text, saved_at: now.toISOString() };
}
