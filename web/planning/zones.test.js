// Calendar-day arithmetic of the planning screens in real time zones. Each
// case runs in a node child started with its own TZ (a time zone cannot be
// changed reliably inside a running test worker): weeks and weekly series
// across the daylight-saving changes of Europe/Berlin, month bounds far east
// and far west of UTC.
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import { describe, expect, it } from 'vitest';

const moduleUrl = (rel) => pathToFileURL(new URL(rel, import.meta.url).pathname).href;
const MODULES = {
  cal: moduleUrl('./calendar/calendarLogic.js'),
  pay: moduleUrl('./workload/payroll.js'),
  jr: moduleUrl('./workload/journals.js'),
  day: moduleUrl('../common/localDate.js'),
};

// Runs fn(modules) in a child whose time zone is tz; gives its JSON result.
function inZone(tz, fn) {
  const imports = Object.entries(MODULES)
    .map(([name, url]) => `import * as ${name} from ${JSON.stringify(url)};`)
    .join('\n');
  const script = `${imports}\nprocess.stdout.write(JSON.stringify((${fn.toString()})({ cal, pay, jr, day })));`;
  const out = execFileSync(process.execPath, ['--input-type=module', '-e', script], { env: { ...process.env, TZ: tz }, encoding: 'utf8' });
  return JSON.parse(out);
}

const utc = (y, m, d, h = 0, min = 0, s = 0) => Date.UTC(y, m - 1, d, h, min, s) / 1000;

describe('weeks across a daylight-saving change (Europe/Berlin)', () => {
  // 2026: summer time from Sunday 29 March 02:00, winter time from Sunday 25 October 03:00.
  const r = inZone('Europe/Berlin', ({ cal, day }) => {
    const local = (d) => day.localDate(d) + ' ' + cal.hhmm(d);
    const week = (ref) => cal.weekWindow(ref);
    const march = new Date(2026, 2, 25, 12, 0);
    const october = new Date(2026, 9, 21, 12, 0);
    const dialog = (date) => ({ ...cal.defaultDialog(new Date(2026, 0, 1)), date, time: '10:00', repeat: 3, clientName: 'Клиент' });
    const series = (date) => cal.slotsToSave(dialog(date), { editing: null, cases: [], specialistId: 'u1', ids: ['a', 'b', 'c'] });
    const march30 = series('2026-03-17');
    const slotsOfWeek = cal.slotsByCell(march30, cal.weekDays(new Date(2026, 2, 31)));
    return {
      sundayWeekStart: local(cal.weekStart(new Date(2026, 2, 29, 23, 30))),
      marchWeek: week(march),
      marchDays: cal.weekDays(march).map(local),
      octoberWeek: week(october),
      octoberDays: cal.weekDays(october).map(local),
      back: local(cal.weekStart(cal.addDays(new Date(2026, 2, 30, 0, 30), -7))),
      forward: local(cal.weekStart(cal.addDays(new Date(2026, 9, 19, 0, 30), 7))),
      next: local(cal.weekStart(cal.addDays(new Date(2026, 9, 26, 0, 30), 7))),
      marchSeries: march30.map((s) => [local(new Date(s.start_time * 1000)), s.end_time - s.start_time]),
      octoberSeries: series('2026-10-20').map((s) => local(new Date(s.start_time * 1000))),
      cellOfMarch31: [...slotsOfWeek.entries()].map(([k, v]) => [k, v.map((s) => s.slot_id)]),
      reopened: march30.map((s) => {
        const d = cal.dialogFromSlot(s);
        return `${d.date} ${d.time} ${d.duration}`;
      }),
    };
  });

  it('starts every week on Monday at local midnight', () => {
    expect(r.sundayWeekStart).toBe('2026-03-23 00:00');
    expect(r.marchDays).toEqual(['2026-03-23', '2026-03-24', '2026-03-25', '2026-03-26', '2026-03-27', '2026-03-28', '2026-03-29'].map((d) => `${d} 00:00`));
    expect(r.octoberDays[6]).toBe('2026-10-25 00:00');
  });

  it('lists a short week of 167 hours and a long one of 169 up to the next Monday midnight', () => {
    expect(r.marchWeek).toEqual({ startEpoch: utc(2026, 3, 22, 23), endEpoch: utc(2026, 3, 29, 22) });
    expect(r.octoberWeek).toEqual({ startEpoch: utc(2026, 10, 18, 22), endEpoch: utc(2026, 10, 25, 23) });
  });

  it('moves by whole weeks: back from a Monday just after midnight reaches the previous Monday', () => {
    expect(r.back).toBe('2026-03-23 00:00');
    expect(r.forward).toBe('2026-10-26 00:00');
    expect(r.next).toBe('2026-11-02 00:00');
  });

  it('keeps the time of day of every slot of a weekly series', () => {
    expect(r.marchSeries).toEqual([
      ['2026-03-17 10:00', 3000],
      ['2026-03-24 10:00', 3000],
      ['2026-03-31 10:00', 3000],
    ]);
    expect(r.octoberSeries).toEqual(['2026-10-20 10:00', '2026-10-27 10:00', '2026-11-03 10:00']);
    expect(r.cellOfMarch31).toEqual([['1:10', ['c']]]);
    expect(r.reopened).toEqual(['2026-03-17 10:00 50', '2026-03-24 10:00 50', '2026-03-31 10:00 50']);
  });
});

describe('month bounds in local time far from UTC', () => {
  const zones = {
    'Pacific/Kiritimati': 14,
    'Pacific/Pago_Pago': -11,
  };
  const results = Object.fromEntries(
    Object.keys(zones).map((tz) => [
      tz,
      inZone(tz, ({ pay, jr }) => ({
        firstMinute: jr.currentMonthRange(new Date(2026, 0, 1, 0, 30)),
        lastMinute: jr.currentMonthRange(new Date(2026, 0, 31, 23, 30)),
        leap: jr.currentMonthRange(new Date(2028, 1, 10)),
        window: pay.monthWindow(new Date(2026, 0, 31, 23, 30)),
        next: pay.shiftMonth(new Date(2026, 0, 31, 23, 30), 1).getMonth(),
        previous: pay.shiftMonth(new Date(2026, 0, 1, 0, 30), -1).getFullYear(),
      })),
    ]),
  );

  it.each(Object.entries(zones))('%s: the list of the month asks for its own first and last day', (tz) => {
    const r = results[tz];
    expect([r.firstMinute.from, r.firstMinute.to]).toEqual(['2026-01-01', '2026-01-31']);
    expect([r.lastMinute.from, r.lastMinute.to]).toEqual(['2026-01-01', '2026-01-31']);
    expect([r.leap.from, r.leap.to]).toEqual(['2028-02-01', '2028-02-29']);
    expect(r.firstMinute.label).toBe('январь 2026 г.');
  });

  it.each(Object.entries(zones))('%s (UTC %i h): the payout month runs from local midnight to 23:59:59 of its last day', (tz, offset) => {
    const r = results[tz];
    expect(r.window).toEqual({ startEpoch: utc(2026, 1, 1) - offset * 3600, endEpoch: utc(2026, 1, 31, 23, 59, 59) - offset * 3600 });
    expect(r.next).toBe(1);
    expect(r.previous).toBe(2025);
  });
});
