// Display rules of the grouped pickers: the open/closed mode kept in local
// storage, and the groups shown while a search runs.
export const GROUPS_MODE_KEY = 'terminal.taxonomy.groupsMode';

export function readGroupsMode(storage = globalThis.localStorage) {
  try {
    return storage?.getItem(GROUPS_MODE_KEY) === 'collapsed' ? 'collapsed' : 'expanded';
  } catch {
    return 'expanded';
  }
}

export function writeGroupsMode(mode, storage = globalThis.localStorage) {
  try {
    storage?.setItem(GROUPS_MODE_KEY, mode);
  } catch {
    // The mode then holds for the picker on screen only.
  }
}

// While searching, only the groups with matching entries, each with only its
// matches; otherwise every group.
export function visibleGroups(groups, query, matches) {
  if (String(query ?? '').trim() === '') return groups;
  return groups.map((g) => ({ ...g, entries: g.entries.filter((e) => matches(e, query)) })).filter((g) => g.entries.length > 0);
}
