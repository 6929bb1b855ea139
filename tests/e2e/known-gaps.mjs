// Leaks the privacy oracle sees on existing roads that the page's outgoing
// guard does not mend yet. Each entry names the test, the kind and the
// declared value (as the oracle reports it) and why; the runner lets such a
// leak pass and fails when an entry is no longer seen, so that the list only
// shrinks: an entry goes when the guard learns its form.
export const KNOWN_GAPS = [
  {
    test: 'privacy_forms.e2e.mjs › storedPeopleTypedInTheirEverydayFormsLeaveNothing',
    kind: 'name',
    value: 'Карпова Ульяна Денисовна',
    why: '"Уля-Улечка": everyday forms of Ульяна, joined by a hyphen',
  },
  {
    test: 'privacy_forms.e2e.mjs › storedPeopleTypedInTheirEverydayFormsLeaveNothing',
    kind: 'name',
    value: 'Кожевникова Таисия',
    why: '"Тасенька": an everyday form of Таисия whose root starts inside the name',
  },
  {
    test: 'privacy_forms.e2e.mjs › storedPeopleTypedInTheirEverydayFormsLeaveNothing',
    kind: 'name',
    value: 'Рябов Всеволод',
    why: '"Севка": an everyday form of Всеволод that is also an ordinary noun',
  },
  {
    test: 'privacy_forms.e2e.mjs › storedPeopleTypedInTheirEverydayFormsLeaveNothing',
    kind: 'name',
    value: 'Звонарёв Фёдор',
    why: '"Fyodor Zvonaryov": Latin spellings of a stored Cyrillic name',
  },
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
  ['an everyday form whose root starts inside the name', 'Тасю of Таисия: the guard derives everyday forms from the start of the stem only'],
  ['an affectionate form of an everyday form', 'Тасенька of Таисия'],
  ['a rough form of an everyday form', 'Таську of Таисия'],
  ['an everyday form that is also an ordinary noun, inside a sentence', 'Севка of Всеволод: an everyday form that is also a noun'],
  ['everyday forms joined by a hyphen', 'Уля-Улечка of Ульяна'],
  ['a regular diminutive of an everyday form', 'Гашенька of Агафья'],
  ['one part of a double surname, declined', 'Сомовой of Сомова-Гаврилюк'],
  ['a Latin spelling by the passport scheme', 'Iaroslav Kozhemiakin: no Latin spellings of Cyrillic names'],
  ['a Latin spelling by an older scheme', 'Yaroslav Kozhemyakin'],
  ['a Latin spelling by GOST 7.79 B', 'Fyodor Zvyagincev'],
  ['informal Latin spellings', 'Uliana / Ulyana Berestova'],
  ['a Latin spelling with an English possessive', "Arkady, Zviagintsev's"],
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
