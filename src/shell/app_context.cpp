/*
 * Assembles the application context from build constants, an edition name and an asset table.
 * build_app_context parses the version first, then fills in the window settings, package details,
 * icon and permissions, and takes over the asset table. The edition decides the main window's page
 * and languages. The icon is computed pixel by pixel from distances to simple shapes, so it needs
 * no image file.
 */
#include "shell/app_context.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/version.h"

namespace kovrel::shell {
namespace {

// Signed distance from (x, y) to a rounded rectangle.
double rounded_box(double x, double y, double x0, double y0, double x1, double y1, double r) {
  double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Half sizes of the box shrunk by r; the distance is taken to that inner box and r is subtracted
  // at the end, which rounds the corners. Negative is inside, zero on the edge. For the icon's bar
  // (7 to 25 by 7.5 to 12.5, r 2.5) these are 6.5 and 0, and its centre gives -2.5.
  double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - r;
}

}  // namespace

std::expected<Version, std::string> parse_version(std::string_view text) {
  Version v;
  uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == end || *p != '.')
        return std::unexpected("not a version number: " + std::string(text));
      ++p;
    }
    // Refuses a missing number and a leading zero: "1.2." and "01.2.3" fail, "0.2.3" passes.
    if (p == end || (*p == '0' && p + 1 != end && p[1] >= '0' && p[1] <= '9')) {
      return std::unexpected("not a version number: " + std::string(text));
    }
    // For an unsigned target from_chars takes no sign, and a number beyond 64 bits comes back as
    // an error, so both are refused.
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    if (ec != std::errc{}) return std::unexpected("not a version number: " + std::string(text));
    p = next;
  }
  // Anything after the third number is refused, so "1.2.3-rc" is not a version here.
  if (p != end) return std::unexpected("not a version number: " + std::string(text));
  return v;
}

WindowIcon window_icon() {
  constexpr int kSize = 32, kSamples = 4;
  WindowIcon icon{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Teal, a little lighter towards the top left.
      double light = 0.14 * (1.0 - (x + y) / (2.0 * (kSize - 1)));
      double r = 4 + (255 - 4) * light, g = 141 + (255 - 141) * light,
             b = 137 + (255 - 137) * light;
      double white = 0, dot = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Centres of a 4 by 4 grid within the pixel. The share of samples that hit a shape
          // becomes its weight, which smooths the edges: 8 hits of 16 give 0.5.
          double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          double bar = rounded_box(px, py, 7, 7.5, 25, 12.5, 2.5);
          double stem = rounded_box(px, py, 13.5, 7.5, 18.5, 26, 2.5);
          // The smaller distance joins bar and stem into one shape. A sample counts for white or
          // for the dot but not both, which keeps the weights' sum at 1 or less.
          if (std::min(bar, stem) <= 0)
            white += 1;
          else if (std::hypot(px - 26.5, py - 4.5) <= 2.6)
            dot += 1;
        }
      }
      white /= kSamples * kSamples;
      dot /= kSamples * kSamples;
      // The three weights add up to 1, so each mixed channel stays within 0 to 255 and fits its
      // byte.
      const double base = 1 - white - dot;
      uint8_t* out = &icon.rgba[(y * kSize + x) * 4];
      out[0] = static_cast<uint8_t>(std::lround(r * base + 255 * white + 134 * dot));
      out[1] = static_cast<uint8_t>(std::lround(g * base + 255 * white + 239 * dot));
      out[2] = static_cast<uint8_t>(std::lround(b * base + 255 * white + 172 * dot));
      out[3] = 255;
    }
  }
  return icon;
}

#ifndef KOVREL_EDITION
#define KOVREL_EDITION "intl"
#endif

std::string_view build_edition() { return KOVREL_EDITION; }

std::string window_page_for_edition(std::string_view edition) {
  if (edition == "intl") return "index.html";
  return "index.html?edition=" + std::string(edition);
}

std::vector<std::string> window_languages_for_edition(std::string_view edition) {
  if (edition == "ru") return {"ru-RU", "ru"};
  return {};
}

AppContext build_app_context(AssetTable assets, std::string_view edition) {
  // Checked before anything is assembled, so a bad version leaves no half-built context.
  auto version = parse_version(kVersion);
  if (!version) throw std::runtime_error(version.error());

  AppContext ctx;
  ctx.config.product_name = kProductName;
  ctx.config.version = kVersion;
  ctx.config.identifier = kIdentifier;
  WindowConfig main;
  main.label = kMainWindow;
  main.page = window_page_for_edition(edition);
  main.languages = window_languages_for_edition(edition);
  main.title = "Терминал Специалиста — Зорвела";
  main.width = 1180;
  main.height = 760;
  main.min_width = 920;
  main.min_height = 600;
  ctx.config.windows.push_back(std::move(main));
  // Copied while `assets` is still intact; the table is moved into the context further down, and
  // its text must not be read after that.
  ctx.config.csp = assets.csp;
  ctx.config.frontend_dist = "../dist";
  ctx.config.dev_url = "http://localhost:5173";
  ctx.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                             "icons/icon.icns", "icons/icon.ico"};

  ctx.package = {kProductName, *version, "", kDescription, kPackageName};
  ctx.icon = window_icon();
  ctx.assets = std::move(assets);
  ctx.permissions = default_grant();
  return ctx;
}

AppContext build_app_context(AssetTable assets) {
  return build_app_context(std::move(assets), build_edition());
}

}  // namespace kovrel::shell
