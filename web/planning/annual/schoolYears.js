// Which school year's annual report the screen holds, and which other years
// it offers. A school year runs from 1 September to 31 August of the local
// calendar: the report of the year just ended stays reachable after
// 1 September, and an empty new year says that the last one has texts.
import { fourTexts, reportTexts } from './annualReport.js';

// "2025-2026" for any day from 1 September 2025 to 31 August 2026, by the
// local date of `date`.
export function schoolYearOf(date = new Date()) {
  const y = date.getFullYear();
  return date.getMonth() >= 8 ? `${y}-${y + 1}` : `${y - 1}-${y}`;
}

const hasTexts = (texts) => fourTexts(texts).some((t) => t.trim() !== '');

// The years to choose from: the current one and every year with texts,
// latest first.
export function yearChoices(current, listed) {
  const years = new Set([current, ...(listed ?? []).map((r) => r?.school_year).filter((y) => typeof y === 'string' && y !== '')]);
  return [...years].sort().reverse();
}

// The latest earlier year with texts, when the screen holds the current
// year and that has none; else null.
export function earlierYearToOffer({ current, held, texts, listed }) {
  if (held !== current || hasTexts(texts)) return null;
  const earlier = (listed ?? []).filter((r) => typeof r?.school_year === 'string' && r.school_year < current && hasTexts(reportTexts(r)));
  return earlier.length > 0
    ? earlier
        .map((r) => r.school_year)
        .sort()
        .at(-1)
    : null;
}
