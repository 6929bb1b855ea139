// The launch files decompressed ahead: the paths index.html names, and a
// warmed table serving the same bytes as a cold one, each warmed body once.
#include "shell/asset_warmup.h"

#include <gtest/gtest.h>

#include "shell/asset_scan.h"
#include "shell/assets.h"

namespace kovrel::shell {
namespace {

TEST(AssetWarmup, LaunchPathsAreTheRootRelativeSourcesOfTheHtmlInOrder) {
  const std::string html =
      "<link rel=\"icon\" href=\"/favicon.svg\" />"
      "<script type=\"module\" crossorigin src=\"/assets/index-a.js\"></script>"
      "<link rel=\"modulepreload\" crossorigin href=\"/assets/mod-ai-b.js\">"
      "<a href=\"https://kovrel.school/\">x</a><img src=\"//cdn/x.png\"><a href=\"#top\"></a>"
      "<link rel=\"stylesheet\" href=\"/assets/index-c.css\"><img src=\"/assets/index-a.js\">";
  // The src path comes ahead of the icon's href although the icon stands earlier in the page, and
  // index-a.js is listed once though two elements name it. The https address, "//cdn/x.png" and
  // "#top" are left out because they are not paths from the page's own root.
  EXPECT_EQ(launch_paths(html),
            (std::vector<std::string>{"/assets/index-a.js", "/favicon.svg", "/assets/mod-ai-b.js",
                                      "/assets/index-c.css"}));
  // A value whose closing quote is missing is dropped, not read to the end of the text.
  EXPECT_TRUE(launch_paths("<p>no links</p><a href=\"/unterminated").empty());
}

TEST(AssetWarmup, AWarmedTableServesWhatAColdOneServes) {
  const AssetTable cold = embedded_asset_table();
  AssetTable warm = embedded_asset_table();
  warm.warm = warm_launch_assets(warm);
  auto index = serve_asset(cold, "/index.html");
  ASSERT_TRUE(index) << index.error();
  std::vector<std::string> paths = launch_paths(index->body);
  paths.push_back("/index.html");
  // Requires at least three launch paths besides the index, so the comparison cannot pass on a
  // nearly empty list.
  ASSERT_GT(paths.size(), 3u);
  for (int round = 0; round < 2; ++round) {  // the second round after the warmed bodies are taken
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      auto a = serve_asset(cold, path);
      auto b = serve_asset(warm, path);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->path, b->path);
      EXPECT_EQ(a->mime, b->mime);
      EXPECT_TRUE(a->body == b->body);
      EXPECT_EQ(a->csp, b->csp);
    }
  }
  // Bodies are removed as they are served, so nothing remains if the warmed set lies within the
  // paths requested above.
  EXPECT_TRUE(warm.warm->bodies.empty());
  // A body already taken and a path that was not warmed give the same answer.
  EXPECT_EQ(take_warm_body(*warm.warm, "/index.html"), std::nullopt);
  EXPECT_EQ(take_warm_body(*warm.warm, "/assets/none.js"), std::nullopt);
}

}  // namespace
}  // namespace kovrel::shell
