// Leaks the privacy oracle sees on existing roads that the page's outgoing
// guard does not mend yet. Each entry names the test, the kind and the
// declared value (as the oracle reports it) and why; the runner lets such a
// leak pass and fails when an entry is no longer seen, so that the list only
// shrinks. It should be empty.
export const KNOWN_GAPS = [];

// Rows of the planted-leak table (oracle.test.mjs) that today's outgoing
// guard lets through, with what it misses. The rows must keep leaking until
// the guard learns them; then their entries go.
export const GUARD_GAPS = new Map([
  [
    'a person imported from a spreadsheet while the profile is open',
    'people written by a command the guard does not hook stay unknown: the birth date and the local number leave',
  ],
  ['a birth date stored as typed, not in ISO form', 'a stored date that is not yyyy-mm-dd is never masked'],
  ['a known name with letters outside а–я', 'letters outside а–я end a word, so the name is not found'],
  ['a known name in Latin letters with diacritics', 'letters outside a–z end a word, so the name is not found'],
  ['the title of a pseudonym card', 'titles are never read as names'],
  ['a website lead the guard could not read', 'a lead the guard did not read is unknown; a surname alone passes'],
  ['a birth date the profile does not store, beside "г. р."', 'only stored birth dates are masked'],
  ['a parent typed into a form not saved yet', 'an unsaved name is unknown; the patronymic passes'],
  ['everyday forms of a known first name', 'diminutives and irregular cases of known names are not known'],
  ['a known first name that is a common word, at a sentence start', 'a first name that is a common word stays'],
  ['a relative named by a kinship word', 'a first name outside the name list passes after a kinship word'],
]);

export function knownGapOf(test, leak, gaps = KNOWN_GAPS) {
  return gaps.find((g) => g.test === test && g.kind === leak.kind && g.value === leak.value) ?? null;
}

// Entries of tests that ran without showing their leak.
export function staleGaps(ran, seen, gaps = KNOWN_GAPS) {
  return gaps.filter((g) => ran.has(g.test) && !seen.has(g));
}
