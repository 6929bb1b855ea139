// The names a test's data folder stores, read for one purpose: to catch a test
// that stores people without declaring them to the privacy oracle. It reads
// the plain lists (registry entries, case participants, calendar clients,
// website leads) through their own commands; the oracle never matches on
// what this finds, only on what the test declares.
import { buildOracle, fold } from './oracle.mjs';

const text = (v) => (typeof v === 'string' ? v.trim() : '');

// The name of a registry list entry, an array
// [case_id, created_at, updated_at, title, full_name, …] or, with notes, an
// object with its registry_profile.
function registryNames(entry) {
  if (Array.isArray(entry)) return [text(entry[4])];
  const profile = entry?.registry_profile ?? {};
  return [text(profile.full_name), text(profile.contact_person)];
}

// {names, unreadable}: every stored name, or why the folder could not be
// read (a locked or missing profile).
export async function storedNames(invoke) {
  const profiles = await invoke('db_list_profiles').catch(() => null);
  if (Array.isArray(profiles) && profiles.length === 0) return { names: [], unreadable: null };
  try {
    const names = [];
    for (const entry of (await invoke('db_list_registry_subjects', { withNotes: true })) ?? []) names.push(...registryNames(entry));
    for (const summary of (await invoke('db_list_case_summaries', {})) ?? []) {
      if (!(summary?.participant_count > 0)) continue;
      for (const alias of (await invoke('db_list_case_aliases_local', { caseId: summary.case_id })) ?? []) names.push(text(alias?.real_name));
    }
    // A group event's slot holds the event's title, not a client.
    for (const slot of (await invoke('db_list_calendar_slots', {})) ?? []) if (slot?.visit_status !== 'group') names.push(text(slot?.client_name));
    const leads = await invoke('inbox_list_leads', { centerId: null, limit: 1000 }).catch(() => []);
    for (const lead of leads ?? []) names.push(text(lead?.name));
    return { names: [...new Set(names.filter((n) => n !== ''))], unreadable: null };
  } catch (e) {
    return { names: [], unreadable: e?.message ?? String(e) };
  }
}

// The capitalised words of the stored names that no declaration covers.
export function undeclaredNames(names, declarations) {
  const oracle = buildOracle(declarations);
  return names.filter((name) =>
    name
      .split(/[\s\-,;()«»"'.]+/)
      .filter((w) => [...w].length >= 3 && w[0] !== w[0].toLowerCase())
      .some((w) => !oracle.words.has(fold(w))),
  );
}
