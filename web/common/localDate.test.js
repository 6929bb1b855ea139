// The local date of the page in real time zones. Each zone runs in a node
// child started with its own TZ (a time zone cannot be changed reliably inside
// a running test worker). Far east of UTC a morning is already the next UTC
// day's eve, so every new entry, plan, visit and default file name must carry
// the local date; the research upload's previous month stays a UTC month.
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import { describe, expect, it } from 'vitest';
import { localDate, localDateOf } from './localDate.js';

const moduleUrl = (rel) => pathToFileURL(new URL(rel, import.meta.url).pathname).href;
const MODULES = {
  ld: moduleUrl('./localDate.js'),
  we: moduleUrl('./workload/workEntries.js'),
  jr: moduleUrl('../planning/workload/journals.js'),
  gs: moduleUrl('../planning/groupwork/groupSession.js'),
  vf: moduleUrl('../cases/journal/visitForm.js'),
  dr: moduleUrl('./word/documentRules.js'),
  ipr: moduleUrl('../planning/individual/iprCardDocument.js'),
  ex: moduleUrl('../cases/expertise/expertiseLogic.js'),
  cc: moduleUrl('./cases/context/caseContext.js'),
  rs: moduleUrl('../registry/reporting/research.js'),
};

// Runs fn(modules, ms) in a child whose time zone is tz; gives its JSON result.
function inZone(tz, ms, fn) {
  const imports = Object.entries(MODULES)
    .map(([name, url]) => `import * as ${name} from ${JSON.stringify(url)};`)
    .join('\n');
  const names = Object.keys(MODULES).join(', ');
  const script = `${imports}\nprocess.stdout.write(JSON.stringify((${fn.toString()})({ ${names} }, ${ms})));`;
  const out = execFileSync(process.execPath, ['--input-type=module', '-e', script], { env: { ...process.env, TZ: tz }, encoding: 'utf8' });
  return JSON.parse(out);
}

// Everything the page dates at one instant.
const datedAt = ({ ld, we, jr, gs, vf, dr, ipr, ex, cc, rs }, ms) => {
  const now = new Date(ms);
  const month = jr.currentMonthRange(now);
  const entry = we.newWorkEntry('all', now);
  return {
    localDate: ld.localDate(now),
    workEntry: entry.work_date,
    entryInShownMonth: entry.work_date >= month.from && entry.work_date <= month.to,
    groupSession: gs.newGroupSessionForm(now).session_date,
    visit: vf.initialVisitState(now).visitDate,
    autoWork: vf.autoWorkDate('', now),
    architect: dr.architectFileName('case_report', now),
    ipr: ipr.iprDocumentFileName('План', now),
    journal: jr.journalFileName({ id: 'journal_4b', number: '4Б' }, now),
    expertise: ex.expertiseFileStem('FAP', now.toISOString(), now),
    // A stored day is that day in every zone, west of UTC as well.
    expertiseOfDay: ex.expertiseFileStem('FAP', '2024-03-05', now),
    stemOfDay: cc.datedStem('Otchet', '2024-03-05'),
    caseDoc: ex.caseDocFileName('Stem', now),
    stem: cc.datedStem('Otchet', now.toISOString()),
    research: rs.previousMonthPeriod(now),
  };
};

describe('the page dates by the local calendar day', () => {
  it.each([
    // 09:00 on 16 December in Kiritimati (UTC+14) is 19:00 on the 15th in UTC.
    ['Pacific/Kiritimati', Date.UTC(2026, 11, 15, 19, 0), '2026-12-16', { periodKey: '2026-11', periodStart: '2026-11-01', periodEnd: '2026-11-30' }],
    // 07:00 on New Year's Day in Vladivostok (UTC+10) is still 31 December in UTC.
    ['Asia/Vladivostok', Date.UTC(2026, 11, 31, 21, 0), '2027-01-01', { periodKey: '2026-11', periodStart: '2026-11-01', periodEnd: '2026-11-30' }],
    // 22:00 on 31 December in Pago Pago (UTC-11) is already 1 January in UTC.
    ['Pacific/Pago_Pago', Date.UTC(2027, 0, 1, 9, 0), '2026-12-31', { periodKey: '2026-12', periodStart: '2026-12-01', periodEnd: '2026-12-31' }],
  ])('%s', (tz, ms, day, research) => {
    const r = inZone(tz, ms, datedAt);
    expect(r).toEqual({
      localDate: day,
      workEntry: day,
      entryInShownMonth: true,
      groupSession: day,
      visit: day,
      autoWork: day,
      architect: `Architect_case_report_${day}.docx`,
      ipr: `IPR_План_${day}.docx`,
      journal: `Form_4Б_journal_4b_${day}.docx`,
      expertise: `Expertise_FAP_${day}`,
      expertiseOfDay: 'Expertise_FAP_2024-03-05',
      stemOfDay: 'Otchet_2024-03-05',
      caseDoc: `Architect_Stem_${day}.docx`,
      stem: `Otchet_${day}`,
      research,
    });
  });
});

describe('localDate', () => {
  it.each([
    [new Date(2026, 0, 5, 0, 0), '2026-01-05'],
    [new Date(2026, 11, 31, 23, 59), '2026-12-31'],
    [new Date(Number.NaN), ''],
    ['not a date', ''],
  ])('%j → %j', (when, expected) => {
    expect(localDate(when)).toBe(expected);
  });

  const now = new Date(2026, 5, 1, 12, 0);
  it.each([
    ['a stamp late in the local day', new Date(2026, 2, 3, 23, 30).toISOString(), '2026-03-03'],
    ['milliseconds early in the local day', new Date(2026, 2, 3, 0, 10).getTime(), '2026-03-03'],
    ['a stored day', '2024-03-05', '2024-03-05'],
    ['a stored day with blanks', ' 2024-03-05 ', '2024-03-05'],
    ['a leap day', '2024-02-29', '2024-02-29'],
    ['a day that does not exist', '2023-02-29', '2026-06-01'],
    ['a month that does not exist', '2024-13-01', '2026-06-01'],
    ['nothing', null, '2026-06-01'],
    ['undefined', undefined, '2026-06-01'],
    ['an empty text', '', '2026-06-01'],
    ['nonsense', 'nonsense', '2026-06-01'],
    ['a day written day first, with a time', '05.03.2024 14:00', '2024-03-05'],
    ['a day written day first, as a Russian locale writes a time', '5.3.2024, 14:00:00', '2024-03-05'],
    ['a day written day first alone', '31.12.2025', '2025-12-31'],
    ['a day first that does not exist', '31.02.2024 10:00', '2026-06-01'],
    ['a day with slashes (which comes first?)', '03/05/2024', '2026-06-01'],
    ["a time of the web view's own wording", 'Tue Mar 05 2024 14:00:00', '2026-06-01'],
    ['an ISO time with a blank for the T', '2024-03-05 14:00:00', '2024-03-05'],
    ['a Date', new Date(2024, 2, 5, 23, 59), '2024-03-05'],
    ['a Date that is none', new Date(Number.NaN), '2026-06-01'],
  ])('localDateOf of %s', (_, stamp, expected) => {
    expect(localDateOf(stamp, now)).toBe(expected);
  });
});
