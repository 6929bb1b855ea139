// The application context: the fixed description of the application that
// start-up hands to the shell — identity, the one window, the page's policy,
// the window icon, the embedded page and the page's permissions. Built once
// per process (on the context thread); read-only afterwards.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.h"
#include "shell/permissions.h"

namespace kovrel::shell {

struct WindowConfig {
  std::string label;
  std::string page;  // asset path under the shell's origin
  std::string title;
  int width = 0, height = 0;          // inner size at creation, logical pixels
  int min_width = 0, min_height = 0;  // no maximum
  bool resizable = true;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  bool zoom_hotkeys = false;
  bool devtools = false;
  // The languages the web view reads and formats in, most preferred first
  // (date fields, number formats, the page's navigator.language); empty
  // leaves the system's own.
  std::vector<std::string> languages;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string csp;
  bool global_api_object = false;  // the page reaches the native side only through the bridge
  std::string frontend_dist;       // build setting: the page's built files
  std::string dev_url;             // build setting for development runs; unused when running
  std::vector<std::string> bundle_icons;
};

struct Version {
  uint64_t major = 0, minor = 0, patch = 0;
};

struct PackageInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// 8-bit RGBA pixels, rows top to bottom.
struct WindowIcon {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  WindowIcon icon;
  AssetTable assets;
  Grant permissions;
};

// The edition the window opens with: the build setting KOVREL_EDITION,
// "intl" unless the build names another.
std::string_view build_edition();

// The page the main window opens for an edition: "index.html" for "intl",
// "index.html?edition=ru" for "ru".
std::string window_page_for_edition(std::string_view edition);

// The web view's languages for an edition: "ru-RU" and "ru" for "ru", so its
// date fields read and show dd.mm.yyyy whatever the system's locale; none
// (the system's own) for "intl".
std::vector<std::string> window_languages_for_edition(std::string_view edition);

// Throws when the package version is no version number; nothing else fails.
// The window opens the page of `edition`, else of the build's edition.
AppContext build_app_context(AssetTable assets);
AppContext build_app_context(AssetTable assets, std::string_view edition);

std::expected<Version, std::string> parse_version(std::string_view text);

// The 32 x 32 window icon: a teal field, a white rounded T and a small
// light-green dot to the upper right of the T's bar.
WindowIcon window_icon();

inline constexpr const char* kMainWindow = "main";

}  // namespace kovrel::shell
