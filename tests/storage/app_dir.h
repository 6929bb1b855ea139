// An application with its data folder in a temporary folder and no database
// open; commands go through the real dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "lib/dispatch.h"
#include "local_api/inbox_wiring.h"
#include "support/temp_dir.h"

namespace kovrel::testing {

struct AppDir {
  TempDir dir;
  AppHandle app;
  AppDir() {
    app.data_dir_override = dir.path();
    install_inbox_server(app);
  }

  Reply call(std::string_view name, const Json& args = Json::object()) {
    auto r = dispatch(Call{name, &args, app});
    return r ? *r : Reply::error(not_found(name));
  }
  Json ok(std::string_view name, const Json& args = Json::object()) {
    Reply r = call(name, args);
    EXPECT_TRUE(r.ok) << name << " failed: " << r.text;
    return r.ok ? Json::parse(r.text) : Json();
  }
  std::string err(std::string_view name, const Json& args = Json::object()) {
    Reply r = call(name, args);
    EXPECT_FALSE(r.ok) << name << " unexpectedly answered " << r.text;
    return r.ok ? std::string() : r.text;
  }
  std::filesystem::path profile(std::string_view slug) const { return dir / "profiles" / slug; }
};

// `base` with `changes` applied; the value "<absent>" removes the key.
inline Json with_changes(Json base, const Json& changes) {
  for (auto& [k, v] : changes.items()) {
    if (v == "<absent>") {
      base.erase(k);
    } else {
      base[k] = v;
    }
  }
  return base;
}

// The arguments of a terminal_save_config call: a complete input with
// `changes` applied.
inline Json terminal_input(const Json& changes = Json::object()) {
  Json in = {{"edition", "ru"},
             {"mode", "specialist"},
             {"job_title", "педагог-психолог"},
             {"child_invite_code", "CHILD-1"},
             {"enabled_modules", {{"ipr", true}}}};
  return {{"input", with_changes(in, changes)}};
}

inline std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kovrel::testing
