// Leaks the privacy oracle sees on existing roads that the page's outgoing
// guard does not mend yet. Each entry names the test, the kind and the
// declared value (as the oracle reports it) and why; the runner lets such a
// leak pass and fails when an entry is no longer seen, so that the list only
// shrinks: an entry goes when the guard learns its form.
export const KNOWN_GAPS = [
  {
    test: 'privacy_forms.e2e.mjs › storedPeopleTypedInTheirEverydayFormsLeaveNothing',
    kind: 'birth date',
    value: '2016-08-19',
    why: '"19 авг. 2016" and "08/19/2016": an abbreviated month name, month first',
  },
  {
    test: 'privacy_forms.e2e.mjs › storedPeopleTypedInTheirEverydayFormsLeaveNothing',
    kind: 'address',
    value: 'ул. Рябиновая, д. 9, кв. 31',
    why: '"Рябиновой 9-31": the stored home address as street, house and flat',
  },
  {
    test: 'privacy_forms.e2e.mjs › storedPeopleTypedInTheirEverydayFormsLeaveNothing',
    kind: 'name',
    value: 'Черепанова Дарья',
    why: '"Черепа-\\nновой": a surname split at a line end, at a sentence start',
  },
];

// Rows of the planted-leak table (oracle.test.mjs) that today's outgoing
// guard lets through, with what it misses. The rows must keep leaking until
// the guard learns them; then their entries go.
export const GUARD_GAPS = new Map([
  ['a name split at a line end', '"Бересто-\\nву": a hyphen and a line end inside a name'],
  ['a birth date written as 19 авг. 2012', 'abbreviated month names'],
  ['a birth date written as 19 авг 2012', 'abbreviated month names without a dot'],
  ['a birth date written as 08/19/2012', 'month first'],
  ['a birth date written as 19 08 2012', 'spaces as separators'],
  ['a birth date written as 19-08.2012', 'mixed separators'],
  ['a birth date written as 2012.08.19', 'year first with dots'],
  ['a birth date written as Aug 19, 2012', 'English month names'],
  ['a birth date written as 19 August 2012', 'English month names'],
  ['a home address written as Кленовая 14-52', 'no stored addresses'],
  ['a home address written as улице Кленовой, дом 14, квартира 52', 'declined keywords, no stored addresses'],
  ['a home address written as живёт в доме 14 по Кленовой', 'no stored addresses'],
  ['a home address written as [Адрес], д. 14, кв. 52', 'the keyword rule masks the street and leaves house and flat'],
]);

export function knownGapOf(test, leak, gaps = KNOWN_GAPS) {
  return gaps.find((g) => g.test === test && g.kind === leak.kind && g.value === leak.value) ?? null;
}

// Entries of tests that ran without showing their leak.
export function staleGaps(ran, seen, gaps = KNOWN_GAPS) {
  return gaps.filter((g) => ran.has(g.test) && !seen.has(g));
}
