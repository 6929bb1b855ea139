// Leaks the privacy oracle sees on existing roads that the page's outgoing
// guard does not mend yet. Each entry names the test, the kind and the
// declared value (as the oracle reports it) and why; the runner lets such a
// leak pass and fails when an entry is no longer seen, so that the list only
// shrinks: an entry goes when the guard learns its form.
export const KNOWN_GAPS = [];

// Rows of the planted-leak table (oracle.test.mjs) that today's outgoing
// guard lets through, with what it misses. The rows must keep leaking until
// the guard learns them; then their entries go.
export const GUARD_GAPS = new Map([]);

export function knownGapOf(test, leak, gaps = KNOWN_GAPS) {
  return gaps.find((g) => g.test === test && g.kind === leak.kind && g.value === leak.value) ?? null;
}

// Entries of tests that ran without showing their leak.
export function staleGaps(ran, seen, gaps = KNOWN_GAPS) {
  return gaps.filter((g) => ran.has(g.test) && !seen.has(g));
}
