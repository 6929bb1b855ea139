/*
 * Holds the database schema as 48 migrations in rising order, each with its number, a name and the
 * SQL to run. Order matters: later steps alter, copy from, index or drop what earlier ones made.
 * Many aren't repeatable, since ALTER TABLE ADD COLUMN fails when the column exists, so each must
 * run once. The connection must offer the SQL functions registry_list_entry, case_label and
 * people_of before migrations 36, 37 and 39, and the table temp.schema_run before 42. The triggers
 * call those functions too, so later writes to the tables need them as well.
 */
#include "db/schema_migrations.h"

#include <array>
#include <string>

#include "db/people_sources.h"

namespace kovrel::db {
namespace {

// Migration 44: the people table keeps every stored home address too, and
// its triggers are made from the one list of the places that store a person
// (db/people_sources.h) instead of by hand; the rows are refreshed, so the
// people stored before learn their addresses.
const char* people_sources_migration() {
  // Static because kMigrations keeps only a pointer into this text, which must last as long as the
  // list. The new column comes first so that the statements after it can name it, and the version
  // is raised last, once the others have run. The text is built while the program's static objects
  // are initialized, so people_triggers_sql must not rely on another source file's global that
  // needs run-time initialization.
  static const std::string sql =
      "ALTER TABLE people ADD COLUMN addresses TEXT;\n" + people_triggers_sql(44) +
      "UPDATE app_config SET schema_version = 44 WHERE id = 1 AND schema_version < 44;\n";
  // Points into the static string above, which is never changed after it is built; with a local
  // string the pointer would dangle on return.
  return sql.c_str();
}

// Every migration from 10 on ends by raising app_config.schema_version to its
// own number (never lowering it).
const std::array<Migration, 48> kMigrations{{
    {1, "cases", R"sql(
CREATE TABLE IF NOT EXISTS cases (
  case_id TEXT PRIMARY KEY,
  shadow_id TEXT NOT NULL,
  x_stage TEXT NOT NULL,
  y_level TEXT NOT NULL,
  m_modality TEXT NOT NULL,
  executor_role TEXT NOT NULL,
  org_scale TEXT NOT NULL,
  topic_tags TEXT NOT NULL DEFAULT '[]',
  passport_json TEXT NOT NULL DEFAULT '{}',
  notes_sanitized TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
)sql"},

    {2, "pd_aliases", R"sql(
DROP TABLE IF EXISTS pd_aliases;
CREATE TABLE pd_aliases (
  alias_id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL REFERENCES cases(case_id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  role_no INTEGER NOT NULL,
  real_name TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE(case_id, role, role_no)
);
CREATE INDEX IF NOT EXISTS idx_pd_aliases_case ON pd_aliases(case_id);
)sql"},

    {3, "architect_requests", R"sql(
CREATE TABLE IF NOT EXISTS architect_requests (
  request_id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL,
  sent_at TEXT NOT NULL,
  tokens_used INTEGER NOT NULL DEFAULT 0,
  rag_used TEXT NOT NULL DEFAULT '[]',
  digital_twin TEXT NOT NULL DEFAULT '{}',
  markdown_sha TEXT NOT NULL
);
)sql"},

    {4, "intake_forms", R"sql(
CREATE TABLE IF NOT EXISTS intake_forms (
  case_id TEXT PRIMARY KEY REFERENCES cases(case_id) ON DELETE CASCADE,
  intake_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
)sql"},

    {5, "work_log_entries", R"sql(
CREATE TABLE IF NOT EXISTS work_log_entries (
  entry_id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL REFERENCES cases(case_id) ON DELETE CASCADE,
  action_kind TEXT NOT NULL,
  minutes INTEGER NOT NULL CHECK (minutes > 0),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_work_log_entries_case ON work_log_entries(case_id, created_at);
)sql"},

    {6, "session_records", R"sql(
CREATE TABLE IF NOT EXISTS session_records (
  record_id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL REFERENCES cases(case_id) ON DELETE CASCADE,
  session_no INTEGER NOT NULL CHECK (session_no >= 0),
  content_json TEXT NOT NULL DEFAULT '{}',
  recorded_at TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE(case_id, session_no)
);
-- Each intake form becomes the case's session 0.
INSERT OR IGNORE INTO session_records (record_id, case_id, session_no, content_json, recorded_at, created_at)
SELECT 'intake-' || case_id, case_id, 0, intake_json, updated_at, created_at
FROM intake_forms;
DROP TABLE IF EXISTS intake_forms;
CREATE INDEX IF NOT EXISTS idx_session_records_case ON session_records(case_id, session_no);
)sql"},

    {7, "case_touches", R"sql(
CREATE TABLE IF NOT EXISTS case_touches (
  id TEXT PRIMARY KEY NOT NULL,
  occurred_on TEXT NOT NULL,
  week_bucket TEXT NOT NULL,
  activity_kind TEXT NOT NULL CHECK (activity_kind IN ('individual_session', 'group_session', 'environmental_intervention', 'diagnostic_session', 'administrative_work')),
  status TEXT NOT NULL,
  minutes_planned INTEGER NOT NULL,
  minutes_actual INTEGER NOT NULL,
  beneficiaries_count INTEGER NOT NULL,
  notes_local TEXT,
  case_id TEXT,
  ipr_id TEXT,
  ipr_step_id TEXT,
  task_id TEXT,
  program_id TEXT,
  request_id TEXT,
  CHECK (case_id IS NOT NULL OR program_id IS NOT NULL OR task_id IS NOT NULL)
);
-- created_at holds Unix seconds as decimal text ('unixepoch'); a date-time
-- text is read as it stands.
INSERT INTO case_touches (id, occurred_on, week_bucket, activity_kind, status, minutes_planned, minutes_actual, beneficiaries_count, notes_local, case_id, ipr_id, ipr_step_id, task_id, program_id, request_id)
SELECT lower(hex(randomblob(16))),
  strftime('%Y-%m-%d', stamp),
  strftime('%Y-W%W', stamp),
  CASE action_kind
    WHEN 'consultation' THEN 'individual_session'
    WHEN 'call' THEN 'individual_session'
    WHEN 'observation' THEN 'environmental_intervention'
    ELSE 'administrative_work'
  END,
  'completed', minutes, minutes, 1, note, case_id, NULL, NULL, NULL, NULL, NULL
FROM (
  SELECT case_id, action_kind, minutes, note,
    CASE WHEN created_at GLOB '[0-9]*' AND created_at NOT GLOB '*[^0-9]*'
      THEN datetime(created_at, 'unixepoch') ELSE created_at END AS stamp
  FROM work_log_entries
);
INSERT INTO case_touches (id, occurred_on, week_bucket, activity_kind, status, minutes_planned, minutes_actual, beneficiaries_count, notes_local, case_id, ipr_id, ipr_step_id, task_id, program_id, request_id)
SELECT lower(hex(randomblob(16))),
  strftime('%Y-%m-%d', stamp),
  strftime('%Y-W%W', stamp),
  'individual_session', 'completed', 45, 45, 1, NULL, case_id, NULL, NULL, NULL, NULL, NULL
FROM (
  SELECT case_id,
    CASE WHEN created_at GLOB '[0-9]*' AND created_at NOT GLOB '*[^0-9]*'
      THEN datetime(created_at, 'unixepoch') ELSE created_at END AS stamp
  FROM session_records
  WHERE session_no > 0
);
)sql"},

    {8, "case_touches_v2", R"sql(
CREATE TABLE IF NOT EXISTS case_touches_v2 (
  id TEXT PRIMARY KEY NOT NULL,
  occurred_on TEXT NOT NULL,
  week_bucket TEXT NOT NULL,
  activity_kind TEXT NOT NULL CHECK (activity_kind IN ('intake', 'individual_session', 'group_session', 'family_session', 'assessment', 'consultation', 'program_event', 'referral', 'evaluation', 'methodology_work', 'admin_other')),
  status TEXT NOT NULL CHECK (status IN ('planned', 'completed', 'cancelled')),
  minutes_planned INTEGER NOT NULL CHECK (minutes_planned >= 0),
  minutes_actual INTEGER NOT NULL CHECK (minutes_actual >= 0),
  beneficiaries_count INTEGER NOT NULL CHECK (beneficiaries_count >= 1),
  notes_local TEXT,
  case_id TEXT,
  ipr_id TEXT,
  ipr_step_id TEXT,
  task_id TEXT,
  program_id TEXT,
  request_id TEXT,
  CHECK (case_id IS NOT NULL OR program_id IS NOT NULL OR task_id IS NOT NULL)
);
INSERT OR IGNORE INTO case_touches_v2 (id, occurred_on, week_bucket, activity_kind, status, minutes_planned, minutes_actual, beneficiaries_count, notes_local, case_id, ipr_id, ipr_step_id, task_id, program_id, request_id)
SELECT id, occurred_on, week_bucket,
  CASE activity_kind
    WHEN 'environmental_intervention' THEN 'assessment'
    WHEN 'diagnostic_session' THEN 'assessment'
    WHEN 'administrative_work' THEN 'admin_other'
    ELSE activity_kind
  END,
  CASE WHEN status IN ('planned', 'cancelled') THEN status ELSE 'completed' END,
  CASE WHEN minutes_planned < 0 THEN 0 ELSE minutes_planned END,
  CASE WHEN minutes_actual < 0 THEN 0 ELSE minutes_actual END,
  CASE WHEN beneficiaries_count < 1 THEN 1 ELSE beneficiaries_count END,
  notes_local, case_id, ipr_id, ipr_step_id, task_id, program_id, request_id
FROM case_touches;
DROP TABLE case_touches;
ALTER TABLE case_touches_v2 RENAME TO case_touches;
CREATE INDEX IF NOT EXISTS idx_case_touches_case ON case_touches(case_id, occurred_on);
CREATE INDEX IF NOT EXISTS idx_case_touches_week_kind ON case_touches(week_bucket, activity_kind);
CREATE INDEX IF NOT EXISTS idx_case_touches_task ON case_touches(task_id);
)sql"},

    {9, "app_config, org_profile, specialist_profile", R"sql(
CREATE TABLE IF NOT EXISTS app_config (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  schema_version INTEGER NOT NULL,
  locale TEXT NOT NULL DEFAULT 'ru',
  db_locked_at TEXT,
  installation_id TEXT NOT NULL,
  country TEXT NOT NULL DEFAULT ''
);
INSERT OR IGNORE INTO app_config (id, schema_version, locale, db_locked_at, installation_id, country)
VALUES (1, 9, 'ru', NULL, lower(hex(randomblob(16))), '');
CREATE TABLE IF NOT EXISTS org_profile (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  display_name TEXT NOT NULL DEFAULT '',
  isced_level INTEGER NOT NULL DEFAULT 2 CHECK (isced_level BETWEEN 0 AND 8),
  org_kind TEXT NOT NULL DEFAULT 'other' CHECK (org_kind IN ('combined_school', 'special_education', 'out_of_school', 'psych_support_center', 'private_practice', 'other')),
  normative_overrides TEXT NOT NULL DEFAULT '{}'
);
INSERT OR IGNORE INTO org_profile (id, display_name, isced_level, org_kind, normative_overrides)
VALUES (1, '', 2, 'other', '{}');
CREATE TABLE IF NOT EXISTS specialist_profile (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  display_name TEXT NOT NULL DEFAULT '',
  role_text TEXT NOT NULL DEFAULT 'school psychologist',
  weekly_contract_minutes INTEGER NOT NULL DEFAULT 1800 CHECK (weekly_contract_minutes >= 0)
);
INSERT OR IGNORE INTO specialist_profile (id, display_name, role_text, weekly_contract_minutes)
VALUES (1, '', 'school psychologist', 1800);
)sql"},

    {10, "case files", R"sql(
CREATE TABLE IF NOT EXISTS case_files (
  id TEXT PRIMARY KEY NOT NULL,
  opened_at TEXT NOT NULL,
  archived_at TEXT,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'archived', 'transferred')),
  locale TEXT NOT NULL DEFAULT 'ru',
  lead_specialist_id INTEGER NOT NULL DEFAULT 1 REFERENCES specialist_profile(id),
  primary_task_kind TEXT NOT NULL DEFAULT 'other' CHECK (primary_task_kind IN ('bullying_victim', 'bullying_aggressor', 'self_harm_suicidal', 'academic_motivation', 'family_conflict', 'family_crisis', 'addiction_substance', 'addiction_screen', 'anxiety_fears', 'depressive_state', 'loneliness_isolation', 'identity_self_esteem', 'trauma_experience', 'criminal_behavior', 'other')),
  notes_local TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS case_pii (
  case_id TEXT PRIMARY KEY NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  child_full_name_enc TEXT NOT NULL DEFAULT '',
  child_dob TEXT,
  child_sex TEXT NOT NULL DEFAULT 'unspecified' CHECK (child_sex IN ('m', 'f', 'unspecified')),
  contacts TEXT NOT NULL DEFAULT '[]',
  addresses TEXT NOT NULL DEFAULT '[]',
  parents TEXT NOT NULL DEFAULT '[]',
  documents TEXT NOT NULL DEFAULT '[]'
);
CREATE TABLE IF NOT EXISTS case_problems (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  task_kind TEXT NOT NULL CHECK (task_kind IN ('bullying_victim', 'bullying_aggressor', 'self_harm_suicidal', 'academic_motivation', 'family_conflict', 'family_crisis', 'addiction_substance', 'addiction_screen', 'anxiety_fears', 'depressive_state', 'loneliness_isolation', 'identity_self_esteem', 'trauma_experience', 'criminal_behavior', 'other')),
  since TEXT NOT NULL,
  until TEXT,
  notes_local TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS case_subject_categories (
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  category TEXT NOT NULL CHECK (category IN ('normal', 'gifted', 'sen', 'hardship', 'migrant', 'other')),
  is_primary INTEGER NOT NULL DEFAULT 0 CHECK (is_primary IN (0, 1)),
  PRIMARY KEY (case_id, category)
);
CREATE TABLE IF NOT EXISTS case_risk_scores (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  period_week TEXT NOT NULL,
  m_modality TEXT NOT NULL CHECK (m_modality IN ('M1_Biology', 'M2_Psychophysiology', 'M3_Cognition', 'M4_Social', 'M5_Environment')),
  y_level TEXT NOT NULL CHECK (y_level IN ('Y1_Normal', 'Y2_Risk', 'Y3_Problem', 'Y4_Crisis_Clinical')),
  computed_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS case_intake_sections (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  section_kind TEXT NOT NULL CHECK (section_kind IN ('socio_demographics', 'housing', 'family', 'health', 'personality', 'learning', 'leisure_employment', 'peers', 'digital_risks', 'risk_blocks', 'protective_factors', 'referral_reasons', 'consents')),
  payload_json TEXT NOT NULL DEFAULT '{}',
  version INTEGER NOT NULL CHECK (version > 0),
  edited_at TEXT NOT NULL,
  edited_by INTEGER NOT NULL DEFAULT 1 REFERENCES specialist_profile(id),
  UNIQUE (case_id, section_kind, version)
);
-- Every old case becomes a case file; its main problem is the first tag
-- found in topic_tags (a substring test on the JSON text).
INSERT OR IGNORE INTO case_files (id, opened_at, archived_at, status, locale, lead_specialist_id, primary_task_kind, notes_local)
SELECT case_id, created_at, NULL, 'active', 'ru', 1,
  CASE
    WHEN instr(topic_tags, 'bullying_victim') > 0 THEN 'bullying_victim'
    WHEN instr(topic_tags, 'bullying_aggressor') > 0 THEN 'bullying_aggressor'
    WHEN instr(topic_tags, 'self_harm') > 0 THEN 'self_harm_suicidal'
    WHEN instr(topic_tags, 'suicidal_ideation') > 0 THEN 'self_harm_suicidal'
    WHEN instr(topic_tags, 'depressive_state') > 0 THEN 'depressive_state'
    WHEN instr(topic_tags, 'low_self_esteem') > 0 THEN 'identity_self_esteem'
    WHEN instr(topic_tags, 'substance_abuse') > 0 THEN 'addiction_substance'
    WHEN instr(topic_tags, 'alcoholization') > 0 THEN 'addiction_substance'
    WHEN instr(topic_tags, 'vaping_nicotine') > 0 THEN 'addiction_substance'
    WHEN instr(topic_tags, 'pharma_abuse') > 0 THEN 'addiction_substance'
    WHEN instr(topic_tags, 'gadget_addiction') > 0 THEN 'addiction_screen'
    WHEN instr(topic_tags, 'ludomania_gambling') > 0 THEN 'addiction_screen'
    WHEN instr(topic_tags, 'family_violence') > 0 THEN 'family_crisis'
    WHEN instr(topic_tags, 'parent_divorce') > 0 THEN 'family_crisis'
    WHEN instr(topic_tags, 'destructive_parenting') > 0 THEN 'family_conflict'
    WHEN instr(topic_tags, 'family_deviations') > 0 THEN 'family_crisis'
    WHEN instr(topic_tags, 'criminal_peer_group') > 0 THEN 'criminal_behavior'
    WHEN instr(topic_tags, 'cyberbullying') > 0 THEN 'bullying_victim'
    ELSE 'other'
  END,
  notes_sanitized
FROM cases;
INSERT OR IGNORE INTO case_pii (case_id, child_full_name_enc, child_dob, child_sex, contacts, addresses, parents, documents)
SELECT c.case_id,
  COALESCE(
    (SELECT a.real_name FROM pd_aliases a
     WHERE a.case_id = c.case_id AND a.role = 'student' AND a.role_no = 1 LIMIT 1),
    c.shadow_id, c.case_id),
  NULL, 'unspecified', '[]', '[]', '[]', '[]'
FROM cases c;
INSERT OR IGNORE INTO case_problems (id, case_id, task_kind, since, until, notes_local)
SELECT lower(hex(randomblob(16))), id, primary_task_kind, opened_at, NULL, ''
FROM case_files;
INSERT OR IGNORE INTO case_subject_categories (case_id, category, is_primary)
SELECT id, 'normal', 1
FROM case_files;
UPDATE app_config SET schema_version = 10 WHERE id = 1 AND schema_version < 10;
CREATE INDEX IF NOT EXISTS idx_case_files_status ON case_files(status, opened_at);
CREATE INDEX IF NOT EXISTS idx_case_files_task ON case_files(primary_task_kind);
CREATE INDEX IF NOT EXISTS idx_case_problems_case ON case_problems(case_id, task_kind);
CREATE INDEX IF NOT EXISTS idx_case_subject_categories_category ON case_subject_categories(category, is_primary);
CREATE INDEX IF NOT EXISTS idx_case_risk_scores_case_week ON case_risk_scores(case_id, period_week);
CREATE INDEX IF NOT EXISTS idx_case_intake_sections_case ON case_intake_sections(case_id, section_kind, version);
)sql"},

    {11, "iprs, ipr_steps", R"sql(
CREATE TABLE IF NOT EXISTS iprs (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  title TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'active', 'completed', 'archived')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ipr_steps (
  id TEXT PRIMARY KEY NOT NULL,
  ipr_id TEXT NOT NULL REFERENCES iprs(id) ON DELETE CASCADE,
  order_no INTEGER NOT NULL CHECK (order_no >= 0),
  title TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  target_date TEXT,
  status TEXT NOT NULL DEFAULT 'planned' CHECK (status IN ('planned', 'in_progress', 'completed', 'skipped')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (ipr_id, order_no)
);
CREATE INDEX IF NOT EXISTS idx_iprs_case_status ON iprs(case_id, status, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_ipr_steps_ipr ON ipr_steps(ipr_id, order_no);
UPDATE app_config SET schema_version = 11 WHERE id = 1 AND schema_version < 11;
)sql"},

    {12, "year_plan_tasks", R"sql(
CREATE TABLE IF NOT EXISTS year_plan_tasks (
  id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  task_kind TEXT NOT NULL CHECK (task_kind IN ('prevention_campaign', 'screening', 'training_program', 'consultation_program', 'methodology_work', 'admin_other')),
  description TEXT NOT NULL DEFAULT '',
  target_groups TEXT NOT NULL DEFAULT '[]',
  planned_minutes INTEGER NOT NULL DEFAULT 0 CHECK (planned_minutes >= 0),
  school_year TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'planned' CHECK (status IN ('planned', 'in_progress', 'completed', 'cancelled')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_year_plan_tasks_year_status ON year_plan_tasks(school_year, status, updated_at DESC);
UPDATE app_config SET schema_version = 12 WHERE id = 1 AND schema_version < 12;
)sql"},

    {13, "request_log", R"sql(
CREATE TABLE IF NOT EXISTS request_log (
  id TEXT PRIMARY KEY NOT NULL,
  received_at TEXT NOT NULL,
  week_bucket TEXT NOT NULL,
  source TEXT NOT NULL CHECK (source IN ('parent', 'teacher', 'administration', 'student', 'external_specialist', 'self_initiated', 'other')),
  subject_shadow_id TEXT NOT NULL DEFAULT '',
  topic_text TEXT NOT NULL,
  urgency TEXT NOT NULL DEFAULT 'normal' CHECK (urgency IN ('normal', 'high', 'crisis')),
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'in_triage', 'converted_to_case', 'closed_without_case')),
  case_id TEXT REFERENCES case_files(id) ON DELETE SET NULL,
  closed_at TEXT,
  close_reason TEXT,
  notes_local TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_request_log_status_received ON request_log(status, received_at DESC);
CREATE INDEX IF NOT EXISTS idx_request_log_case ON request_log(case_id);
UPDATE app_config SET schema_version = 13 WHERE id = 1 AND schema_version < 13;
)sql"},

    {14, "referrals", R"sql(
CREATE TABLE IF NOT EXISTS referrals (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  request_id TEXT REFERENCES request_log(id) ON DELETE SET NULL,
  referred_to TEXT NOT NULL CHECK (referred_to IN ('psychiatric_dispensary', 'private_psychologist', 'crisis_center', 'social_services', 'medical_clinic', 'other')),
  referred_to_name TEXT NOT NULL DEFAULT '',
  reason_text TEXT NOT NULL,
  urgency TEXT NOT NULL DEFAULT 'normal' CHECK (urgency IN ('normal', 'high', 'crisis')),
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'sent', 'acknowledged', 'completed', 'cancelled')),
  referred_at TEXT NOT NULL,
  follow_up_at TEXT,
  notes_local TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_referrals_case_status ON referrals(case_id, status, referred_at DESC);
UPDATE app_config SET schema_version = 14 WHERE id = 1 AND schema_version < 14;
)sql"},

    {15, "audit_log, aggregate_runs", R"sql(
CREATE TABLE IF NOT EXISTS audit_log (
  id TEXT PRIMARY KEY NOT NULL,
  occurred_at TEXT NOT NULL,
  actor_id INTEGER NOT NULL DEFAULT 1,
  action TEXT NOT NULL CHECK (action IN ('insert', 'update', 'delete', 'status_change')),
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  changed_fields TEXT NOT NULL DEFAULT '{}',
  ip_hash TEXT
);
CREATE INDEX IF NOT EXISTS idx_audit_log_table_record ON audit_log(table_name, record_id, occurred_at DESC);
CREATE INDEX IF NOT EXISTS idx_audit_log_occurred ON audit_log(occurred_at DESC);
CREATE TABLE IF NOT EXISTS aggregate_runs (
  id TEXT PRIMARY KEY NOT NULL,
  started_at TEXT NOT NULL,
  completed_at TEXT,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'running', 'completed', 'failed')),
  records_sent INTEGER NOT NULL DEFAULT 0,
  error_message TEXT
);
UPDATE app_config SET schema_version = 15 WHERE id = 1 AND schema_version < 15;
)sql"},

    {16, "leads", R"sql(
CREATE TABLE IF NOT EXISTS leads (
  id TEXT PRIMARY KEY NOT NULL,
  center_id TEXT NOT NULL,
  name TEXT NOT NULL,
  contact TEXT NOT NULL,
  specialist_id TEXT,
  intake_json TEXT NOT NULL DEFAULT '{}',
  source TEXT,
  user_id TEXT,
  status TEXT NOT NULL DEFAULT 'new' CHECK (status IN ('new', 'contacted', 'converted', 'closed')),
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_leads_center_status ON leads(center_id, status, created_at DESC);
UPDATE app_config SET schema_version = 16 WHERE id = 1 AND schema_version < 16;
)sql"},

    {17, "org_profile.approx_learner_count", R"sql(
ALTER TABLE org_profile ADD COLUMN approx_learner_count INTEGER CHECK (approx_learner_count IS NULL OR approx_learner_count >= 0);
UPDATE app_config SET schema_version = 17 WHERE id = 1 AND schema_version < 17;
)sql"},

    {18, "site_portal", R"sql(
CREATE TABLE IF NOT EXISTS site_portal (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  center_id TEXT NOT NULL DEFAULT '',
  setup_token TEXT NOT NULL DEFAULT '',
  inbox_login TEXT NOT NULL DEFAULT '',
  inbox_password TEXT NOT NULL DEFAULT '',
  iconostasis_columns INTEGER NOT NULL DEFAULT 3 CHECK (iconostasis_columns BETWEEN 1 AND 6)
);
INSERT OR IGNORE INTO site_portal (id, center_id, setup_token, inbox_login, inbox_password, iconostasis_columns)
VALUES (1, '', '', '', '', 3);
UPDATE app_config SET schema_version = 18 WHERE id = 1 AND schema_version < 18;
)sql"},

    {19, "org_profile sphere and learner columns", R"sql(
ALTER TABLE org_profile ADD COLUMN org_sphere TEXT NOT NULL DEFAULT 'education_system' CHECK (org_sphere IN ('education_system', 'youth_policy', 'social_work', 'law_enforcement', 'other'));
ALTER TABLE org_profile ADD COLUMN org_sphere_other TEXT NOT NULL DEFAULT '';
ALTER TABLE org_profile ADD COLUMN education_org_type TEXT CHECK (education_org_type IS NULL OR education_org_type IN ('pre_primary', 'primary', 'lower_secondary', 'upper_secondary', 'supplementary', 'correctional', 'ppms_center', 'bachelor', 'master', 'doctoral'));
ALTER TABLE org_profile ADD COLUMN approx_learner_ovz_count INTEGER CHECK (approx_learner_ovz_count IS NULL OR approx_learner_ovz_count >= 0);
UPDATE app_config SET schema_version = 19 WHERE id = 1 AND schema_version < 19;
)sql"},

    {20, "group_sessions", R"sql(
CREATE TABLE IF NOT EXISTS group_sessions (
  session_id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  session_date TEXT NOT NULL,
  duration_minutes INTEGER NOT NULL DEFAULT 60 CHECK (duration_minutes > 0),
  theme TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_group_sessions_date ON group_sessions(session_date DESC, created_at DESC);
UPDATE app_config SET schema_version = 20 WHERE id = 1 AND schema_version < 20;
)sql"},

    {21, "group_sessions plan, report, updated_at", R"sql(
ALTER TABLE group_sessions ADD COLUMN plan_text TEXT NOT NULL DEFAULT '';
ALTER TABLE group_sessions ADD COLUMN report_text TEXT NOT NULL DEFAULT '';
ALTER TABLE group_sessions ADD COLUMN updated_at TEXT NOT NULL DEFAULT '';
UPDATE group_sessions SET updated_at = created_at WHERE updated_at = '' OR updated_at IS NULL;
UPDATE app_config SET schema_version = 21 WHERE id = 1 AND schema_version < 21;
)sql"},

    {22, "iprs texts, organization_programs", R"sql(
ALTER TABLE iprs ADD COLUMN plan_text TEXT NOT NULL DEFAULT '';
ALTER TABLE iprs ADD COLUMN report_text TEXT NOT NULL DEFAULT '';
ALTER TABLE iprs ADD COLUMN artifacts_json TEXT NOT NULL DEFAULT '{}';
CREATE TABLE IF NOT EXISTS organization_programs (
  program_id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  program_year TEXT NOT NULL DEFAULT '',
  scope TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  plan_text TEXT NOT NULL DEFAULT '',
  report_text TEXT NOT NULL DEFAULT '',
  artifacts_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_organization_programs_year ON organization_programs(program_year DESC, updated_at DESC);
UPDATE app_config SET schema_version = 22 WHERE id = 1 AND schema_version < 22;
)sql"},

    {23, "cases.case_artifacts_json", R"sql(
ALTER TABLE cases ADD COLUMN case_artifacts_json TEXT NOT NULL DEFAULT '{}';
UPDATE app_config SET schema_version = 23 WHERE id = 1 AND schema_version < 23;
)sql"},

    {24, "audience columns", R"sql(
ALTER TABLE group_sessions ADD COLUMN audience_json TEXT NOT NULL DEFAULT '{}';
ALTER TABLE iprs ADD COLUMN audience_json TEXT NOT NULL DEFAULT '{}';
ALTER TABLE organization_programs ADD COLUMN audience_json TEXT NOT NULL DEFAULT '{}';
ALTER TABLE organization_programs ADD COLUMN prevention_link TEXT NOT NULL DEFAULT '';
UPDATE app_config SET schema_version = 24 WHERE id = 1 AND schema_version < 24;
)sql"},

    {25, "group_sessions.artifacts_json", R"sql(
ALTER TABLE group_sessions ADD COLUMN artifacts_json TEXT NOT NULL DEFAULT '{}';
UPDATE app_config SET schema_version = 25 WHERE id = 1 AND schema_version < 25;
)sql"},

    {26, "organization_programs.prevention_work_types_json", R"sql(
ALTER TABLE organization_programs ADD COLUMN prevention_work_types_json TEXT NOT NULL DEFAULT '{}';
UPDATE app_config SET schema_version = 26 WHERE id = 1 AND schema_version < 26;
)sql"},

    {27, "group_sessions prevention columns", R"sql(
ALTER TABLE group_sessions ADD COLUMN prevention_link TEXT NOT NULL DEFAULT 'L1_universal';
ALTER TABLE group_sessions ADD COLUMN prevention_work_types_json TEXT NOT NULL DEFAULT '{}';
UPDATE app_config SET schema_version = 27 WHERE id = 1 AND schema_version < 27;
)sql"},

    {28, "session tags", R"sql(
ALTER TABLE group_sessions ADD COLUMN session_tags_json TEXT NOT NULL DEFAULT '{}';
ALTER TABLE iprs ADD COLUMN session_tags_json TEXT NOT NULL DEFAULT '{}';
UPDATE app_config SET schema_version = 28 WHERE id = 1 AND schema_version < 28;
)sql"},

    {29, "work_entries", R"sql(
CREATE TABLE IF NOT EXISTS work_entries (
  entry_id TEXT PRIMARY KEY NOT NULL,
  work_date TEXT NOT NULL,
  minutes_actual INTEGER NOT NULL CHECK (minutes_actual > 0),
  activity_kind TEXT NOT NULL,
  effort_phase TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  subject_label TEXT NOT NULL DEFAULT '',
  case_id TEXT,
  plan_id TEXT,
  audience_note TEXT NOT NULL DEFAULT '',
  audience_contingent TEXT NOT NULL DEFAULT '',
  time_start TEXT NOT NULL DEFAULT '',
  time_end TEXT NOT NULL DEFAULT '',
  referrer TEXT NOT NULL DEFAULT '',
  visit_kind TEXT NOT NULL DEFAULT '',
  anonymous_code TEXT NOT NULL DEFAULT '',
  event_form TEXT NOT NULL DEFAULT '',
  diagnostic_kind TEXT NOT NULL DEFAULT '',
  co_executors_text TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_work_entries_date ON work_entries(work_date DESC, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_work_entries_kind_date ON work_entries(activity_kind, work_date DESC);
UPDATE app_config SET schema_version = 29 WHERE id = 1 AND schema_version < 29;
)sql"},

    {30, "site_portal booking", R"sql(
ALTER TABLE site_portal ADD COLUMN consult_booking_url TEXT NOT NULL DEFAULT '';
ALTER TABLE site_portal ADD COLUMN booking_mode TEXT NOT NULL DEFAULT 'kovrel' CHECK (booking_mode IN ('kovrel', 'external'));
UPDATE app_config SET schema_version = 30 WHERE id = 1 AND schema_version < 30;
)sql"},

    {31, "site_portal site pages", R"sql(
ALTER TABLE site_portal ADD COLUMN public_site_origin TEXT NOT NULL DEFAULT '';
ALTER TABLE site_portal ADD COLUMN site_page_paths_json TEXT NOT NULL DEFAULT '{"consult":"/consultants","register":"/staff/register","iconostasis":"/specialists","chat":"/"}';
UPDATE app_config SET schema_version = 31 WHERE id = 1 AND schema_version < 31;
)sql"},

    {32, "site_portal.leads_export_webhook_url", R"sql(
ALTER TABLE site_portal ADD COLUMN leads_export_webhook_url TEXT NOT NULL DEFAULT '';
UPDATE app_config SET schema_version = 32 WHERE id = 1 AND schema_version < 32;
)sql"},

    {33, "calendar_slots, specialist rate", R"sql(
CREATE TABLE IF NOT EXISTS calendar_slots (
  slot_id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL,
  specialist_id TEXT NOT NULL,
  start_time INTEGER NOT NULL,
  end_time INTEGER NOT NULL,
  buffer_minutes INTEGER NOT NULL DEFAULT 0,
  recurrence_weeks INTEGER NOT NULL DEFAULT 0,
  visit_status TEXT NOT NULL DEFAULT 'scheduled',
  client_name TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT ''
);
ALTER TABLE specialist_profile ADD COLUMN rate_type TEXT NOT NULL DEFAULT 'fixed';
ALTER TABLE specialist_profile ADD COLUMN rate_value REAL NOT NULL DEFAULT 0.0;
UPDATE app_config SET schema_version = 33 WHERE id = 1 AND schema_version < 33;
)sql"},

    {34, "ipr_steps.notes", R"sql(
ALTER TABLE ipr_steps ADD COLUMN notes TEXT NOT NULL DEFAULT '';
UPDATE app_config SET schema_version = 34 WHERE id = 1 AND schema_version < 34;
)sql"},

    // The dashboards and the research figures count the work log by period
    // from the first index alone, and the elevated-risk consultations from
    // the second (its condition is the planning figures' kElevatedNote), so
    // neither reads the note texts.
    {35, "work_log_entries figure indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_work_log_entries_figures
  ON work_log_entries(created_at, action_kind, minutes, case_id);
CREATE INDEX IF NOT EXISTS idx_work_log_entries_elevated ON work_log_entries(created_at)
  WHERE action_kind = 'consultation' AND (note LIKE '%"riskLevel":"moderate"%'
    OR note LIKE '%"riskLevel":"high"%' OR note LIKE '%"riskLevel":"crisis"%');
UPDATE app_config SET schema_version = 35 WHERE id = 1 AND schema_version < 35;
)sql"},

    // The registry list: one entry per registry subject, written by the
    // triggers through registry_list_entry (src/lib/cases/registry_list.h) on
    // every change of a case row, so that the list reads these short rows
    // instead of every case's artifacts. Existing cases are entered here.
    {36, "registry_list_entries", R"sql(
CREATE TABLE IF NOT EXISTS registry_list_entries (
  case_id TEXT PRIMARY KEY NOT NULL,
  case_rowid INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  entry_json TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_registry_list_entries_order
  ON registry_list_entries(updated_at DESC, created_at DESC, case_rowid);
CREATE TRIGGER IF NOT EXISTS cases_registry_list_insert AFTER INSERT ON cases
WHEN NEW.case_id IS NOT NULL BEGIN
  INSERT OR REPLACE INTO registry_list_entries (case_id, case_rowid, created_at, updated_at,
    entry_json)
  SELECT NEW.case_id, NEW.rowid, NEW.created_at, NEW.updated_at, entry
  FROM (SELECT registry_list_entry(NEW.case_id, NEW.case_artifacts_json, NEW.created_at,
    NEW.updated_at) AS entry)
  WHERE entry IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS cases_registry_list_update
AFTER UPDATE OF case_id, case_artifacts_json, created_at, updated_at ON cases BEGIN
  DELETE FROM registry_list_entries WHERE case_id = OLD.case_id;
  INSERT OR REPLACE INTO registry_list_entries (case_id, case_rowid, created_at, updated_at,
    entry_json)
  SELECT NEW.case_id, NEW.rowid, NEW.created_at, NEW.updated_at, entry
  FROM (SELECT registry_list_entry(NEW.case_id, NEW.case_artifacts_json, NEW.created_at,
    NEW.updated_at) AS entry)
  WHERE NEW.case_id IS NOT NULL AND entry IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS cases_registry_list_delete AFTER DELETE ON cases BEGIN
  DELETE FROM registry_list_entries WHERE case_id = OLD.case_id;
END;
INSERT OR REPLACE INTO registry_list_entries (case_id, case_rowid, created_at, updated_at,
  entry_json)
SELECT case_id, rowid, created_at, updated_at, entry
FROM (SELECT case_id, rowid, created_at, updated_at,
  registry_list_entry(case_id, case_artifacts_json, created_at, updated_at) AS entry FROM cases)
WHERE case_id IS NOT NULL AND entry IS NOT NULL;
UPDATE app_config SET schema_version = 36 WHERE id = 1 AND schema_version < 36;
)sql"},

    // The label columns: what the case list, the person cards and the
    // dashboards show of each case (its stamps, level and stage, and the
    // title, kind, record kind and registry name from its artifacts), in
    // short rows kept by the triggers through case_label
    // (src/lib/cases/case_labels.h), so those lists never read the
    // artifacts texts. Keyed by the case's rowid, the case list's last
    // order key; existing cases are entered here.
    {37, "case_labels", R"sql(
CREATE TABLE IF NOT EXISTS case_labels (
  case_rowid INTEGER PRIMARY KEY,
  case_id TEXT UNIQUE,
  created_at TEXT,
  updated_at TEXT,
  y_level TEXT,
  x_stage TEXT,
  title TEXT NOT NULL,
  kind TEXT NOT NULL,
  record_kind TEXT NOT NULL,
  person_name_json TEXT
);
CREATE INDEX IF NOT EXISTS idx_case_labels_order
  ON case_labels(updated_at DESC, created_at DESC, case_rowid);
CREATE TRIGGER IF NOT EXISTS cases_labels_insert AFTER INSERT ON cases BEGIN
  INSERT OR REPLACE INTO case_labels (case_rowid, case_id, created_at, updated_at, y_level,
    x_stage, title, kind, record_kind, person_name_json)
  VALUES (NEW.rowid, NEW.case_id, NEW.created_at, NEW.updated_at, NEW.y_level, NEW.x_stage,
    case_label(NEW.case_artifacts_json, 0), case_label(NEW.case_artifacts_json, 1),
    case_label(NEW.case_artifacts_json, 2), case_label(NEW.case_artifacts_json, 3));
END;
CREATE TRIGGER IF NOT EXISTS cases_labels_update
AFTER UPDATE OF case_id, case_artifacts_json, created_at, updated_at, y_level, x_stage ON cases
BEGIN
  INSERT OR REPLACE INTO case_labels (case_rowid, case_id, created_at, updated_at, y_level,
    x_stage, title, kind, record_kind, person_name_json)
  VALUES (NEW.rowid, NEW.case_id, NEW.created_at, NEW.updated_at, NEW.y_level, NEW.x_stage,
    case_label(NEW.case_artifacts_json, 0), case_label(NEW.case_artifacts_json, 1),
    case_label(NEW.case_artifacts_json, 2), case_label(NEW.case_artifacts_json, 3));
END;
CREATE TRIGGER IF NOT EXISTS cases_labels_delete AFTER DELETE ON cases BEGIN
  DELETE FROM case_labels WHERE case_rowid = OLD.rowid;
END;
INSERT OR REPLACE INTO case_labels (case_rowid, case_id, created_at, updated_at, y_level,
  x_stage, title, kind, record_kind, person_name_json)
SELECT rowid, case_id, created_at, updated_at, y_level, x_stage,
  case_label(case_artifacts_json, 0), case_label(case_artifacts_json, 1),
  case_label(case_artifacts_json, 2), case_label(case_artifacts_json, 3)
FROM cases;
UPDATE app_config SET schema_version = 37 WHERE id = 1 AND schema_version < 37;
)sql"},

    {38, "calendar_slots start_time index", R"sql(
CREATE INDEX IF NOT EXISTS idx_calendar_slots_start ON calendar_slots(start_time);
UPDATE app_config SET schema_version = 38 WHERE id = 1 AND schema_version < 38;
)sql"},

    // The people every stored record names, as the outgoing guard of the
    // page needs them: only what identifies each (the names, phone digits,
    // e-mail addresses, birth dates as ISO dates, the role and number of a
    // participant, the kind of record), one row per person of a record
    // (`owner`), keyed "owner/n" and by its `id`, which stays the row's as
    // long as the key does (the page knows the person by it). Triggers on
    // every table that stores a person keep it, through people_of
    // (src/lib/cases/people_rows.h): each change of a row gives the rows it
    // changes the next change number (the rows one statement writes share
    // one), and a person who is gone stays as a row of nulls with a new
    // number, so the page, asking for the rows changed after the last number
    // it saw, learns removals too. Existing records are entered here.
    {39, "people", R"sql(
CREATE TABLE IF NOT EXISTS people (
  id INTEGER PRIMARY KEY,
  person_key TEXT NOT NULL UNIQUE,
  owner TEXT NOT NULL,
  change_no INTEGER NOT NULL,
  source TEXT,
  role TEXT,
  role_no INTEGER,
  names TEXT,
  phones TEXT,
  emails TEXT,
  birth_dates TEXT
);
CREATE INDEX IF NOT EXISTS idx_people_change ON people(change_no);
CREATE INDEX IF NOT EXISTS idx_people_owner ON people(owner);
CREATE TRIGGER IF NOT EXISTS people_cases_insert AFTER INSERT ON cases
WHEN NEW.case_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'case:' || NEW.case_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'case:' || NEW.case_id || '/' || key
      FROM json_each(people_of('case', NEW.case_artifacts_json)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'case:' || NEW.case_id || '/' || p.key, 'case:' || NEW.case_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('case', NEW.case_artifacts_json)) AS p
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_cases_update
AFTER UPDATE OF case_id, case_artifacts_json ON cases
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'case:' || OLD.case_id AND source IS NOT NULL AND (NEW.case_id IS NULL OR
    person_key NOT IN (SELECT 'case:' || NEW.case_id || '/' || key
      FROM json_each(people_of('case', NEW.case_artifacts_json))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'case:' || NEW.case_id || '/' || p.key, 'case:' || NEW.case_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('case', NEW.case_artifacts_json)) AS p
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_cases_delete AFTER DELETE ON cases BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'case:' || OLD.case_id AND source IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS people_pd_aliases_insert AFTER INSERT ON pd_aliases
WHEN NEW.alias_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'alias:' || NEW.alias_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'alias:' || NEW.alias_id || '/' || key
      FROM json_each(people_of('participant', NEW.role, NEW.role_no, NEW.real_name)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'alias:' || NEW.alias_id || '/' || p.key, 'alias:' || NEW.alias_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('participant', NEW.role, NEW.role_no, NEW.real_name)) AS p
  WHERE NEW.alias_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_pd_aliases_update
AFTER UPDATE OF alias_id, role, role_no, real_name ON pd_aliases
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'alias:' || OLD.alias_id AND source IS NOT NULL AND (NEW.alias_id IS NULL OR
    person_key NOT IN (SELECT 'alias:' || NEW.alias_id || '/' || key
      FROM json_each(people_of('participant', NEW.role, NEW.role_no, NEW.real_name))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'alias:' || NEW.alias_id || '/' || p.key, 'alias:' || NEW.alias_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('participant', NEW.role, NEW.role_no, NEW.real_name)) AS p
  WHERE NEW.alias_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_pd_aliases_delete AFTER DELETE ON pd_aliases BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'alias:' || OLD.alias_id AND source IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS people_iprs_insert AFTER INSERT ON iprs
WHEN NEW.id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'plan:' || NEW.id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'plan:' || NEW.id || '/' || key
      FROM json_each(people_of('plan', NEW.artifacts_json)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'plan:' || NEW.id || '/' || p.key, 'plan:' || NEW.id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('plan', NEW.artifacts_json)) AS p
  WHERE NEW.id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_iprs_update AFTER UPDATE OF id, artifacts_json ON iprs
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'plan:' || OLD.id AND source IS NOT NULL AND (NEW.id IS NULL OR
    person_key NOT IN (SELECT 'plan:' || NEW.id || '/' || key
      FROM json_each(people_of('plan', NEW.artifacts_json))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'plan:' || NEW.id || '/' || p.key, 'plan:' || NEW.id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('plan', NEW.artifacts_json)) AS p
  WHERE NEW.id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_iprs_delete AFTER DELETE ON iprs BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'plan:' || OLD.id AND source IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS people_session_records_insert AFTER INSERT ON session_records
WHEN NEW.record_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'record:' || NEW.record_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'record:' || NEW.record_id || '/' || key
      FROM json_each(people_of('record', NEW.content_json)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'record:' || NEW.record_id || '/' || p.key, 'record:' || NEW.record_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('record', NEW.content_json)) AS p
  WHERE NEW.record_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_session_records_update
AFTER UPDATE OF record_id, content_json ON session_records
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'record:' || OLD.record_id AND source IS NOT NULL AND (NEW.record_id IS NULL OR
    person_key NOT IN (SELECT 'record:' || NEW.record_id || '/' || key
      FROM json_each(people_of('record', NEW.content_json))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'record:' || NEW.record_id || '/' || p.key, 'record:' || NEW.record_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('record', NEW.content_json)) AS p
  WHERE NEW.record_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_session_records_delete AFTER DELETE ON session_records BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'record:' || OLD.record_id AND source IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS people_work_log_entries_insert AFTER INSERT ON work_log_entries
WHEN NEW.entry_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'visit:' || NEW.entry_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'visit:' || NEW.entry_id || '/' || key
      FROM json_each(people_of('visit', NEW.note)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'visit:' || NEW.entry_id || '/' || p.key, 'visit:' || NEW.entry_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('visit', NEW.note)) AS p
  WHERE NEW.entry_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_work_log_entries_update
AFTER UPDATE OF entry_id, note ON work_log_entries
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'visit:' || OLD.entry_id AND source IS NOT NULL AND (NEW.entry_id IS NULL OR
    person_key NOT IN (SELECT 'visit:' || NEW.entry_id || '/' || key
      FROM json_each(people_of('visit', NEW.note))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'visit:' || NEW.entry_id || '/' || p.key, 'visit:' || NEW.entry_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('visit', NEW.note)) AS p
  WHERE NEW.entry_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_work_log_entries_delete AFTER DELETE ON work_log_entries BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'visit:' || OLD.entry_id AND source IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS people_leads_insert AFTER INSERT ON leads
WHEN NEW.id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'lead:' || NEW.id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'lead:' || NEW.id || '/' || key
      FROM json_each(people_of('lead', NEW.name, NEW.contact)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'lead:' || NEW.id || '/' || p.key, 'lead:' || NEW.id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('lead', NEW.name, NEW.contact)) AS p
  WHERE NEW.id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_leads_update AFTER UPDATE OF id, name, contact ON leads
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'lead:' || OLD.id AND source IS NOT NULL AND (NEW.id IS NULL OR
    person_key NOT IN (SELECT 'lead:' || NEW.id || '/' || key
      FROM json_each(people_of('lead', NEW.name, NEW.contact))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'lead:' || NEW.id || '/' || p.key, 'lead:' || NEW.id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('lead', NEW.name, NEW.contact)) AS p
  WHERE NEW.id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_leads_delete AFTER DELETE ON leads BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'lead:' || OLD.id AND source IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS people_calendar_slots_insert AFTER INSERT ON calendar_slots
WHEN NEW.slot_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'slot:' || NEW.slot_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'slot:' || NEW.slot_id || '/' || key
      FROM json_each(people_of('calendar', NEW.client_name)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'slot:' || NEW.slot_id || '/' || p.key, 'slot:' || NEW.slot_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('calendar', NEW.client_name)) AS p
  WHERE NEW.slot_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_calendar_slots_update
AFTER UPDATE OF slot_id, client_name ON calendar_slots
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'slot:' || OLD.slot_id AND source IS NOT NULL AND (NEW.slot_id IS NULL OR
    person_key NOT IN (SELECT 'slot:' || NEW.slot_id || '/' || key
      FROM json_each(people_of('calendar', NEW.client_name))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'slot:' || NEW.slot_id || '/' || p.key, 'slot:' || NEW.slot_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('calendar', NEW.client_name)) AS p
  WHERE NEW.slot_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_calendar_slots_delete AFTER DELETE ON calendar_slots BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'slot:' || OLD.slot_id AND source IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS people_work_entries_insert AFTER INSERT ON work_entries
WHEN NEW.entry_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'entry:' || NEW.entry_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'entry:' || NEW.entry_id || '/' || key
      FROM json_each(people_of('journal', NEW.subject_label,
    NEW.referrer, NEW.co_executors_text)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'entry:' || NEW.entry_id || '/' || p.key, 'entry:' || NEW.entry_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('journal', NEW.subject_label,
    NEW.referrer, NEW.co_executors_text)) AS p
  WHERE NEW.entry_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_work_entries_update
AFTER UPDATE OF entry_id, subject_label, referrer, co_executors_text ON work_entries
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'entry:' || OLD.entry_id AND source IS NOT NULL AND (NEW.entry_id IS NULL OR
    person_key NOT IN (SELECT 'entry:' || NEW.entry_id || '/' || key
      FROM json_each(people_of('journal', NEW.subject_label,
    NEW.referrer, NEW.co_executors_text))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'entry:' || NEW.entry_id || '/' || p.key, 'entry:' || NEW.entry_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('journal', NEW.subject_label,
    NEW.referrer, NEW.co_executors_text)) AS p
  WHERE NEW.entry_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_work_entries_delete AFTER DELETE ON work_entries BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'entry:' || OLD.entry_id AND source IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS people_case_pii_insert AFTER INSERT ON case_pii
WHEN NEW.case_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'file:' || NEW.case_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'file:' || NEW.case_id || '/' || key
      FROM json_each(people_of('request', NEW.child_full_name_enc,
    NEW.child_dob, NEW.contacts, NEW.parents)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'file:' || NEW.case_id || '/' || p.key, 'file:' || NEW.case_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('request', NEW.child_full_name_enc,
    NEW.child_dob, NEW.contacts, NEW.parents)) AS p
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_case_pii_update
AFTER UPDATE OF case_id, child_full_name_enc, child_dob, contacts, parents ON case_pii
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'file:' || OLD.case_id AND source IS NOT NULL AND (NEW.case_id IS NULL OR
    person_key NOT IN (SELECT 'file:' || NEW.case_id || '/' || key
      FROM json_each(people_of('request', NEW.child_full_name_enc,
    NEW.child_dob, NEW.contacts, NEW.parents))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
  SELECT 'file:' || NEW.case_id || '/' || p.key, 'file:' || NEW.case_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
  FROM json_each(people_of('request', NEW.child_full_name_enc,
    NEW.child_dob, NEW.contacts, NEW.parents)) AS p
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no, source = excluded.source,
    role = excluded.role, role_no = excluded.role_no, names = excluded.names,
    phones = excluded.phones, emails = excluded.emails, birth_dates = excluded.birth_dates
  WHERE (people.source, people.role, people.role_no, people.names, people.phones, people.emails,
    people.birth_dates) IS NOT (excluded.source, excluded.role, excluded.role_no, excluded.names,
    excluded.phones, excluded.emails, excluded.birth_dates);
END;
CREATE TRIGGER IF NOT EXISTS people_case_pii_delete AFTER DELETE ON case_pii BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL, birth_dates = NULL
  WHERE owner = 'file:' || OLD.case_id AND source IS NOT NULL;
END;
INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates)
SELECT s.owner || '/' || p.key, s.owner, row_number() OVER (),
  p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
  p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates'
FROM (
  SELECT 'case:' || case_id AS owner,
    people_of('case', cases.case_artifacts_json) AS list
    FROM cases WHERE case_id IS NOT NULL
  UNION ALL SELECT 'alias:' || alias_id AS owner,
    people_of('participant', pd_aliases.role, pd_aliases.role_no, pd_aliases.real_name) AS list
    FROM pd_aliases WHERE alias_id IS NOT NULL
  UNION ALL SELECT 'plan:' || id AS owner,
    people_of('plan', iprs.artifacts_json) AS list
    FROM iprs WHERE id IS NOT NULL
  UNION ALL SELECT 'record:' || record_id AS owner,
    people_of('record', session_records.content_json) AS list
    FROM session_records WHERE record_id IS NOT NULL
  UNION ALL SELECT 'visit:' || entry_id AS owner,
    people_of('visit', work_log_entries.note) AS list
    FROM work_log_entries WHERE entry_id IS NOT NULL
  UNION ALL SELECT 'lead:' || id AS owner,
    people_of('lead', leads.name, leads.contact) AS list
    FROM leads WHERE id IS NOT NULL
  UNION ALL SELECT 'slot:' || slot_id AS owner,
    people_of('calendar', calendar_slots.client_name) AS list
    FROM calendar_slots WHERE slot_id IS NOT NULL
  UNION ALL SELECT 'entry:' || entry_id AS owner,
    people_of('journal', work_entries.subject_label,
    work_entries.referrer, work_entries.co_executors_text) AS list
    FROM work_entries WHERE entry_id IS NOT NULL
  UNION ALL SELECT 'file:' || case_id AS owner,
    people_of('request', case_pii.child_full_name_enc,
    case_pii.child_dob, case_pii.contacts, case_pii.parents) AS list
    FROM case_pii WHERE case_id IS NOT NULL
) AS s, json_each(s.list) AS p;
UPDATE app_config SET schema_version = 39 WHERE id = 1 AND schema_version < 39;
)sql"},

    // The lead lists read the newest leads of every centre or of one centre
    // in index order, so a list reads only the rows it answers. The bytes
    // the leads take, per minute of their creation, are kept by triggers in
    // lead_minutes, so that the inbox's storage budget reads a day of leads
    // in at most 1,440 short rows; the count is the one of
    // stored_lead_bytes (src/lib/inbox/leads.h): the byte lengths of the
    // lead's texts and 256 for its row and index entries.
    {40, "lead indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_leads_created ON leads(created_at);
CREATE INDEX IF NOT EXISTS idx_leads_center_created ON leads(center_id, created_at);
CREATE TABLE IF NOT EXISTS lead_minutes (
  minute INTEGER PRIMARY KEY,
  bytes INTEGER NOT NULL
);
CREATE TRIGGER IF NOT EXISTS leads_minutes_insert AFTER INSERT ON leads BEGIN
  INSERT INTO lead_minutes (minute, bytes) VALUES (CAST(NEW.created_at AS INTEGER) / 60,
    length(CAST(NEW.id AS BLOB)) + length(CAST(NEW.center_id AS BLOB))
    + length(CAST(NEW.name AS BLOB)) + length(CAST(NEW.contact AS BLOB))
    + length(CAST(NEW.intake_json AS BLOB)) + ifnull(length(CAST(NEW.specialist_id AS BLOB)), 0)
    + ifnull(length(CAST(NEW.source AS BLOB)), 0) + ifnull(length(CAST(NEW.user_id AS BLOB)), 0)
    + 256)
  ON CONFLICT (minute) DO UPDATE SET bytes = bytes + excluded.bytes;
END;
CREATE TRIGGER IF NOT EXISTS leads_minutes_delete AFTER DELETE ON leads BEGIN
  UPDATE lead_minutes SET bytes = bytes - (length(CAST(OLD.id AS BLOB))
    + length(CAST(OLD.center_id AS BLOB)) + length(CAST(OLD.name AS BLOB))
    + length(CAST(OLD.contact AS BLOB)) + length(CAST(OLD.intake_json AS BLOB))
    + ifnull(length(CAST(OLD.specialist_id AS BLOB)), 0)
    + ifnull(length(CAST(OLD.source AS BLOB)), 0) + ifnull(length(CAST(OLD.user_id AS BLOB)), 0)
    + 256)
  WHERE minute = CAST(OLD.created_at AS INTEGER) / 60;
END;
INSERT OR REPLACE INTO lead_minutes (minute, bytes)
SELECT CAST(created_at AS INTEGER) / 60, sum(length(CAST(id AS BLOB))
  + length(CAST(center_id AS BLOB)) + length(CAST(name AS BLOB)) + length(CAST(contact AS BLOB))
  + length(CAST(intake_json AS BLOB)) + ifnull(length(CAST(specialist_id AS BLOB)), 0)
  + ifnull(length(CAST(source AS BLOB)), 0) + ifnull(length(CAST(user_id AS BLOB)), 0) + 256)
FROM leads GROUP BY 1;
UPDATE app_config SET schema_version = 40 WHERE id = 1 AND schema_version < 40;
)sql"},

    // The annual report's four section texts, one row per school year
    // (the label current_school_year gives), saved as the specialist types.
    // The cases in work look up a registry pupil's work entries by case
    // (cases_in_work_sql, src/lib/planning/dashboard_common.h) in the index.
    {41, "annual_reports and work_entries case index", R"sql(
CREATE TABLE IF NOT EXISTS annual_reports (
  school_year TEXT PRIMARY KEY NOT NULL,
  students_text TEXT NOT NULL DEFAULT '',
  teachers_parents_text TEXT NOT NULL DEFAULT '',
  methodical_text TEXT NOT NULL DEFAULT '',
  conclusions_text TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_work_entries_case ON work_entries(case_id)
  WHERE case_id IS NOT NULL;
UPDATE app_config SET schema_version = 41 WHERE id = 1 AND schema_version < 41;
)sql"},

    // The registry's switch, its vault state and the recovery key's hash are
    // the profile's own (src/db/profile_registry.h): one row. A profile that
    // existed before keeps the installation's values: its row waits to take
    // them from terminal_config.json at its next unlock. A database this run
    // creates starts with no registry (temp.schema_run, made by the runner).
    {42, "profile_registry", R"sql(
CREATE TABLE IF NOT EXISTS profile_registry (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  registry_enabled INTEGER NOT NULL DEFAULT 0 CHECK (registry_enabled IN (0, 1)),
  registry_vault_initialized INTEGER NOT NULL DEFAULT 0
    CHECK (registry_vault_initialized IN (0, 1)),
  registry_recovery_key_hash TEXT,
  takes_installation_values INTEGER NOT NULL DEFAULT 0
    CHECK (takes_installation_values IN (0, 1))
);
INSERT OR IGNORE INTO profile_registry (id, takes_installation_values)
SELECT 1, new_database = 0 FROM temp.schema_run;
UPDATE app_config SET schema_version = 42 WHERE id = 1 AND schema_version < 42;
)sql"},

    // Reads that a large profile would otherwise answer with a full read of
    // a table or an index, which after an unlock comes from the disk page by
    // page:
    // - the work log by the seconds of its creation, as the dashboards and
    //   the research figures test a period (cast(created_at AS integer)
    //   between bounds, spelled exactly as in the index: the planner matches
    //   the expression as written), so a period reads only its own entries;
    //   the elevated consultations likewise from their partial index (its
    //   condition is the planning figures' kElevatedNote), which also holds
    //   the stamp the manager dashboard groups by month;
    // - the work log's counts by kind, for the figures of all time, kept by
    //   the triggers in work_log_totals (elevated: the consultations of that
    //   condition), one row a kind instead of every entry;
    // - the case files by status with their id and task kind, for the cases
    //   in work and the overdue plans (in place of the index by status and
    //   opening, which only those two read);
    // - the cases newest first, for the registry backup: in index order
    //   (descending, so that cases of the same second come in the order of
    //   their rows, as the sort gave them).
    {43, "cold read indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_work_log_entries_seconds
  ON work_log_entries(cast(created_at AS integer), action_kind, minutes, case_id);
CREATE INDEX IF NOT EXISTS idx_work_log_entries_elevated_seconds
  ON work_log_entries(cast(created_at AS integer), created_at)
  WHERE action_kind = 'consultation' AND (note LIKE '%"riskLevel":"moderate"%'
    OR note LIKE '%"riskLevel":"high"%' OR note LIKE '%"riskLevel":"crisis"%');
DROP INDEX IF EXISTS idx_work_log_entries_figures;
DROP INDEX IF EXISTS idx_work_log_entries_elevated;
CREATE TABLE IF NOT EXISTS work_log_totals (
  action_kind TEXT PRIMARY KEY NOT NULL,
  entries INTEGER NOT NULL,
  elevated INTEGER NOT NULL
);
CREATE TRIGGER IF NOT EXISTS work_log_totals_insert AFTER INSERT ON work_log_entries BEGIN
  INSERT INTO work_log_totals (action_kind, entries, elevated)
  VALUES (NEW.action_kind, 1, NEW.action_kind = 'consultation' AND (
    NEW.note LIKE '%"riskLevel":"moderate"%' OR NEW.note LIKE '%"riskLevel":"high"%'
    OR NEW.note LIKE '%"riskLevel":"crisis"%'))
  ON CONFLICT (action_kind) DO UPDATE SET entries = entries + 1,
    elevated = elevated + excluded.elevated;
END;
CREATE TRIGGER IF NOT EXISTS work_log_totals_delete AFTER DELETE ON work_log_entries BEGIN
  UPDATE work_log_totals SET entries = entries - 1,
    elevated = elevated - (OLD.action_kind = 'consultation' AND (
      OLD.note LIKE '%"riskLevel":"moderate"%' OR OLD.note LIKE '%"riskLevel":"high"%'
      OR OLD.note LIKE '%"riskLevel":"crisis"%'))
  WHERE action_kind = OLD.action_kind;
END;
CREATE TRIGGER IF NOT EXISTS work_log_totals_update
AFTER UPDATE OF action_kind, note ON work_log_entries BEGIN
  UPDATE work_log_totals SET entries = entries - 1,
    elevated = elevated - (OLD.action_kind = 'consultation' AND (
      OLD.note LIKE '%"riskLevel":"moderate"%' OR OLD.note LIKE '%"riskLevel":"high"%'
      OR OLD.note LIKE '%"riskLevel":"crisis"%'))
  WHERE action_kind = OLD.action_kind;
  INSERT INTO work_log_totals (action_kind, entries, elevated)
  VALUES (NEW.action_kind, 1, NEW.action_kind = 'consultation' AND (
    NEW.note LIKE '%"riskLevel":"moderate"%' OR NEW.note LIKE '%"riskLevel":"high"%'
    OR NEW.note LIKE '%"riskLevel":"crisis"%'))
  ON CONFLICT (action_kind) DO UPDATE SET entries = entries + 1,
    elevated = elevated + excluded.elevated;
END;
INSERT OR REPLACE INTO work_log_totals (action_kind, entries, elevated)
SELECT action_kind, count(*), coalesce(sum(action_kind = 'consultation' AND (
  note LIKE '%"riskLevel":"moderate"%' OR note LIKE '%"riskLevel":"high"%'
  OR note LIKE '%"riskLevel":"crisis"%')), 0)
FROM work_log_entries GROUP BY action_kind;
CREATE INDEX IF NOT EXISTS idx_case_files_status_id ON case_files(status, id, primary_task_kind);
DROP INDEX IF EXISTS idx_case_files_status;
CREATE INDEX IF NOT EXISTS idx_cases_updated ON cases(updated_at DESC);
UPDATE app_config SET schema_version = 43 WHERE id = 1 AND schema_version < 43;
)sql"},

    {44, "people addresses and triggers from the sources list", people_sources_migration()},
    // 45: the case files by status and opening date again, an index of the
    // table's own definition that migration 43 dropped for the one by status
    // and id; both are kept.
    {45, "case files by status", R"sql(
CREATE INDEX IF NOT EXISTS idx_case_files_status ON case_files(status, opened_at);
UPDATE app_config SET schema_version = 45 WHERE id = 1 AND schema_version < 45;
)sql"},
    // Leads the inbox server refused, counted per local calendar day and
    // reason (src/lib/inbox/lead_refusals.h); the server drops the days
    // more than a month old.
    {46, "lead_refusal_days", R"sql(
CREATE TABLE IF NOT EXISTS lead_refusal_days (
  day TEXT PRIMARY KEY NOT NULL,
  budget INTEGER NOT NULL DEFAULT 0 CHECK (budget >= 0),
  disk INTEGER NOT NULL DEFAULT 0 CHECK (disk >= 0),
  rate INTEGER NOT NULL DEFAULT 0 CHECK (rate >= 0)
) WITHOUT ROWID;
UPDATE app_config SET schema_version = 46 WHERE id = 1 AND schema_version < 46;
)sql"},

    // How many of a case's own records (work log entries, work entries,
    // plans, session records) there are, kept by triggers on every insert,
    // delete and change of case: the cases in work (cases_in_work_sql) ask
    // this short table instead of looking each case up in the indexes of
    // four tables, which on a cold file read most of the work log's index.
    // A case with none has no row. The label rows' order index carries each
    // row's kind and case id, so the dashboard's walk of the cases in list
    // order (db_dashboard_cases) reads the index alone, and an index by case
    // id carries the kind and stage, so that the cases in work and the
    // research figures' stages read no label row either.
    {47, "case_record_counts", R"sql(
DROP INDEX IF EXISTS idx_case_labels_order;
CREATE INDEX IF NOT EXISTS idx_case_labels_order
  ON case_labels(updated_at DESC, created_at DESC, case_rowid, record_kind, case_id);
CREATE INDEX IF NOT EXISTS idx_case_labels_case_kind ON case_labels(case_id, record_kind, x_stage);
CREATE TABLE IF NOT EXISTS case_record_counts (
  case_id TEXT PRIMARY KEY NOT NULL,
  records INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS case_record_counts_work_log_entries_insert AFTER INSERT ON work_log_entries BEGIN
  INSERT INTO case_record_counts (case_id, records) VALUES (NEW.case_id, 1)
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_work_log_entries_delete AFTER DELETE ON work_log_entries BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_work_log_entries_update AFTER UPDATE OF case_id ON work_log_entries
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
  INSERT INTO case_record_counts (case_id, records) SELECT NEW.case_id, 1
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_work_entries_insert AFTER INSERT ON work_entries
WHEN NEW.case_id IS NOT NULL BEGIN
  INSERT INTO case_record_counts (case_id, records) VALUES (NEW.case_id, 1)
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_work_entries_delete AFTER DELETE ON work_entries
WHEN OLD.case_id IS NOT NULL BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_work_entries_update AFTER UPDATE OF case_id ON work_entries
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
  INSERT INTO case_record_counts (case_id, records) SELECT NEW.case_id, 1
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_iprs_insert AFTER INSERT ON iprs BEGIN
  INSERT INTO case_record_counts (case_id, records) VALUES (NEW.case_id, 1)
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_iprs_delete AFTER DELETE ON iprs BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_iprs_update AFTER UPDATE OF case_id ON iprs
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
  INSERT INTO case_record_counts (case_id, records) SELECT NEW.case_id, 1
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_session_records_insert AFTER INSERT ON session_records BEGIN
  INSERT INTO case_record_counts (case_id, records) VALUES (NEW.case_id, 1)
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_session_records_delete AFTER DELETE ON session_records BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
END;
CREATE TRIGGER IF NOT EXISTS case_record_counts_session_records_update AFTER UPDATE OF case_id ON session_records
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
  INSERT INTO case_record_counts (case_id, records) SELECT NEW.case_id, 1
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;
INSERT OR REPLACE INTO case_record_counts (case_id, records)
SELECT case_id, count(*) FROM (
  SELECT case_id FROM work_log_entries
  UNION ALL SELECT case_id FROM work_entries WHERE case_id IS NOT NULL
  UNION ALL SELECT case_id FROM iprs
  UNION ALL SELECT case_id FROM session_records)
GROUP BY case_id;
UPDATE app_config SET schema_version = 47 WHERE id = 1 AND schema_version < 47;
)sql"},

    // Each case's number of participants kept in its label row, so the case
    // list reads no alias index (a look-up per case, most of its read at
    // 100,000 cases): counted anew whenever the case's row writes its label
    // row, and moved by triggers on every alias added, removed or moved to
    // another case.
    {48, "case_labels participant_count", R"sql(
ALTER TABLE case_labels ADD COLUMN participant_count INTEGER NOT NULL DEFAULT 0;
DROP TRIGGER IF EXISTS cases_labels_insert;
DROP TRIGGER IF EXISTS cases_labels_update;
CREATE TRIGGER cases_labels_insert AFTER INSERT ON cases BEGIN
  INSERT OR REPLACE INTO case_labels (case_rowid, case_id, created_at, updated_at, y_level,
    x_stage, title, kind, record_kind, person_name_json, participant_count)
  VALUES (NEW.rowid, NEW.case_id, NEW.created_at, NEW.updated_at, NEW.y_level, NEW.x_stage,
    case_label(NEW.case_artifacts_json, 0), case_label(NEW.case_artifacts_json, 1),
    case_label(NEW.case_artifacts_json, 2), case_label(NEW.case_artifacts_json, 3),
    (SELECT count(*) FROM pd_aliases a WHERE a.case_id = NEW.case_id));
END;
CREATE TRIGGER cases_labels_update
AFTER UPDATE OF case_id, case_artifacts_json, created_at, updated_at, y_level, x_stage ON cases
BEGIN
  INSERT OR REPLACE INTO case_labels (case_rowid, case_id, created_at, updated_at, y_level,
    x_stage, title, kind, record_kind, person_name_json, participant_count)
  VALUES (NEW.rowid, NEW.case_id, NEW.created_at, NEW.updated_at, NEW.y_level, NEW.x_stage,
    case_label(NEW.case_artifacts_json, 0), case_label(NEW.case_artifacts_json, 1),
    case_label(NEW.case_artifacts_json, 2), case_label(NEW.case_artifacts_json, 3),
    (SELECT count(*) FROM pd_aliases a WHERE a.case_id = NEW.case_id));
END;
CREATE TRIGGER IF NOT EXISTS pd_aliases_labels_insert AFTER INSERT ON pd_aliases BEGIN
  UPDATE case_labels SET participant_count = participant_count + 1 WHERE case_id = NEW.case_id;
END;
CREATE TRIGGER IF NOT EXISTS pd_aliases_labels_delete AFTER DELETE ON pd_aliases BEGIN
  UPDATE case_labels SET participant_count = participant_count - 1 WHERE case_id = OLD.case_id;
END;
CREATE TRIGGER IF NOT EXISTS pd_aliases_labels_update AFTER UPDATE OF case_id ON pd_aliases
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_labels SET participant_count = participant_count - 1 WHERE case_id = OLD.case_id;
  UPDATE case_labels SET participant_count = participant_count + 1 WHERE case_id = NEW.case_id;
END;
UPDATE case_labels SET participant_count =
  (SELECT count(*) FROM pd_aliases a WHERE a.case_id = case_labels.case_id);
UPDATE app_config SET schema_version = 48 WHERE id = 1 AND schema_version < 48;
)sql"},
}};

}  // namespace

// Gives a view of the one list in the order written, without copying; it stays valid while the
// program runs. One entry is computed at start-up, so the list must not be asked for from another
// source file's static initializer, which may run before the list is filled. A new migration goes
// at the end, with the array's size raised to match.
std::span<const Migration> migration_list() { return kMigrations; }

}  // namespace kovrel::db
