/*
 * Reads and saves two single-row tables through a shared pair of helpers. get_row turns row 1 into
 * a struct, or into an empty optional when there is no row, and save_row runs an upsert inside
 * with_audit. The public functions supply the SQL, the error prefix and a lambda that maps columns
 * or binds parameters. Input is checked before the database is touched, so a refused save writes
 * neither the row nor an audit entry.
 */
#include "db/org_profiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

#include "core/error_texts.h"
#include "core/json_text.h"
#include "core/text_rules.h"
#include "db/audit.h"

namespace kovrel {
namespace {

// Values are compared byte for byte, so a different case or a stray space is refused.
constexpr std::array<std::string_view, 6> kOrgKinds = {"combined_school",  "special_education",
                                                       "out_of_school",    "psych_support_center",
                                                       "private_practice", "other"};
// check_org_profile also names "education_system" and "other" in its own conditions, so renaming
// either means changing both places.
constexpr std::array<std::string_view, 5> kOrgSpheres = {"education_system", "youth_policy",
                                                         "social_work", "law_enforcement", "other"};
constexpr std::array<std::string_view, 10> kEducationOrgTypes = {
    "pre_primary",  "primary",     "lower_secondary", "upper_secondary", "supplementary",
    "correctional", "ppms_center", "bachelor",        "master",          "doctoral"};

template <size_t N>
bool one_of(const std::array<std::string_view, N>& set, std::string_view v) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

using Fail = std::unexpected<std::string>;

// Row 1 of a single-row table, or none; `read` maps the row.
template <class T, class F>
std::expected<std::optional<T>, std::string> get_row(DbState& state, std::string_view sql,
                                                     std::string_view failure, F&& read) {
  return with_db(state, [&](Connection& conn) -> std::expected<std::optional<T>, std::string> {
    // Puts the caller's prefix before the cause, so prepare, step and column errors all read
    // alike.
    auto fail = [&](const std::string& cause) { return Fail(std::string(failure) + cause); };
    auto st = conn.prepare(sql);
    if (!st) return fail(st.error());
    auto row = st->step();
    if (!row) return fail(row.error());
    // No row is a success with an empty optional, which callers can tell apart from a failed read.
    if (!*row) return std::optional<T>{};
    // The mapping lambda returns a plain struct and has no way to return an error, so it reports
    // through this string. A value built from a bad column is discarded before anyone sees it.
    std::string bad;
    T value = read(*st, bad);
    if (!bad.empty()) return fail(bad);
    return std::optional<T>(std::move(value));
  });
}

// Integer columns are read only from integers (NULL as none where allowed).
std::optional<int64_t> int_column(const Statement& st, int col, bool nullable, std::string& bad) {
  // The type is asked before the value is read, because SQLite leaves the reported type undefined
  // once a value has been converted.
  int type = sqlite3_column_type(st.raw(), col);
  // A NULL in a column that does not allow it goes on to the next test and is reported like any
  // other wrong type.
  if (type == SQLITE_NULL && nullable) return std::nullopt;
  // Only the first bad column is kept. If columns 1 and 4 both hold text, the message names index
  // 1.
  if (type != SQLITE_INTEGER && bad.empty()) {
    bad = "invalid column type at index " + std::to_string(col) + ", expected an integer";
  }
  // A number is returned even after an error was noted, so callers passing nullable as false can
  // dereference the result without a check; get_row then throws the struct away.
  return st.int64(col);
}

// Upserts row 1 and writes its audit row, in one transaction.
template <class Bind>
std::expected<void, std::string> save_row(DbState& state, std::string_view sql,
                                          std::string_view table, std::string_view failure,
                                          Bind&& bind) {
  return with_db(state, [&](Connection& conn) {
    // The record key in the audit entry is "1", matching the fixed id in the upserts. An error
    // returned from the lambda goes back through with_audit, so preparing, binding and running the
    // statement all belong to the audited change.
    return with_audit(conn, {"update", table, "1"}, [&]() -> std::expected<void, std::string> {
      auto st = conn.prepare(sql);
      if (!st) return Fail(std::string(failure) + st.error());
      bind(*st);
      if (auto r = st->exec(); !r) return Fail(std::string(failure) + r.error());
      return {};
    });
  });
}

// Stops at the first rule broken, so the order of the checks decides which message the user gets.
// It changes nothing in the input; trimming and defaults are applied later, when
// db_save_org_profile binds the values.
std::expected<void, std::string> check_org_profile(const payloads::OrgProfileInput& in) {
  if (auto n = require_text(in.display_name, "display_name", 160); !n) return Fail(n.error());
  if (in.isced_level < 0 || in.isced_level > 8) return Fail("isced_level must be between 0 and 8");
  if (!one_of(kOrgKinds, in.org_kind)) return Fail("unknown org_kind: " + in.org_kind);
  // A missing count passes, and so does zero; only a negative number is refused.
  if (in.approx_learner_count && *in.approx_learner_count < 0) {
    return Fail("approx_learner_count must be >= 0");
  }
  if (!one_of(kOrgSpheres, in.org_sphere)) return Fail("unknown org_sphere: " + in.org_sphere);
  // The free text is demanded for the sphere "other" alone. With another sphere, text that was
  // supplied is still saved.
  if (in.org_sphere == "other" && !trimmed_or_none(in.org_sphere_other)) {
    return Fail(kOrgSphereOtherRequired);
  }
  // A type that is given must be a known one whatever the sphere, while the next check makes it
  // compulsory for education_system only. So social_work with "primary" passes, and social_work
  // with no type passes too.
  if (in.education_org_type && !one_of(kEducationOrgTypes, *in.education_org_type)) {
    return Fail("unknown education_org_type: " + *in.education_org_type);
  }
  if (in.org_sphere == "education_system" && !in.education_org_type) {
    return Fail("education_org_type required for education_system sphere");
  }
  if (in.approx_learner_ovz_count && *in.approx_learner_ovz_count < 0) {
    return Fail("approx_learner_ovz_count must be >= 0");
  }
  // The counts are compared only when both are present: 25 of 25 passes, 26 of 25 is refused, and
  // 26 with no total passes.
  if (in.approx_learner_count && in.approx_learner_ovz_count &&
      *in.approx_learner_ovz_count > *in.approx_learner_count) {
    return Fail("approx_learner_ovz_count cannot exceed approx_learner_count");
  }
  // The parsed value is dropped, as this only proves that the text is JSON; the text itself is
  // stored exactly as it came.
  if (in.normative_overrides) {
    if (auto j = json_text::parse(*in.normative_overrides); !j) {
      return Fail("invalid normative_overrides JSON: " + j.error());
    }
  }
  return {};
}

}  // namespace

// The keys are what readers of the JSON see, so renaming one changes the command's output.
// normative_overrides goes out as a string containing JSON, not as a nested object.
void to_json(OJson& j, const OrgProfile& p) {
  j = OJson{{"display_name", p.display_name},
            {"isced_level", p.isced_level},
            {"org_kind", p.org_kind},
            {"normative_overrides", p.normative_overrides},
            {"approx_learner_count", p.approx_learner_count},
            {"org_sphere", p.org_sphere},
            {"org_sphere_other", p.org_sphere_other},
            {"education_org_type", p.education_org_type},
            {"approx_learner_ovz_count", p.approx_learner_ovz_count}};
}

void to_json(OJson& j, const SpecialistProfile& p) {
  j = OJson{{"display_name", p.display_name},
            {"role_text", p.role_text},
            {"weekly_contract_minutes", p.weekly_contract_minutes},
            {"rate_type", p.rate_type},
            {"rate_value", p.rate_value}};
}

std::expected<std::optional<OrgProfile>, std::string> db_get_org_profile(DbState& state) {
  static constexpr std::string_view kSql =
      "SELECT display_name, isced_level, org_kind, normative_overrides, approx_learner_count, "
      "org_sphere, org_sphere_other, education_org_type, approx_learner_ovz_count "
      "FROM org_profile WHERE id = 1";
  // The column indexes in the lambda follow the SELECT list, and the initialiser follows the field
  // order of OrgProfile. Moving a column or a field means changing all three together.
  return get_row<OrgProfile>(
      state, kSql, "sqlite get org_profile failed: ", [](const Statement& st, std::string& bad) {
        return OrgProfile{st.text(0),
                          *int_column(st, 1, false, bad),
                          st.text(2),
                          st.text(3),
                          int_column(st, 4, true, bad),
                          st.text(5),
                          st.text(6),
                          st.opt_text(7),
                          int_column(st, 8, true, bad)};
      });
}

// Works as db_get_org_profile does, with the same tie between SELECT order, indexes and struct
// fields. The minutes must be stored as an integer, while rate_value is read as a real without a
// type check.
std::expected<std::optional<SpecialistProfile>, std::string> db_get_specialist_profile(
    DbState& state) {
  static constexpr std::string_view kSql =
      "SELECT display_name, role_text, weekly_contract_minutes, rate_type, rate_value "
      "FROM specialist_profile WHERE id = 1";
  return get_row<SpecialistProfile>(
      state, kSql,
      "sqlite get specialist_profile failed: ", [](const Statement& st, std::string& bad) {
        return SpecialistProfile{st.text(0), st.text(1), *int_column(st, 2, false, bad), st.text(3),
                                 st.real(4)};
      });
}

std::expected<void, std::string> db_save_org_profile(const payloads::OrgProfileInput& in,
                                                     DbState& state) {
  if (auto ok = check_org_profile(in); !ok) return ok;
  // The fixed id 1 makes the first save an insert and each later one an update of the same row.
  // The update sets every column, so a field left out of the input does not keep its stored value:
  // it becomes NULL, or the default bound below.
  static constexpr std::string_view kSql =
      "INSERT INTO org_profile (id, display_name, isced_level, org_kind, normative_overrides, "
      "approx_learner_count, org_sphere, org_sphere_other, education_org_type, "
      "approx_learner_ovz_count) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
      "ON CONFLICT(id) DO UPDATE SET display_name = excluded.display_name, "
      "isced_level = excluded.isced_level, org_kind = excluded.org_kind, "
      "normative_overrides = excluded.normative_overrides, "
      "approx_learner_count = excluded.approx_learner_count, org_sphere = excluded.org_sphere, "
      "org_sphere_other = excluded.org_sphere_other, "
      "education_org_type = excluded.education_org_type, "
      "approx_learner_ovz_count = excluded.approx_learner_ovz_count";
  return save_row(state, kSql, "org_profile",
                  "sqlite save org_profile failed: ", [&](Statement& st) {
                    // The parameters run in the order of the column list after id. Two absent
                    // texts get a value instead of NULL: overrides become "{}" and the other
                    // sphere an empty string, which fits OrgProfile, where both are plain strings.
                    st.bind(1, std::string(trim_ws(in.display_name)))
                        .bind(2, in.isced_level)
                        .bind(3, in.org_kind)
                        .bind(4, in.normative_overrides.value_or("{}"))
                        .bind(5, in.approx_learner_count)
                        .bind(6, in.org_sphere)
                        .bind(7, in.org_sphere_other.value_or(""))
                        .bind(8, in.education_org_type)
                        .bind(9, in.approx_learner_ovz_count);
                  });
}

std::expected<void, std::string> db_save_specialist_profile(
    const payloads::SpecialistProfileInput& in, DbState& state) {
  // The returned texts are kept, because they and not the raw input are what gets bound below.
  auto name = require_text(in.display_name, "display_name", 120);
  if (!name) return Fail(name.error());
  auto role = require_text(in.role_text, "role_text", 120);
  if (!role) return Fail(role.error());
  // The upper bound is the number of minutes in a week, 7 x 24 x 60 = 10080, and is itself
  // allowed.
  if (in.weekly_contract_minutes < 0 || in.weekly_contract_minutes > 10080) {
    return Fail("weekly_contract_minutes is out of range");
  }
  static constexpr std::string_view kSql =
      "INSERT INTO specialist_profile (id, display_name, role_text, weekly_contract_minutes, "
      "rate_type, rate_value) VALUES (1, ?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(id) DO UPDATE SET display_name = excluded.display_name, "
      "role_text = excluded.role_text, weekly_contract_minutes = excluded.weekly_contract_minutes, "
      "rate_type = excluded.rate_type, rate_value = excluded.rate_value";
  return save_row(state, kSql, "specialist_profile",
                  "sqlite save specialist_profile failed: ", [&](Statement& st) {
                    st.bind(1, *name)
                        .bind(2, *role)
                        .bind(3, in.weekly_contract_minutes)
                        .bind(4, in.rate_type)
                        .bind(5, in.rate_value);
                  });
}

}  // namespace kovrel
