// A new consultation client: a case named by a short pseudonym.
import { createCase } from '../../common/cases/caseRecords.js';
import { BLANK_PSEUDONYM } from './journal.js';
import { defaultCaseKind } from '../../common/cases/model/caseKinds.js';

export { BLANK_PSEUDONYM };

// Resolves with the new case id. A failed artifacts write removes the new
// case again (createCase), so a retry makes no second case.
export async function createConsultationCase({ title, commercial }) {
  const name = String(title ?? '').trim();
  if (name === '') throw new Error(BLANK_PSEUDONYM);
  return createCase({
    artifacts: { record_kind: 'consultation_lite', situation_title: name, situation_kind: defaultCaseKind(commercial) },
  });
}
