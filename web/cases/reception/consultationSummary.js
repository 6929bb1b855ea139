// Reads and writes a consultation case's summary through the artifacts queue.
import { loadCaseArtifacts, mergeCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { SUMMARY_KEY, consultationSummaryRecord, normalizeConsultationSummary } from './summary.js';

export async function loadConsultationSummary(caseId) {
  const artifacts = await loadCaseArtifacts(caseId);
  return normalizeConsultationSummary(artifacts?.[SUMMARY_KEY]);
}

export async function saveConsultationSummary(caseId, summary) {
  const record = consultationSummaryRecord(summary);
  await mergeCaseArtifacts(caseId, { [SUMMARY_KEY]: record });
  return record;
}
