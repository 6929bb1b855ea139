// The summary of a consultation case, kept in the case artifacts under
// "consultation_case_summary".
export const SUMMARY_KEY = 'consultation_case_summary';
export const SUMMARY_FORMAT = 'consultation_case_summary_v1';

const MAIN_TEXTS = ['conclusions', 'recommendations', 'dynamics'];
const OPTIONAL_TEXTS = [
  'homework',
  'conclusions_notes',
  'recommendations_notes',
  'dynamics_notes',
  'homework_notes',
  'client_report_text',
  'plan_text',
  'report_text',
  'report_created_at',
];

export function emptyConsultationSummary() {
  return { format: SUMMARY_FORMAT, conclusions: '', recommendations: '', dynamics: '' };
}

const text = (v) => (v == null ? '' : String(v));

export function normalizeConsultationSummary(value) {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return emptyConsultationSummary();
  const out = { format: SUMMARY_FORMAT };
  for (const k of MAIN_TEXTS) out[k] = text(value[k]).trim();
  for (const k of OPTIONAL_TEXTS) {
    const v = text(value[k]).trim();
    if (v !== '') out[k] = v;
  }
  if (text(value.updated_at) !== '') out.updated_at = text(value.updated_at);
  return out;
}

// The stored record: the summary as given, stamped.
export function consultationSummaryRecord(summary, now = new Date()) {
  return { ...summary, format: SUMMARY_FORMAT, updated_at: now.toISOString() };
}
