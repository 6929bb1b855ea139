// One record file of the application data folder (terminal_config.json,
// installation_meta.json): where it lies, how it is read and written, and
// the commands' message forms "cannot read {what} {path}: {cause}",
// "cannot parse {what}: {cause}" and "cannot write {what} {path}: {cause}".
#pragma once

#include <filesystem>
#include <optional>

#include "db/app_paths.h"
#include "db/file_io.h"
#include "db/record_json.h"

namespace kovrel::files {

template <class R, size_t N>
struct RecordFile {
  std::array<Field<R>, N> fields;
  std::string_view record_name;  // in type messages: "struct {record_name}"
  std::string_view file_name;
  std::string_view what;  // in the commands' messages

  std::expected<R, std::string> parse(std::string_view text) const {
    return read_record_text(text, fields, record_name);
  }
  OJson to_json(const R& rec) const { return record_to_json(rec, fields); }
  std::string render(const R& rec) const { return render_pretty(to_json(rec)); }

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
    auto rec = parse(*text);
    if (!rec) return std::unexpected("cannot parse " + std::string(what) + ": " + rec.error());
    return std::optional<R>(std::move(*rec));
  }

  // Replaces the file atomically: a failed write leaves the old file.
  std::expected<void, std::string> store(const AppHandle& app, const R& rec) const {
    auto p = path(app);
    if (!p) return std::unexpected(p.error());
    if (auto w = replace_file(*p, render(rec)); !w) {
      return std::unexpected("cannot write " + std::string(what) + " " + p->string() + ": " +
                             w.error());
    }
    return {};
  }
};

}  // namespace kovrel::files
