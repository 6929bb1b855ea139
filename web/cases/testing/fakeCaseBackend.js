// An in-memory stand-in for the case commands, installed as the page's
// command bridge, for Vitest tests of the page-side logic (ordering of
// merges, what a context reads). End-to-end tests use the real back end.

// The profile members that the back end's registry list rows carry, in order.
const LIST_FIELDS = ['full_name', 'age_years', 'grade_class', 'phone'];

const ROLE_ORDER = (a, b) => (a.role < b.role ? -1 : a.role > b.role ? 1 : a.role_no - b.role_no);

export function installFakeCaseBackend({ delay = () => 0 } = {}) {
  const cases = new Map();
  const calls = [];
  const failures = new Map();
  let clock = 1_700_000_000;

  const wait = (cmd) => {
    const ms = delay(cmd);
    return ms > 0 ? new Promise((r) => setTimeout(r, ms)) : Promise.resolve();
  };
  const need = (id) => {
    const c = cases.get(id);
    if (!c) throw new Error('case not found');
    return c;
  };

  const handlers = {
    db_insert_case({ caseId, taxonomyPassportJson, notesSanitized, aliases, caseArtifactsJson }) {
      const passport = JSON.parse(taxonomyPassportJson);
      clock += 1;
      cases.set(caseId, {
        artifacts: caseArtifactsJson ?? '{}',
        notes: notesSanitized,
        passport,
        aliases: aliases.map((a) => ({ ...a })),
        created_at: String(clock),
        updated_at: String(clock),
      });
      return null;
    },
    db_insert_registry_subjects({ taxonomyPassportJson, subjects }) {
      if (subjects.length > 1000) throw new Error('a registry batch holds at most 1000 subjects');
      let created = 0;
      for (const { case_id: caseId, case_artifacts_json: caseArtifactsJson } of subjects) {
        if (cases.has(caseId)) return { created, error: 'sqlite insert cases failed: UNIQUE constraint failed: cases.case_id' };
        handlers.db_insert_case({ caseId, taxonomyPassportJson, notesSanitized: '', aliases: [], caseArtifactsJson });
        created += 1;
      }
      return { created, error: null };
    },
    db_delete_case({ caseId }) {
      cases.delete(caseId);
      return null;
    },
    db_get_case_artifacts({ caseId }) {
      return cases.get(caseId)?.artifacts ?? '{}';
    },
    db_update_case_artifacts({ caseId, payload }) {
      const c = need(caseId);
      c.artifacts = payload.case_artifacts_json;
      clock += 1;
      c.updated_at = String(clock);
      return null;
    },
    db_list_case_summaries() {
      return [...cases.entries()]
        .map(([id, c]) => {
          let a;
          try {
            a = JSON.parse(c.artifacts);
          } catch {
            a = {};
          }
          const title = String(a.situation_title ?? '').trim();
          return {
            case_id: id,
            situation_title: title !== '' ? a.situation_title : `Дело ${id.slice(0, 8)}`,
            situation_kind: a.situation_kind ?? '',
            participant_count: c.aliases.length,
            y_level: c.passport.y_level,
            x_stage: c.passport.x_stage,
            created_at: c.created_at,
            updated_at: c.updated_at,
            record_kind: typeof a.record_kind === 'string' ? a.record_kind : '',
          };
        })
        .sort((x, y) => Number(y.updated_at) - Number(x.updated_at) || Number(y.created_at) - Number(x.created_at));
    },
    db_list_registry_subjects({ withNotes } = {}) {
      return handlers
        .db_list_case_summaries()
        .filter((s) => s.record_kind === 'registry_subject')
        .map((s) => {
          const p = JSON.parse(cases.get(s.case_id).artifacts).registry_profile ?? null;
          if (withNotes === true) return { ...s, registry_profile: p };
          const isObject = p !== null && typeof p === 'object' && !Array.isArray(p);
          const members = LIST_FIELDS.map((k) => (isObject && k in p ? p[k] : null));
          return [s.case_id, s.created_at, s.updated_at, p === null ? s.situation_title : null, ...members];
        });
    },
    db_list_person_cards() {
      return handlers
        .db_list_case_summaries()
        .filter((s) => s.record_kind !== 'situation')
        .map(({ case_id, situation_title, situation_kind, record_kind, created_at }) => {
          const p = record_kind === 'registry_subject' ? JSON.parse(cases.get(case_id).artifacts).registry_profile : undefined;
          const isObject = p !== null && typeof p === 'object' && !Array.isArray(p);
          return { case_id, situation_title, situation_kind, record_kind, created_at, full_name: isObject && 'full_name' in p ? p.full_name : null };
        });
    },
    db_list_case_participants({ caseId }) {
      const c = cases.get(caseId);
      return c ? c.aliases.map(({ alias_id, role, role_no }) => ({ alias_id, role, role_no })).sort(ROLE_ORDER) : [];
    },
    db_list_case_aliases_local({ caseId }) {
      const c = cases.get(caseId);
      return c ? c.aliases.map((a) => ({ ...a })).sort(ROLE_ORDER) : [];
    },
    db_get_case_ai_context({ caseId }) {
      const c = cases.get(caseId);
      if (!c) return null;
      return { notes_sanitized: c.notes, y_level: c.passport.y_level, x_stage: c.passport.x_stage, topic_tags: JSON.stringify(c.passport.topic_tags ?? []) };
    },
  };

  const bridge = {
    postMessage({ cmd, args }) {
      calls.push({ cmd, args });
      return wait(cmd).then(() => {
        const fail = failures.get(cmd);
        if (fail && fail(args)) throw new Error(`${cmd} failed`);
        const h = handlers[cmd];
        if (!h) throw new Error(`Command ${cmd} not found`);
        return h(args);
      });
    },
  };

  const previous = globalThis.window;
  globalThis.window = { ...(previous ?? {}), webkit: { messageHandlers: { kovrel: bridge } } };

  return {
    cases,
    calls,
    // Makes cmd fail while when(args) is true (default: always).
    fail(cmd, when = () => true) {
      failures.set(cmd, when);
    },
    heal(cmd) {
      failures.delete(cmd);
    },
    // Answers a further command (configuration, vault) with fn(args).
    handle(cmd, fn) {
      handlers[cmd] = fn;
    },
    artifacts(caseId) {
      return JSON.parse(cases.get(caseId)?.artifacts ?? '{}');
    },
    seedCase(caseId, { artifacts = {}, aliases = [], notes = '', passport = { y_level: 'Y1_Normal', x_stage: 'X2_Diag', topic_tags: [] } } = {}) {
      clock += 1;
      cases.set(caseId, { artifacts: JSON.stringify(artifacts), aliases, notes, passport, created_at: String(clock), updated_at: String(clock) });
    },
    uninstall() {
      globalThis.window = previous;
    },
  };
}
