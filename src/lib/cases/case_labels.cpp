/*
 * Implements the SQL function case_label by scanning an artifacts text into its labels and
 * returning the part asked for. Each thread keeps the last text with its labels, so repeated calls
 * on equal text cost a comparison instead of a scan.
 */
#include "lib/cases/case_labels.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

#include "lib/cases/artifact_labels.h"

namespace kovrel {
namespace {

constexpr std::string_view kPersonNameField[] = {"full_name"};

struct Labels {
  std::string title, kind, record_kind;
  std::optional<std::string> person_name;
};

Labels labels_of(std::string_view artifacts) {
  ArtifactLabels l = artifact_labels(artifacts);
  Labels out{std::move(l.title), std::move(l.kind), std::move(l.record_kind), std::nullopt};
  if (out.record_kind == "registry_subject" && !l.registry_profile.empty()) {
    // The name stays raw JSON, quotes included; a stored null literal becomes the text null, not
    // an SQL NULL.
    std::string_view name = member_texts(l.registry_profile, kPersonNameField)[0];
    if (!name.empty()) out.person_name = std::string(name);
  }
  return out;
}

// A trigger asks for the four parts of the same text one after another, so
// the last text read and its labels are kept: the text is scanned once.
struct LastRead {
  std::string text;
  Labels labels;
  bool valid = false;
};

const Labels& cached_labels(std::string_view artifacts) {
  thread_local LastRead last;
  if (!last.valid || last.text != artifacts) {
    // Cleared first so that an allocation failure in the next two lines can't leave new labels
    // paired with the old text.
    last.valid = false;
    last.labels = labels_of(artifacts);
    last.text.assign(artifacts);
    last.valid = true;
  }
  return last.labels;
}

void result_text(sqlite3_context* ctx, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the next call may overwrite the cached
  // string.
  sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void sql_case_label(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    std::string_view text = value_text(argv[0]);
    const Labels& l = cached_labels(text);
    switch (sqlite3_value_int(argv[1])) {
      case 0:
        return result_text(ctx, l.title);
      case 1:
        return result_text(ctx, l.kind);
      case 2:
        return result_text(ctx, l.record_kind);
      case 3:
        return l.person_name ? result_text(ctx, *l.person_name) : sqlite3_result_null(ctx);
      default:
        return sqlite3_result_error(ctx, "case_label: part must be 0 to 3", -1);
    }
  } catch (const std::bad_alloc&) {
    // A C++ exception must not pass through SQLite's C frames.
    sqlite3_result_error_nomem(ctx);
  }
}

}  // namespace

SqlFunction case_label_function() { return {"case_label", 2, sql_case_label}; }

}  // namespace kovrel
