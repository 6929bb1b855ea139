// What the roll-up panel draws from a Rollup: the record shown for the
// territory chosen, the metric groups, the other metrics and the
// k-anonymity line.
import { uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';

export const ROLLUP_METRIC_LABELS = Object.freeze({
  consultation_count: 'Consultations (total)',
  case_count: 'Cases',
  active_cases: 'Active cases',
  new_cases_in_period: 'New cases in period',
  ipr_count: 'IEP (IPR)',
  group_session_count: 'Group sessions',
  work_minutes: 'Work minutes',
  reception_entries: 'Reception entries',
});

export function rollupMetricLabel(key) {
  return Object.hasOwn(ROLLUP_METRIC_LABELS, key) ? ROLLUP_METRIC_LABELS[key] : String(key);
}

export const ROLLUP_METRIC_GROUPS = Object.freeze([
  {
    title: 'Universal Prevention',
    commercial: ['Операционная нагрузка (Приемы)', 'Operational load (Consultations)'],
    keys: ['consultation_count', 'reception_entries', 'work_minutes'],
  },
  { title: 'Selective Prevention', commercial: ['Воронка и новые клиенты', 'Funnel and new clients'], keys: ['group_session_count', 'new_cases_in_period'] },
  {
    title: 'Indicated Prevention',
    commercial: ['Активное сопровождение (Кейсы)', 'Active support (Cases)'],
    keys: ['active_cases', 'ipr_count', 'case_count'],
  },
]);

const grouped = new Set(ROLLUP_METRIC_GROUPS.flatMap((g) => g.keys));

// The rollup itself for "all" or without territories; else the chosen
// territory, or the rollup when none has that key.
export function shownRecord(rollup, selection) {
  const territories = Array.isArray(rollup?.territories) ? rollup.territories : [];
  if (selection === 'all' || territories.length === 0) return rollup;
  return territories.find((t) => t.key === selection) ?? rollup;
}

const present = (v) => v !== undefined && v !== null;

// [{title, rows: [{key, label, value}]}], groups without a value left out.
export function metricSections(metrics, commercial) {
  const m = metrics ?? {};
  return ROLLUP_METRIC_GROUPS.map((g) => ({
    title: commercial ? uiText(...g.commercial) : g.title,
    rows: g.keys.filter((k) => present(m[k])).map((k) => ({ key: k, label: rollupMetricLabel(k), value: String(m[k]) })),
  })).filter((s) => s.rows.length > 0);
}

export function otherMetrics(metrics) {
  return Object.entries(metrics ?? {})
    .filter(([k]) => !grouped.has(k))
    .map(([k, v]) => ({ key: k, label: rollupMetricLabel(k), value: String(v) }));
}

// The value beside "k-anonymity": "< k" when the service hid small cells.
export function kAnonymityValue(record) {
  return record?.suppressed ? `< ${record.k_floor}` : 'OK';
}

export function suppressionNote(record, { commercial, territorial }) {
  if (!record?.suppressed) return null;
  const unit = commercial && territorial ? uiText('филиалов', 'branches') : uiText('узлов', 'nodes');
  return `${uiText('Часть метрик скрыта: мало подключённых ', 'Some metrics are hidden: few connected ')}${unit}${uiText(
    ' для безопасной публикации агрегатов.',
    ' for safe publication of aggregates.',
  )}`;
}

export function failureText(err) {
  return err instanceof Error ? `Error: ${err.message}` : errorText(err);
}
