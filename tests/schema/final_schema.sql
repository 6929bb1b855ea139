-- table aggregate_runs
CREATE TABLE aggregate_runs (
  id TEXT PRIMARY KEY NOT NULL,
  started_at TEXT NOT NULL,
  completed_at TEXT,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'running', 'completed', 'failed')),
  records_sent INTEGER NOT NULL DEFAULT 0,
  error_message TEXT
);

-- table annual_reports
CREATE TABLE annual_reports (
  school_year TEXT PRIMARY KEY NOT NULL,
  students_text TEXT NOT NULL DEFAULT '',
  teachers_parents_text TEXT NOT NULL DEFAULT '',
  methodical_text TEXT NOT NULL DEFAULT '',
  conclusions_text TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

-- table app_config
CREATE TABLE app_config (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  schema_version INTEGER NOT NULL,
  locale TEXT NOT NULL DEFAULT 'ru',
  db_locked_at TEXT,
  installation_id TEXT NOT NULL,
  country TEXT NOT NULL DEFAULT ''
);

-- table architect_requests
CREATE TABLE architect_requests (
  request_id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL,
  sent_at TEXT NOT NULL,
  tokens_used INTEGER NOT NULL DEFAULT 0,
  rag_used TEXT NOT NULL DEFAULT '[]',
  digital_twin TEXT NOT NULL DEFAULT '{}',
  markdown_sha TEXT NOT NULL
);

-- table audit_log
CREATE TABLE audit_log (
  id TEXT PRIMARY KEY NOT NULL,
  occurred_at TEXT NOT NULL,
  actor_id INTEGER NOT NULL DEFAULT 1,
  action TEXT NOT NULL CHECK (action IN ('insert', 'update', 'delete', 'status_change')),
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  changed_fields TEXT NOT NULL DEFAULT '{}',
  ip_hash TEXT
);

-- index idx_audit_log_occurred
CREATE INDEX idx_audit_log_occurred ON audit_log(occurred_at DESC);

-- index idx_audit_log_table_record
CREATE INDEX idx_audit_log_table_record ON audit_log(table_name, record_id, occurred_at DESC);

-- trigger people_calendar_slots_delete
CREATE TRIGGER people_calendar_slots_delete AFTER DELETE ON calendar_slots BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'slot:' || OLD.slot_id AND source IS NOT NULL;
END;

-- trigger people_calendar_slots_insert
CREATE TRIGGER people_calendar_slots_insert AFTER INSERT ON calendar_slots
WHEN NEW.slot_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'slot:' || NEW.slot_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'slot:' || NEW.slot_id || '/' || key
      FROM json_each(people_of('calendar', NEW.client_name)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'slot:' || NEW.slot_id || '/' || p.key, 'slot:' || NEW.slot_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('calendar', NEW.client_name)) AS p
  WHERE NEW.slot_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_calendar_slots_update
CREATE TRIGGER people_calendar_slots_update
AFTER UPDATE OF slot_id, client_name ON calendar_slots
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'slot:' || OLD.slot_id AND source IS NOT NULL AND (NEW.slot_id IS NULL OR
    person_key NOT IN
    (SELECT 'slot:' || NEW.slot_id || '/' || key
      FROM json_each(people_of('calendar', NEW.client_name))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'slot:' || NEW.slot_id || '/' || p.key, 'slot:' || NEW.slot_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('calendar', NEW.client_name)) AS p
  WHERE NEW.slot_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- table calendar_slots
CREATE TABLE calendar_slots (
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

-- index idx_calendar_slots_start
CREATE INDEX idx_calendar_slots_start ON calendar_slots(start_time);

-- table case_files
CREATE TABLE case_files (
  id TEXT PRIMARY KEY NOT NULL,
  opened_at TEXT NOT NULL,
  archived_at TEXT,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'archived', 'transferred')),
  locale TEXT NOT NULL DEFAULT 'ru',
  lead_specialist_id INTEGER NOT NULL DEFAULT 1 REFERENCES specialist_profile(id),
  primary_task_kind TEXT NOT NULL DEFAULT 'other' CHECK (primary_task_kind IN ('bullying_victim', 'bullying_aggressor', 'self_harm_suicidal', 'academic_motivation', 'family_conflict', 'family_crisis', 'addiction_substance', 'addiction_screen', 'anxiety_fears', 'depressive_state', 'loneliness_isolation', 'identity_self_esteem', 'trauma_experience', 'criminal_behavior', 'other')),
  notes_local TEXT NOT NULL DEFAULT ''
);

-- index idx_case_files_status
CREATE INDEX idx_case_files_status ON case_files(status, opened_at);

-- index idx_case_files_status_id
CREATE INDEX idx_case_files_status_id ON case_files(status, id, primary_task_kind);

-- index idx_case_files_task
CREATE INDEX idx_case_files_task ON case_files(primary_task_kind);

-- table case_intake_sections
CREATE TABLE case_intake_sections (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  section_kind TEXT NOT NULL CHECK (section_kind IN ('socio_demographics', 'housing', 'family', 'health', 'personality', 'learning', 'leisure_employment', 'peers', 'digital_risks', 'risk_blocks', 'protective_factors', 'referral_reasons', 'consents')),
  payload_json TEXT NOT NULL DEFAULT '{}',
  version INTEGER NOT NULL CHECK (version > 0),
  edited_at TEXT NOT NULL,
  edited_by INTEGER NOT NULL DEFAULT 1 REFERENCES specialist_profile(id),
  UNIQUE (case_id, section_kind, version)
);

-- index idx_case_intake_sections_case
CREATE INDEX idx_case_intake_sections_case ON case_intake_sections(case_id, section_kind, version);

-- table case_labels
CREATE TABLE case_labels (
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
, participant_count INTEGER NOT NULL DEFAULT 0);

-- index idx_case_labels_case_kind
CREATE INDEX idx_case_labels_case_kind ON case_labels(case_id, record_kind, x_stage);

-- index idx_case_labels_order
CREATE INDEX idx_case_labels_order
  ON case_labels(updated_at DESC, created_at DESC, case_rowid, record_kind, case_id);

-- trigger people_case_pii_delete
CREATE TRIGGER people_case_pii_delete AFTER DELETE ON case_pii BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'file:' || OLD.case_id AND source IS NOT NULL;
END;

-- trigger people_case_pii_insert
CREATE TRIGGER people_case_pii_insert AFTER INSERT ON case_pii
WHEN NEW.case_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'file:' || NEW.case_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'file:' || NEW.case_id || '/' || key
      FROM json_each(people_of('request', NEW.child_full_name_enc, NEW.child_dob, NEW.contacts, NEW.parents, NEW.addresses)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'file:' || NEW.case_id || '/' || p.key, 'file:' || NEW.case_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('request', NEW.child_full_name_enc, NEW.child_dob, NEW.contacts, NEW.parents, NEW.addresses)) AS p
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_case_pii_update
CREATE TRIGGER people_case_pii_update
AFTER UPDATE OF case_id, child_full_name_enc, child_dob, contacts, parents, addresses ON case_pii
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'file:' || OLD.case_id AND source IS NOT NULL AND (NEW.case_id IS NULL OR
    person_key NOT IN
    (SELECT 'file:' || NEW.case_id || '/' || key
      FROM json_each(people_of('request', NEW.child_full_name_enc, NEW.child_dob, NEW.contacts, NEW.parents, NEW.addresses))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'file:' || NEW.case_id || '/' || p.key, 'file:' || NEW.case_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('request', NEW.child_full_name_enc, NEW.child_dob, NEW.contacts, NEW.parents, NEW.addresses)) AS p
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- table case_pii
CREATE TABLE case_pii (
  case_id TEXT PRIMARY KEY NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  child_full_name_enc TEXT NOT NULL DEFAULT '',
  child_dob TEXT,
  child_sex TEXT NOT NULL DEFAULT 'unspecified' CHECK (child_sex IN ('m', 'f', 'unspecified')),
  contacts TEXT NOT NULL DEFAULT '[]',
  addresses TEXT NOT NULL DEFAULT '[]',
  parents TEXT NOT NULL DEFAULT '[]',
  documents TEXT NOT NULL DEFAULT '[]'
);

-- table case_problems
CREATE TABLE case_problems (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  task_kind TEXT NOT NULL CHECK (task_kind IN ('bullying_victim', 'bullying_aggressor', 'self_harm_suicidal', 'academic_motivation', 'family_conflict', 'family_crisis', 'addiction_substance', 'addiction_screen', 'anxiety_fears', 'depressive_state', 'loneliness_isolation', 'identity_self_esteem', 'trauma_experience', 'criminal_behavior', 'other')),
  since TEXT NOT NULL,
  until TEXT,
  notes_local TEXT NOT NULL DEFAULT ''
);

-- index idx_case_problems_case
CREATE INDEX idx_case_problems_case ON case_problems(case_id, task_kind);

-- table case_record_counts
CREATE TABLE case_record_counts (
  case_id TEXT PRIMARY KEY NOT NULL,
  records INTEGER NOT NULL
) WITHOUT ROWID;

-- table case_risk_scores
CREATE TABLE case_risk_scores (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  period_week TEXT NOT NULL,
  m_modality TEXT NOT NULL CHECK (m_modality IN ('M1_Biology', 'M2_Psychophysiology', 'M3_Cognition', 'M4_Social', 'M5_Environment')),
  y_level TEXT NOT NULL CHECK (y_level IN ('Y1_Normal', 'Y2_Risk', 'Y3_Problem', 'Y4_Crisis_Clinical')),
  computed_at TEXT NOT NULL
);

-- index idx_case_risk_scores_case_week
CREATE INDEX idx_case_risk_scores_case_week ON case_risk_scores(case_id, period_week);

-- table case_subject_categories
CREATE TABLE case_subject_categories (
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  category TEXT NOT NULL CHECK (category IN ('normal', 'gifted', 'sen', 'hardship', 'migrant', 'other')),
  is_primary INTEGER NOT NULL DEFAULT 0 CHECK (is_primary IN (0, 1)),
  PRIMARY KEY (case_id, category)
);

-- index idx_case_subject_categories_category
CREATE INDEX idx_case_subject_categories_category ON case_subject_categories(category, is_primary);

-- table case_touches
CREATE TABLE "case_touches" (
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

-- index idx_case_touches_case
CREATE INDEX idx_case_touches_case ON case_touches(case_id, occurred_on);

-- index idx_case_touches_task
CREATE INDEX idx_case_touches_task ON case_touches(task_id);

-- index idx_case_touches_week_kind
CREATE INDEX idx_case_touches_week_kind ON case_touches(week_bucket, activity_kind);

-- trigger cases_labels_delete
CREATE TRIGGER cases_labels_delete AFTER DELETE ON cases BEGIN
  DELETE FROM case_labels WHERE case_rowid = OLD.rowid;
END;

-- trigger cases_labels_insert
CREATE TRIGGER cases_labels_insert AFTER INSERT ON cases BEGIN
  INSERT OR REPLACE INTO case_labels (case_rowid, case_id, created_at, updated_at, y_level,
    x_stage, title, kind, record_kind, person_name_json, participant_count)
  VALUES (NEW.rowid, NEW.case_id, NEW.created_at, NEW.updated_at, NEW.y_level, NEW.x_stage,
    case_label(NEW.case_artifacts_json, 0), case_label(NEW.case_artifacts_json, 1),
    case_label(NEW.case_artifacts_json, 2), case_label(NEW.case_artifacts_json, 3),
    (SELECT count(*) FROM pd_aliases a WHERE a.case_id = NEW.case_id));
END;

-- trigger cases_labels_update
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

-- trigger cases_registry_list_delete
CREATE TRIGGER cases_registry_list_delete AFTER DELETE ON cases BEGIN
  DELETE FROM registry_list_entries WHERE case_id = OLD.case_id;
END;

-- trigger cases_registry_list_insert
CREATE TRIGGER cases_registry_list_insert AFTER INSERT ON cases
WHEN NEW.case_id IS NOT NULL BEGIN
  INSERT OR REPLACE INTO registry_list_entries (case_id, case_rowid, created_at, updated_at,
    entry_json)
  SELECT NEW.case_id, NEW.rowid, NEW.created_at, NEW.updated_at, entry
  FROM (SELECT registry_list_entry(NEW.case_id, NEW.case_artifacts_json, NEW.created_at,
    NEW.updated_at) AS entry)
  WHERE entry IS NOT NULL;
END;

-- trigger cases_registry_list_update
CREATE TRIGGER cases_registry_list_update
AFTER UPDATE OF case_id, case_artifacts_json, created_at, updated_at ON cases BEGIN
  DELETE FROM registry_list_entries WHERE case_id = OLD.case_id;
  INSERT OR REPLACE INTO registry_list_entries (case_id, case_rowid, created_at, updated_at,
    entry_json)
  SELECT NEW.case_id, NEW.rowid, NEW.created_at, NEW.updated_at, entry
  FROM (SELECT registry_list_entry(NEW.case_id, NEW.case_artifacts_json, NEW.created_at,
    NEW.updated_at) AS entry)
  WHERE NEW.case_id IS NOT NULL AND entry IS NOT NULL;
END;

-- trigger people_cases_delete
CREATE TRIGGER people_cases_delete AFTER DELETE ON cases BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'case:' || OLD.case_id AND source IS NOT NULL;
END;

-- trigger people_cases_insert
CREATE TRIGGER people_cases_insert AFTER INSERT ON cases
WHEN NEW.case_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'case:' || NEW.case_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'case:' || NEW.case_id || '/' || key
      FROM json_each(people_of('case', NEW.case_artifacts_json)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'case:' || NEW.case_id || '/' || p.key, 'case:' || NEW.case_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('case', NEW.case_artifacts_json)) AS p
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_cases_update
CREATE TRIGGER people_cases_update
AFTER UPDATE OF case_id, case_artifacts_json ON cases
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'case:' || OLD.case_id AND source IS NOT NULL AND (NEW.case_id IS NULL OR
    person_key NOT IN
    (SELECT 'case:' || NEW.case_id || '/' || key
      FROM json_each(people_of('case', NEW.case_artifacts_json))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'case:' || NEW.case_id || '/' || p.key, 'case:' || NEW.case_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('case', NEW.case_artifacts_json)) AS p
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- table cases
CREATE TABLE cases (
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
, case_artifacts_json TEXT NOT NULL DEFAULT '{}');

-- index idx_cases_updated
CREATE INDEX idx_cases_updated ON cases(updated_at DESC);

-- table group_sessions
CREATE TABLE group_sessions (
  session_id TEXT PRIMARY KEY NOT NULL,
  title TEXT NOT NULL,
  session_date TEXT NOT NULL,
  duration_minutes INTEGER NOT NULL DEFAULT 60 CHECK (duration_minutes > 0),
  theme TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
, plan_text TEXT NOT NULL DEFAULT '', report_text TEXT NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT '', audience_json TEXT NOT NULL DEFAULT '{}', artifacts_json TEXT NOT NULL DEFAULT '{}', prevention_link TEXT NOT NULL DEFAULT 'L1_universal', prevention_work_types_json TEXT NOT NULL DEFAULT '{}', session_tags_json TEXT NOT NULL DEFAULT '{}');

-- index idx_group_sessions_date
CREATE INDEX idx_group_sessions_date ON group_sessions(session_date DESC, created_at DESC);

-- table ipr_steps
CREATE TABLE ipr_steps (
  id TEXT PRIMARY KEY NOT NULL,
  ipr_id TEXT NOT NULL REFERENCES iprs(id) ON DELETE CASCADE,
  order_no INTEGER NOT NULL CHECK (order_no >= 0),
  title TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  target_date TEXT,
  status TEXT NOT NULL DEFAULT 'planned' CHECK (status IN ('planned', 'in_progress', 'completed', 'skipped')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '',
  UNIQUE (ipr_id, order_no)
);

-- index idx_ipr_steps_ipr
CREATE INDEX idx_ipr_steps_ipr ON ipr_steps(ipr_id, order_no);

-- trigger case_record_counts_iprs_delete
CREATE TRIGGER case_record_counts_iprs_delete AFTER DELETE ON iprs BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
END;

-- trigger case_record_counts_iprs_insert
CREATE TRIGGER case_record_counts_iprs_insert AFTER INSERT ON iprs BEGIN
  INSERT INTO case_record_counts (case_id, records) VALUES (NEW.case_id, 1)
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;

-- trigger case_record_counts_iprs_update
CREATE TRIGGER case_record_counts_iprs_update AFTER UPDATE OF case_id ON iprs
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
  INSERT INTO case_record_counts (case_id, records) SELECT NEW.case_id, 1
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;

-- trigger people_iprs_delete
CREATE TRIGGER people_iprs_delete AFTER DELETE ON iprs BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'plan:' || OLD.id AND source IS NOT NULL;
END;

-- trigger people_iprs_insert
CREATE TRIGGER people_iprs_insert AFTER INSERT ON iprs
WHEN NEW.id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'plan:' || NEW.id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'plan:' || NEW.id || '/' || key
      FROM json_each(people_of('plan', NEW.artifacts_json)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'plan:' || NEW.id || '/' || p.key, 'plan:' || NEW.id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('plan', NEW.artifacts_json)) AS p
  WHERE NEW.id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_iprs_update
CREATE TRIGGER people_iprs_update
AFTER UPDATE OF id, artifacts_json ON iprs
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'plan:' || OLD.id AND source IS NOT NULL AND (NEW.id IS NULL OR
    person_key NOT IN
    (SELECT 'plan:' || NEW.id || '/' || key
      FROM json_each(people_of('plan', NEW.artifacts_json))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'plan:' || NEW.id || '/' || p.key, 'plan:' || NEW.id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('plan', NEW.artifacts_json)) AS p
  WHERE NEW.id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- table iprs
CREATE TABLE iprs (
  id TEXT PRIMARY KEY NOT NULL,
  case_id TEXT NOT NULL REFERENCES case_files(id) ON DELETE CASCADE,
  title TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'active', 'completed', 'archived')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
, plan_text TEXT NOT NULL DEFAULT '', report_text TEXT NOT NULL DEFAULT '', artifacts_json TEXT NOT NULL DEFAULT '{}', audience_json TEXT NOT NULL DEFAULT '{}', session_tags_json TEXT NOT NULL DEFAULT '{}');

-- index idx_iprs_case_status
CREATE INDEX idx_iprs_case_status ON iprs(case_id, status, updated_at DESC);

-- table lead_minutes
CREATE TABLE lead_minutes (
  minute INTEGER PRIMARY KEY,
  bytes INTEGER NOT NULL
);

-- table lead_refusal_days
CREATE TABLE lead_refusal_days (
  day TEXT PRIMARY KEY NOT NULL,
  budget INTEGER NOT NULL DEFAULT 0 CHECK (budget >= 0),
  disk INTEGER NOT NULL DEFAULT 0 CHECK (disk >= 0),
  rate INTEGER NOT NULL DEFAULT 0 CHECK (rate >= 0)
) WITHOUT ROWID;

-- trigger leads_minutes_delete
CREATE TRIGGER leads_minutes_delete AFTER DELETE ON leads BEGIN
  UPDATE lead_minutes SET bytes = bytes - (length(CAST(OLD.id AS BLOB))
    + length(CAST(OLD.center_id AS BLOB)) + length(CAST(OLD.name AS BLOB))
    + length(CAST(OLD.contact AS BLOB)) + length(CAST(OLD.intake_json AS BLOB))
    + ifnull(length(CAST(OLD.specialist_id AS BLOB)), 0)
    + ifnull(length(CAST(OLD.source AS BLOB)), 0) + ifnull(length(CAST(OLD.user_id AS BLOB)), 0)
    + 256)
  WHERE minute = CAST(OLD.created_at AS INTEGER) / 60;
END;

-- trigger leads_minutes_insert
CREATE TRIGGER leads_minutes_insert AFTER INSERT ON leads BEGIN
  INSERT INTO lead_minutes (minute, bytes) VALUES (CAST(NEW.created_at AS INTEGER) / 60,
    length(CAST(NEW.id AS BLOB)) + length(CAST(NEW.center_id AS BLOB))
    + length(CAST(NEW.name AS BLOB)) + length(CAST(NEW.contact AS BLOB))
    + length(CAST(NEW.intake_json AS BLOB)) + ifnull(length(CAST(NEW.specialist_id AS BLOB)), 0)
    + ifnull(length(CAST(NEW.source AS BLOB)), 0) + ifnull(length(CAST(NEW.user_id AS BLOB)), 0)
    + 256)
  ON CONFLICT (minute) DO UPDATE SET bytes = bytes + excluded.bytes;
END;

-- trigger people_leads_delete
CREATE TRIGGER people_leads_delete AFTER DELETE ON leads BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'lead:' || OLD.id AND source IS NOT NULL;
END;

-- trigger people_leads_insert
CREATE TRIGGER people_leads_insert AFTER INSERT ON leads
WHEN NEW.id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'lead:' || NEW.id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'lead:' || NEW.id || '/' || key
      FROM json_each(people_of('lead', NEW.name, NEW.contact)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'lead:' || NEW.id || '/' || p.key, 'lead:' || NEW.id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('lead', NEW.name, NEW.contact)) AS p
  WHERE NEW.id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_leads_update
CREATE TRIGGER people_leads_update
AFTER UPDATE OF id, name, contact ON leads
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'lead:' || OLD.id AND source IS NOT NULL AND (NEW.id IS NULL OR
    person_key NOT IN
    (SELECT 'lead:' || NEW.id || '/' || key
      FROM json_each(people_of('lead', NEW.name, NEW.contact))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'lead:' || NEW.id || '/' || p.key, 'lead:' || NEW.id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('lead', NEW.name, NEW.contact)) AS p
  WHERE NEW.id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- table leads
CREATE TABLE leads (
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

-- index idx_leads_center_created
CREATE INDEX idx_leads_center_created ON leads(center_id, created_at);

-- index idx_leads_center_status
CREATE INDEX idx_leads_center_status ON leads(center_id, status, created_at DESC);

-- index idx_leads_created
CREATE INDEX idx_leads_created ON leads(created_at);

-- table org_profile
CREATE TABLE org_profile (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  display_name TEXT NOT NULL DEFAULT '',
  isced_level INTEGER NOT NULL DEFAULT 2 CHECK (isced_level BETWEEN 0 AND 8),
  org_kind TEXT NOT NULL DEFAULT 'other' CHECK (org_kind IN ('combined_school', 'special_education', 'out_of_school', 'psych_support_center', 'private_practice', 'other')),
  normative_overrides TEXT NOT NULL DEFAULT '{}'
, approx_learner_count INTEGER CHECK (approx_learner_count IS NULL OR approx_learner_count >= 0), org_sphere TEXT NOT NULL DEFAULT 'education_system' CHECK (org_sphere IN ('education_system', 'youth_policy', 'social_work', 'law_enforcement', 'other')), org_sphere_other TEXT NOT NULL DEFAULT '', education_org_type TEXT CHECK (education_org_type IS NULL OR education_org_type IN ('pre_primary', 'primary', 'lower_secondary', 'upper_secondary', 'supplementary', 'correctional', 'ppms_center', 'bachelor', 'master', 'doctoral')), approx_learner_ovz_count INTEGER CHECK (approx_learner_ovz_count IS NULL OR approx_learner_ovz_count >= 0));

-- table organization_programs
CREATE TABLE organization_programs (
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
, audience_json TEXT NOT NULL DEFAULT '{}', prevention_link TEXT NOT NULL DEFAULT '', prevention_work_types_json TEXT NOT NULL DEFAULT '{}');

-- index idx_organization_programs_year
CREATE INDEX idx_organization_programs_year ON organization_programs(program_year DESC, updated_at DESC);

-- trigger pd_aliases_labels_delete
CREATE TRIGGER pd_aliases_labels_delete AFTER DELETE ON pd_aliases BEGIN
  UPDATE case_labels SET participant_count = participant_count - 1 WHERE case_id = OLD.case_id;
END;

-- trigger pd_aliases_labels_insert
CREATE TRIGGER pd_aliases_labels_insert AFTER INSERT ON pd_aliases BEGIN
  UPDATE case_labels SET participant_count = participant_count + 1 WHERE case_id = NEW.case_id;
END;

-- trigger pd_aliases_labels_update
CREATE TRIGGER pd_aliases_labels_update AFTER UPDATE OF case_id ON pd_aliases
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_labels SET participant_count = participant_count - 1 WHERE case_id = OLD.case_id;
  UPDATE case_labels SET participant_count = participant_count + 1 WHERE case_id = NEW.case_id;
END;

-- trigger people_pd_aliases_delete
CREATE TRIGGER people_pd_aliases_delete AFTER DELETE ON pd_aliases BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'alias:' || OLD.alias_id AND source IS NOT NULL;
END;

-- trigger people_pd_aliases_insert
CREATE TRIGGER people_pd_aliases_insert AFTER INSERT ON pd_aliases
WHEN NEW.alias_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'alias:' || NEW.alias_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'alias:' || NEW.alias_id || '/' || key
      FROM json_each(people_of('participant', NEW.role, NEW.role_no, NEW.real_name)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'alias:' || NEW.alias_id || '/' || p.key, 'alias:' || NEW.alias_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('participant', NEW.role, NEW.role_no, NEW.real_name)) AS p
  WHERE NEW.alias_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_pd_aliases_update
CREATE TRIGGER people_pd_aliases_update
AFTER UPDATE OF alias_id, role, role_no, real_name ON pd_aliases
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'alias:' || OLD.alias_id AND source IS NOT NULL AND (NEW.alias_id IS NULL OR
    person_key NOT IN
    (SELECT 'alias:' || NEW.alias_id || '/' || key
      FROM json_each(people_of('participant', NEW.role, NEW.role_no, NEW.real_name))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'alias:' || NEW.alias_id || '/' || p.key, 'alias:' || NEW.alias_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('participant', NEW.role, NEW.role_no, NEW.real_name)) AS p
  WHERE NEW.alias_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- table pd_aliases
CREATE TABLE pd_aliases (
  alias_id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL REFERENCES cases(case_id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  role_no INTEGER NOT NULL,
  real_name TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE(case_id, role, role_no)
);

-- index idx_pd_aliases_case
CREATE INDEX idx_pd_aliases_case ON pd_aliases(case_id);

-- table people
CREATE TABLE people (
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
, addresses TEXT);

-- index idx_people_change
CREATE INDEX idx_people_change ON people(change_no);

-- index idx_people_owner
CREATE INDEX idx_people_owner ON people(owner);

-- table profile_registry
CREATE TABLE profile_registry (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  registry_enabled INTEGER NOT NULL DEFAULT 0 CHECK (registry_enabled IN (0, 1)),
  registry_vault_initialized INTEGER NOT NULL DEFAULT 0
    CHECK (registry_vault_initialized IN (0, 1)),
  registry_recovery_key_hash TEXT,
  takes_installation_values INTEGER NOT NULL DEFAULT 0
    CHECK (takes_installation_values IN (0, 1))
);

-- table referrals
CREATE TABLE referrals (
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

-- index idx_referrals_case_status
CREATE INDEX idx_referrals_case_status ON referrals(case_id, status, referred_at DESC);

-- table registry_list_entries
CREATE TABLE registry_list_entries (
  case_id TEXT PRIMARY KEY NOT NULL,
  case_rowid INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  entry_json TEXT NOT NULL
);

-- index idx_registry_list_entries_order
CREATE INDEX idx_registry_list_entries_order
  ON registry_list_entries(updated_at DESC, created_at DESC, case_rowid);

-- table request_log
CREATE TABLE request_log (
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

-- index idx_request_log_case
CREATE INDEX idx_request_log_case ON request_log(case_id);

-- index idx_request_log_status_received
CREATE INDEX idx_request_log_status_received ON request_log(status, received_at DESC);

-- table schema_migrations
CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);

-- trigger case_record_counts_session_records_delete
CREATE TRIGGER case_record_counts_session_records_delete AFTER DELETE ON session_records BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
END;

-- trigger case_record_counts_session_records_insert
CREATE TRIGGER case_record_counts_session_records_insert AFTER INSERT ON session_records BEGIN
  INSERT INTO case_record_counts (case_id, records) VALUES (NEW.case_id, 1)
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;

-- trigger case_record_counts_session_records_update
CREATE TRIGGER case_record_counts_session_records_update AFTER UPDATE OF case_id ON session_records
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
  INSERT INTO case_record_counts (case_id, records) SELECT NEW.case_id, 1
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;

-- trigger people_session_records_delete
CREATE TRIGGER people_session_records_delete AFTER DELETE ON session_records BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'record:' || OLD.record_id AND source IS NOT NULL;
END;

-- trigger people_session_records_insert
CREATE TRIGGER people_session_records_insert AFTER INSERT ON session_records
WHEN NEW.record_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'record:' || NEW.record_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'record:' || NEW.record_id || '/' || key
      FROM json_each(people_of('record', NEW.content_json)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'record:' || NEW.record_id || '/' || p.key, 'record:' || NEW.record_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('record', NEW.content_json)) AS p
  WHERE NEW.record_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_session_records_update
CREATE TRIGGER people_session_records_update
AFTER UPDATE OF record_id, content_json ON session_records
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'record:' || OLD.record_id AND source IS NOT NULL AND (NEW.record_id IS NULL OR
    person_key NOT IN
    (SELECT 'record:' || NEW.record_id || '/' || key
      FROM json_each(people_of('record', NEW.content_json))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'record:' || NEW.record_id || '/' || p.key, 'record:' || NEW.record_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('record', NEW.content_json)) AS p
  WHERE NEW.record_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- table session_records
CREATE TABLE session_records (
  record_id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL REFERENCES cases(case_id) ON DELETE CASCADE,
  session_no INTEGER NOT NULL CHECK (session_no >= 0),
  content_json TEXT NOT NULL DEFAULT '{}',
  recorded_at TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE(case_id, session_no)
);

-- index idx_session_records_case
CREATE INDEX idx_session_records_case ON session_records(case_id, session_no);

-- table site_portal
CREATE TABLE site_portal (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  center_id TEXT NOT NULL DEFAULT '',
  setup_token TEXT NOT NULL DEFAULT '',
  inbox_login TEXT NOT NULL DEFAULT '',
  inbox_password TEXT NOT NULL DEFAULT '',
  iconostasis_columns INTEGER NOT NULL DEFAULT 3 CHECK (iconostasis_columns BETWEEN 1 AND 6)
, consult_booking_url TEXT NOT NULL DEFAULT '', booking_mode TEXT NOT NULL DEFAULT 'kovrel' CHECK (booking_mode IN ('kovrel', 'external')), public_site_origin TEXT NOT NULL DEFAULT '', site_page_paths_json TEXT NOT NULL DEFAULT '{"consult":"/consultants","register":"/staff/register","iconostasis":"/specialists","chat":"/"}', leads_export_webhook_url TEXT NOT NULL DEFAULT '');

-- table specialist_profile
CREATE TABLE specialist_profile (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  display_name TEXT NOT NULL DEFAULT '',
  role_text TEXT NOT NULL DEFAULT 'school psychologist',
  weekly_contract_minutes INTEGER NOT NULL DEFAULT 1800 CHECK (weekly_contract_minutes >= 0)
, rate_type TEXT NOT NULL DEFAULT 'fixed', rate_value REAL NOT NULL DEFAULT 0.0);

-- trigger case_record_counts_work_entries_delete
CREATE TRIGGER case_record_counts_work_entries_delete AFTER DELETE ON work_entries
WHEN OLD.case_id IS NOT NULL BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
END;

-- trigger case_record_counts_work_entries_insert
CREATE TRIGGER case_record_counts_work_entries_insert AFTER INSERT ON work_entries
WHEN NEW.case_id IS NOT NULL BEGIN
  INSERT INTO case_record_counts (case_id, records) VALUES (NEW.case_id, 1)
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;

-- trigger case_record_counts_work_entries_update
CREATE TRIGGER case_record_counts_work_entries_update AFTER UPDATE OF case_id ON work_entries
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
  INSERT INTO case_record_counts (case_id, records) SELECT NEW.case_id, 1
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;

-- trigger people_work_entries_delete
CREATE TRIGGER people_work_entries_delete AFTER DELETE ON work_entries BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'entry:' || OLD.entry_id AND source IS NOT NULL;
END;

-- trigger people_work_entries_insert
CREATE TRIGGER people_work_entries_insert AFTER INSERT ON work_entries
WHEN NEW.entry_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'entry:' || NEW.entry_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'entry:' || NEW.entry_id || '/' || key
      FROM json_each(people_of('journal', NEW.subject_label, NEW.referrer, NEW.co_executors_text)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'entry:' || NEW.entry_id || '/' || p.key, 'entry:' || NEW.entry_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('journal', NEW.subject_label, NEW.referrer, NEW.co_executors_text)) AS p
  WHERE NEW.entry_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_work_entries_update
CREATE TRIGGER people_work_entries_update
AFTER UPDATE OF entry_id, subject_label, referrer, co_executors_text ON work_entries
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'entry:' || OLD.entry_id AND source IS NOT NULL AND (NEW.entry_id IS NULL OR
    person_key NOT IN
    (SELECT 'entry:' || NEW.entry_id || '/' || key
      FROM json_each(people_of('journal', NEW.subject_label, NEW.referrer, NEW.co_executors_text))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'entry:' || NEW.entry_id || '/' || p.key, 'entry:' || NEW.entry_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('journal', NEW.subject_label, NEW.referrer, NEW.co_executors_text)) AS p
  WHERE NEW.entry_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- table work_entries
CREATE TABLE work_entries (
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

-- index idx_work_entries_case
CREATE INDEX idx_work_entries_case ON work_entries(case_id)
  WHERE case_id IS NOT NULL;

-- index idx_work_entries_date
CREATE INDEX idx_work_entries_date ON work_entries(work_date DESC, updated_at DESC);

-- index idx_work_entries_kind_date
CREATE INDEX idx_work_entries_kind_date ON work_entries(activity_kind, work_date DESC);

-- trigger case_record_counts_work_log_entries_delete
CREATE TRIGGER case_record_counts_work_log_entries_delete AFTER DELETE ON work_log_entries BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
END;

-- trigger case_record_counts_work_log_entries_insert
CREATE TRIGGER case_record_counts_work_log_entries_insert AFTER INSERT ON work_log_entries BEGIN
  INSERT INTO case_record_counts (case_id, records) VALUES (NEW.case_id, 1)
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;

-- trigger case_record_counts_work_log_entries_update
CREATE TRIGGER case_record_counts_work_log_entries_update AFTER UPDATE OF case_id ON work_log_entries
WHEN OLD.case_id IS NOT NEW.case_id BEGIN
  UPDATE case_record_counts SET records = records - 1 WHERE case_id = OLD.case_id;
  DELETE FROM case_record_counts WHERE case_id = OLD.case_id AND records <= 0;
  INSERT INTO case_record_counts (case_id, records) SELECT NEW.case_id, 1
  WHERE NEW.case_id IS NOT NULL
  ON CONFLICT (case_id) DO UPDATE SET records = records + 1;
END;

-- trigger people_work_log_entries_delete
CREATE TRIGGER people_work_log_entries_delete AFTER DELETE ON work_log_entries BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'visit:' || OLD.entry_id AND source IS NOT NULL;
END;

-- trigger people_work_log_entries_insert
CREATE TRIGGER people_work_log_entries_insert AFTER INSERT ON work_log_entries
WHEN NEW.entry_id IS NOT NULL BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'visit:' || NEW.entry_id AND source IS NOT NULL AND person_key NOT IN
    (SELECT 'visit:' || NEW.entry_id || '/' || key
      FROM json_each(people_of('visit', NEW.note)));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'visit:' || NEW.entry_id || '/' || p.key, 'visit:' || NEW.entry_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('visit', NEW.note)) AS p
  WHERE NEW.entry_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger people_work_log_entries_update
CREATE TRIGGER people_work_log_entries_update
AFTER UPDATE OF entry_id, note ON work_log_entries
BEGIN
  UPDATE people SET change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,
    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,
    birth_dates = NULL, addresses = NULL
  WHERE owner = 'visit:' || OLD.entry_id AND source IS NOT NULL AND (NEW.entry_id IS NULL OR
    person_key NOT IN
    (SELECT 'visit:' || NEW.entry_id || '/' || key
      FROM json_each(people_of('visit', NEW.note))));
  INSERT INTO people (person_key, owner, change_no, source, role, role_no, names, phones,
    emails, birth_dates, addresses)
  SELECT 'visit:' || NEW.entry_id || '/' || p.key, 'visit:' || NEW.entry_id,
    (SELECT ifnull(max(change_no), 0) + 1 FROM people),
    p.value ->> 'source', p.value ->> 'role', p.value ->> 'role_no', p.value ->> 'names',
    p.value ->> 'phones', p.value ->> 'emails', p.value ->> 'birth_dates', p.value ->> 'addresses'
  FROM json_each(people_of('visit', NEW.note)) AS p
  WHERE NEW.entry_id IS NOT NULL
  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,
    source = excluded.source, role = excluded.role, role_no = excluded.role_no,
    names = excluded.names, phones = excluded.phones, emails = excluded.emails,
    birth_dates = excluded.birth_dates, addresses = excluded.addresses
  WHERE (people.source, people.role, people.role_no, people.names, people.phones,
    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,
    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,
    excluded.birth_dates, excluded.addresses);
END;

-- trigger work_log_totals_delete
CREATE TRIGGER work_log_totals_delete AFTER DELETE ON work_log_entries BEGIN
  UPDATE work_log_totals SET entries = entries - 1,
    elevated = elevated - (OLD.action_kind = 'consultation' AND (
      OLD.note LIKE '%"riskLevel":"moderate"%' OR OLD.note LIKE '%"riskLevel":"high"%'
      OR OLD.note LIKE '%"riskLevel":"crisis"%'))
  WHERE action_kind = OLD.action_kind;
END;

-- trigger work_log_totals_insert
CREATE TRIGGER work_log_totals_insert AFTER INSERT ON work_log_entries BEGIN
  INSERT INTO work_log_totals (action_kind, entries, elevated)
  VALUES (NEW.action_kind, 1, NEW.action_kind = 'consultation' AND (
    NEW.note LIKE '%"riskLevel":"moderate"%' OR NEW.note LIKE '%"riskLevel":"high"%'
    OR NEW.note LIKE '%"riskLevel":"crisis"%'))
  ON CONFLICT (action_kind) DO UPDATE SET entries = entries + 1,
    elevated = elevated + excluded.elevated;
END;

-- trigger work_log_totals_update
CREATE TRIGGER work_log_totals_update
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

-- table work_log_entries
CREATE TABLE work_log_entries (
  entry_id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL REFERENCES cases(case_id) ON DELETE CASCADE,
  action_kind TEXT NOT NULL,
  minutes INTEGER NOT NULL CHECK (minutes > 0),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);

-- index idx_work_log_entries_case
CREATE INDEX idx_work_log_entries_case ON work_log_entries(case_id, created_at);

-- index idx_work_log_entries_elevated_seconds
CREATE INDEX idx_work_log_entries_elevated_seconds
  ON work_log_entries(cast(created_at AS integer), created_at)
  WHERE action_kind = 'consultation' AND (note LIKE '%"riskLevel":"moderate"%'
    OR note LIKE '%"riskLevel":"high"%' OR note LIKE '%"riskLevel":"crisis"%');

-- index idx_work_log_entries_seconds
CREATE INDEX idx_work_log_entries_seconds
  ON work_log_entries(cast(created_at AS integer), action_kind, minutes, case_id);

-- table work_log_totals
CREATE TABLE work_log_totals (
  action_kind TEXT PRIMARY KEY NOT NULL,
  entries INTEGER NOT NULL,
  elevated INTEGER NOT NULL
);

-- table year_plan_tasks
CREATE TABLE year_plan_tasks (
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

-- index idx_year_plan_tasks_year_status
CREATE INDEX idx_year_plan_tasks_year_status ON year_plan_tasks(school_year, status, updated_at DESC);

