// The case summary kept in a case's artifacts under consultation_case_summary:
// its empty form, its normalised reading, and its save (one changed key).
import { loadCaseArtifacts, mergeCaseArtifacts } from './artifactsStore.js';

export const SUMMARY_FORMAT = 'consultation_case_summary_v1';

export const emptyConsultationSummary = Object.freeze({
  format: SUMMARY_FORMAT,
  conclusions: '',
  recommendations: '',
  dynamics: '',
});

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

function text(value) {
  return typeof value === 'string' ? value.trim() : '';
}

export function normalizeConsultationSummary(value) {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return { ...emptyConsultationSummary };
  const out = {
    format: SUMMARY_FORMAT,
    conclusions: text(value.conclusions),
    recommendations: text(value.recommendations),
    dynamics: text(value.dynamics),
  };
  for (const key of OPTIONAL_TEXTS) {
    const v = text(value[key]);
    if (v !== '') out[key] = v;
  }
  if (typeof value.updated_at === 'string' && value.updated_at !== '') out.updated_at = value.updated_at;
  return out;
}

export async function loadConsultationSummary(caseId) {
  const artifacts = await loadCaseArtifacts(caseId);
  return normalizeConsultationSummary(artifacts.consultation_case_summary);
}

export async function saveConsultationSummary(caseId, summary, now = new Date()) {
  const record = { ...summary, format: SUMMARY_FORMAT, updated_at: now.toISOString() };
  await mergeCaseArtifacts(caseId, { consultation_case_summary: record });
  return record;
}
