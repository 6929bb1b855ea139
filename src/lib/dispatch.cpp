/*
 * Finds the row of a command by name and runs its binding. The rows of all areas are gathered into
 * an index on the first lookup and reused afterwards. Exceptions thrown by a command are turned
 * into error replies here.
 */
#include "lib/dispatch.h"

#include <array>
#include <exception>

namespace kovrel {
namespace {

// Command names are 7 to 30 bytes; rows are bucketed by name length so a
// lookup is one index and a few whole-name comparisons.
constexpr size_t kMaxName = 32;
// The most names that may share one length.
constexpr size_t kMaxPerLength = 16;

struct LengthIndex {
  std::array<std::array<const CommandRow*, kMaxPerLength>, kMaxName> rows{};
  std::array<uint8_t, kMaxName> count{};
};

LengthIndex build_index() {
  LengthIndex idx;
  for (const CommandRow* row : all_commands()) {
    size_t n = row->name.size();
    // A name of 32 bytes or more, or a seventeenth name of one length, ends the process at the
    // first lookup instead of leaving a command unreachable.
    if (n >= kMaxName || idx.count[n] >= kMaxPerLength) std::terminate();
    idx.rows[n][idx.count[n]++] = row;
  }
  return idx;
}

const CommandRow* find_row(std::string_view name) {
  static const LengthIndex idx = build_index();
  // Must come before the bucket is read, since the length is the array index.
  if (name.size() >= kMaxName) return nullptr;
  const auto& bucket = idx.rows[name.size()];
  for (size_t i = 0; i < idx.count[name.size()]; ++i) {
    if (bucket[i]->name == name) return bucket[i];
  }
  return nullptr;
}

}  // namespace

std::vector<const CommandRow*> all_commands() {
  std::vector<const CommandRow*> rows;
  for (auto table : {commands::app_rows(), commands::storage_rows(), commands::case_rows(),
                     commands::planning_rows(), commands::inbox_rows(), commands::vault_rows(),
                     commands::inbox_server_rows()}) {
    // The addresses of the rows are kept, so the tables must outlive the index.
    for (const CommandRow& row : table) rows.push_back(&row);
  }
  return rows;
}

const CommandRow* find_command(std::string_view name) { return find_row(name); }

std::string not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

std::optional<Reply> dispatch(const Call& call) {
  const CommandRow* row = find_row(call.name);
  if (!row) return std::nullopt;
  try {
    return row->binding.run(call);
  } catch (const std::exception& e) {
    return Reply::error(std::string("internal error: ") + e.what());
  } catch (...) {
    return Reply::error("internal error");
  }
}

}  // namespace kovrel
