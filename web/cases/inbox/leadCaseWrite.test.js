// @vitest-environment happy-dom
// A card made from a website lead is stored with its title and lead mark or
// not at all: a case left without them would stand untitled in the list, its
// lead still offered for a card, and the next try would make a second one.
import { afterEach, describe, expect, it } from 'vitest';
import { installBridge } from '../../common/testing/screenHarness.js';
import { createCaseFromLead } from './inboxLogic.js';

const LEAD = { id: 'lead-1', name: 'Анна', contact: '+7 900', status: 'new', intake_json: '{}' };

function backend(failing) {
  const cases = new Map();
  const calls = [];
  const refuse = (cmd) => {
    calls.push(cmd);
    if (cmd === failing) throw new Error(`${cmd}: disk I/O error`);
  };
  installBridge({
    db_insert_case: (args) => {
      refuse('db_insert_case');
      cases.set(args.caseId, args.caseArtifactsJson ?? '{}');
      return null;
    },
    db_get_case_artifacts: ({ caseId }) => {
      refuse('db_get_case_artifacts');
      return cases.get(caseId) ?? '{}';
    },
    db_update_case_artifacts: ({ caseId, payload }) => {
      refuse('db_update_case_artifacts');
      cases.set(caseId, payload.case_artifacts_json);
      return null;
    },
    db_add_session_record: () => refuse('db_add_session_record'),
    inbox_update_lead_status: () => refuse('inbox_update_lead_status'),
  });
  return { cases, calls };
}

describe('a card made from a lead', () => {
  afterEach(() => {
    delete globalThis.window.webkit;
  });

  it.each(['db_get_case_artifacts', 'db_update_case_artifacts'])('is stored with its lead mark while %s fails', async (failing) => {
    const { cases } = backend(failing);
    const made = await createCaseFromLead(LEAD, true).catch((e) => e);
    for (const text of cases.values()) {
      const artifacts = JSON.parse(text);
      expect(artifacts.situation_title).toBe('Анна');
      expect(artifacts.ruvo_lead.lead_id).toBe('lead-1');
    }
    expect(made).toMatchObject({ caseId: [...cases.keys()][0] });
  });

  it('leaves nothing when the case is refused', async () => {
    const { cases, calls } = backend('db_insert_case');
    await expect(createCaseFromLead(LEAD, true)).rejects.toThrow('disk I/O error');
    expect(cases.size).toBe(0);
    expect(calls).toEqual(['db_insert_case']);
  });
});
