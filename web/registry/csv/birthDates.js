// Birth dates as people write them. A full date that can be read only one
// way (day.month.year with a four-digit year, or year-month-day) is a day of
// the calendar; "03/04/2016" (day or month first?), "03.04.16" (which
// century?) and "весна 2016" are not.

const two = (n) => String(n).padStart(2, '0');

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const isLeapYear = (y) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;

function isCalendarDay(year, month, day) {
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= (month === 2 && isLeapYear(year) ? 29 : DAYS_IN_MONTH[month - 1]);
}

// [year, month, day] of a text written as a full date, whether or not the
// calendar has that day; null for any other form.
function fullDateParts(value) {
  const s = String(value ?? '').trim();
  const dotted = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/.exec(s);
  const iso = dotted ? null : /^(\d{4})-(\d{2})-(\d{2})$/.exec(s);
  if (!dotted && !iso) return null;
  return (dotted ? [dotted[3], dotted[2], dotted[1]] : [iso[1], iso[2], iso[3]]).map(Number);
}

// "3.4.2016", "03.04.2016" and "2016-04-03" give "2016-04-03"; anything else
// (another form, or a day the calendar does not have) gives null.
export function fullBirthDate(value) {
  const parts = fullDateParts(value);
  if (parts === null) return null;
  const [year, month, day] = parts;
  return isCalendarDay(year, month, day) ? `${String(year).padStart(4, '0')}-${two(month)}-${two(day)}` : null;
}

// True for a text written as a full date of a day the calendar does not
// have: "31.02.2018", "2015-13-01", "29.02.2019".
export function isImpossibleBirthDate(value) {
  const parts = fullDateParts(value);
  return parts !== null && !isCalendarDay(...parts);
}

// What an import stores of a birth-date cell: a full date as YYYY-MM-DD (as
// the card's date field writes it), any other text as it was written.
export function importedBirthDate(value) {
  const s = String(value ?? '').trim();
  return fullBirthDate(s) ?? s;
}

// A stored birth date the card's date field cannot show: any text but a day
// written YYYY-MM-DD (an import keeps "31.02.2018" or "весна 2016" as
// written), which the card shows as written, in a text field.
export function isWrittenBirthDate(value) {
  const s = String(value ?? '');
  return s.trim() !== '' && fullBirthDate(s) !== s;
}
