// Records kept as JSON files (terminal_config.json, installation_meta.json,
// profile.json), read and written by their payload-style field tables.
//
// Reading takes the object form (keys in any order, unknown keys skipped, a
// key given twice refused) or an array of every field in order, with only
// JSON white space around it; messages name where reading stopped: "missing
// field `x` at line 1 column 2". Writing gives the pretty layout: two-space
// indentation, one member per line in field order, null for an absent value,
// LF line breaks, no line break after the closing brace.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/atomic_write.h"
#include "core/json.h"
#include "db/app_paths.h"
#include "payloads/fields.h"

namespace kovrel {

// The whole file as text: the system's error text, or "stream did not
// contain valid UTF-8".
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);

// Fills `rec` (a default-built record of the table) from the text.
std::optional<std::string> read_record_text(std::string_view text, const payloads::RecordDesc& d,
                                            void* rec);

std::string render_pretty(const OJson& value);

template <class R, size_t N>
std::expected<R, std::string> parse_record(std::string_view text,
                                           const payloads::RecordTable<N>& table) {
  R rec{};
  if (auto err = read_record_text(text, table.desc(), &rec)) return std::unexpected(*err);
  return rec;
}

template <class R, size_t N>
std::string render_record(const R& rec, const payloads::RecordTable<N>& table) {
  OJson j;
  payloads::write_with(j, rec, table);
  return render_pretty(j);
}

// A record file of the application data folder, with the commands' message
// forms "cannot read {what} {path}: {cause}", "cannot parse {what}: {cause}"
// and "cannot write {what} {path}: {cause}".
template <class R, size_t N>
struct RecordFile {
  payloads::RecordTable<N> table;
  std::string_view file_name;
  std::string_view what;

  PathResult path(const AppHandle& app) const {
    auto dir = resolve_app_data_dir(app);
    if (!dir) return dir;
    return *dir / file_name;
  }

  // None when the file's attributes cannot be read (as a rule: no file).
  std::expected<std::optional<R>, std::string> load(const AppHandle& app) const {
    auto p = path(app);
    if (!p) return std::unexpected(p.error());
    std::error_code ec;
    auto st = std::filesystem::status(*p, ec);
    if (ec || !std::filesystem::exists(st)) return std::optional<R>{};
    auto text = read_text_file(*p);
    if (!text) {
      return std::unexpected("cannot read " + std::string(what) + " " + p->string() + ": " +
                             text.error());
    }
    auto rec = parse_record<R>(*text, table);
    if (!rec) return std::unexpected("cannot parse " + std::string(what) + ": " + rec.error());
    return std::optional<R>(std::move(*rec));
  }

  // Replaces the file atomically: a failed write leaves the old file as it was.
  std::expected<void, std::string> store(const AppHandle& app, const R& rec) const {
    auto p = path(app);
    if (!p) return std::unexpected(p.error());
    if (auto w = write_file_atomic(*p, render_record(rec, table)); !w) {
      return std::unexpected("cannot write " + std::string(what) + " " + p->string() + ": " +
                             w.error());
    }
    return {};
  }
};

}  // namespace kovrel
