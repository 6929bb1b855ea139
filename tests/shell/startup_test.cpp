// Start-up pieces of the shell: the state registry, the context thread and
// the application context it builds.
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "core/state.h"
#include "shell/bridge.h"
#include "shell/context_thread.h"
#include "shell/instance_lock.h"
#include "shell/state_registry.h"
#include "support/temp_dir.h"

namespace kovrel::shell {
namespace {

// The registry keys values by their type, so a second `DbState` is refused even though it is a
// different object, and the first one stays in place.
TEST(StateRegistry, HoldsOneValuePerTypeAndRefusesASecond) {
  StateRegistry reg;
  auto db = std::make_shared<DbState>();
  ASSERT_TRUE(manage(reg, db));
  ASSERT_TRUE(manage(reg, std::make_shared<InboxServerState>()));
  auto again = manage(reg, std::make_shared<DbState>());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "state for type 'kovrel::DbState' is already being managed");
  EXPECT_EQ(managed<DbState>(reg), db);
  // Asking for a type that was never managed gives a null pointer, not an error.
  EXPECT_EQ(managed<int>(reg), nullptr);

  // The handle shares the managed objects: its pointers compare equal to the registry's own.
  auto app = app_handle(reg);
  ASSERT_TRUE(app) << app.error();
  EXPECT_EQ(app->db, db);
  EXPECT_EQ(app->inbox, managed<InboxServerState>(reg));
}

// With `DbState` managed and the inbox record left out, the error names the type that is missing,
// so a forgotten `manage` call at start-up can be told from the message.
TEST(StateRegistry, AppHandleNeedsBothStateRecords) {
  StateRegistry reg;
  ASSERT_TRUE(manage(reg, std::make_shared<DbState>()));
  auto app = app_handle(reg);
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error(), "state for type 'kovrel::InboxServerState' is not managed");
}

// What the build saw of its own thread.
struct ThreadFacts {
  // The starting values are ones the test rejects: a stack of 0 is too small and `main_thread` is
  // true, so a build function that never ran can't pass.
  size_t stack = 0;
  std::string name;
  bool main_thread = true;
};
// Written by the build on the context thread and read by the test after `build_context_on_thread`
// has returned its result. Both globals exist because the build function takes nothing but the
// asset table.
ThreadFacts g_facts;
pthread_t g_starter;

// Passed in place of the real build function. It records the facts of the thread it runs on, then
// hands the assets to `build_app_context`, so the test still gets a real context to check.
AppContext observing_build(AssetTable assets) {
  pthread_attr_t attr;
  // Fills `attr` with the attributes of the running thread, including its actual stack size. It is
  // a GNU extension, and the attribute object has to be destroyed afterwards.
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &g_facts.stack);
  pthread_attr_destroy(&attr);
  // Linux limits a thread name to 16 bytes with its terminator. "gen-app-context" has 15
  // characters, so it just fits; a longer name could not be set.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  g_facts.name = name;
  g_facts.main_thread = pthread_equal(pthread_self(), g_starter);
  return build_app_context(std::move(assets));
}

// Stands for a build that fails by throwing. The exception must not leave the thread's function,
// as that would end the process.
AppContext failing_build(AssetTable) { throw std::runtime_error("not a version number: x"); }

TEST(ContextThread, BuildsOnANamedThreadWithAnEightMebibyteStack) {
  // Must be set before the build starts, because `observing_build` compares its own thread with
  // it.
  g_starter = pthread_self();
  AssetTable assets;
  assets.csp = "default-src 'self' kovrel:";
  auto ctx = build_context_on_thread(std::move(assets), observing_build);
  ASSERT_TRUE(ctx) << ctx.error();
  EXPECT_FALSE(g_facts.main_thread);
  // A lower bound, since the system may give a thread more stack than was asked for.
  EXPECT_GE(g_facts.stack, kContextThreadStack);
  EXPECT_EQ(g_facts.name, "gen-app-context");
  EXPECT_EQ(ctx->assets.csp, "default-src 'self' kovrel:");
}

// The exception's text comes back in the error value after a fixed prefix.
TEST(ContextThread, AFailedBuildIsReportedAsOneLine) {
  auto ctx = build_context_on_thread(AssetTable{}, failing_build);
  ASSERT_FALSE(ctx);
  EXPECT_EQ(ctx.error(),
            "the generated application context failed during its creation: "
            "not a version number: x");
}

// The edition reaches the page through the query string: "ru" adds `?edition=ru`, while "intl"
// opens the plain page.
TEST(AppContextBuild, TheWindowOpensTheBuildsEdition) {
  EXPECT_EQ(build_app_context(AssetTable{}, "ru").config.windows[0].page, "index.html?edition=ru");
  EXPECT_EQ(build_app_context(AssetTable{}, "intl").config.windows[0].page, "index.html");
}

TEST(AppContextBuild, TheRussianEditionsWebViewSpeaksRussian) {
  // The web view's date fields follow these languages, not the process
  // locale: dd.mm.yyyy for the Russian edition even on an English system.
  const std::vector<std::string> ru{"ru-RU", "ru"};
  EXPECT_EQ(window_languages_for_edition("ru"), ru);
  EXPECT_EQ(build_app_context(AssetTable{}, "ru").config.windows[0].languages, ru);
  // An empty list means that no languages are set for the window.
  EXPECT_TRUE(window_languages_for_edition("intl").empty());
  EXPECT_TRUE(build_app_context(AssetTable{}, "intl").config.windows[0].languages.empty());
}

TEST(AppContextBuild, DescribesTheMainWindowAndThePackage) {
  AssetTable assets;
  assets.csp = "default-src 'self' kovrel:";
  // Built without naming an edition; the page expected below is the plain one, as for "intl".
  const AppContext ctx = build_app_context(std::move(assets));
  ASSERT_EQ(ctx.config.windows.size(), 1u);
  const WindowConfig& w = ctx.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "Терминал Специалиста — Зорвела");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1180, 760));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(920, 600));
  EXPECT_TRUE(w.resizable);
  EXPECT_FALSE(ctx.config.global_api_object);
  EXPECT_EQ(ctx.config.csp, "default-src 'self' kovrel:");
  EXPECT_EQ(ctx.config.identifier, "school.kovrel.terminal");
  EXPECT_EQ(ctx.package.name, "Kovrel Terminal");
  EXPECT_EQ(ctx.package.package_name, "kovrel-terminal");
  EXPECT_EQ(ctx.package.description, "Kovrel Terminal — desktop app for school specialists.");
  EXPECT_EQ(ctx.package.version.patch, 1u);
  // An exact count, so adding or removing a permission has to be matched here.
  EXPECT_EQ(ctx.permissions.allowed.size(), 108u);
}

// Exactly three numbers joined by dots are accepted. Two or four parts, a leading "v", a leading
// zero as in "0.01.1", letters and empty text are all refused.
TEST(AppContextBuild, VersionTextMustBeAVersionNumber) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c :
       {Case{"0.0.1", true}, Case{"10.20.30", true}, Case{"0.0", false}, Case{"0.0.1.2", false},
        Case{"v0.0.1", false}, Case{"0.01.1", false}, Case{"0.0.x", false}, Case{"", false}}) {
    EXPECT_EQ(parse_version(c.text).has_value(), c.ok) << c.text;
  }
  auto v = parse_version("10.20.30");
  EXPECT_EQ(std::make_tuple(v->major, v->minor, v->patch), std::make_tuple(10u, 20u, 30u));
}

// The icon is 32 by 32 pixels with four bytes each, red, green, blue and alpha: 32 * 32 * 4 =
// 4096.
TEST(WindowIcon, IsATealSquareWithAWhiteTAndAGreenDot) {
  const WindowIcon icon = window_icon();
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Rows are stored from the top, each from the left. The pixel (16, 18) starts at byte (18 * 32 +
  // 16) * 4 = 2368.
  auto px = [&](int x, int y) {
    const uint8_t* p = &icon.rgba[(y * 32 + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  // Every pixel is opaque, the corners included.
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(icon.rgba[i * 4 + 3], 255);
  auto teal = [](std::array<int, 4> c) { return c[0] < 60 && c[1] > 130 && c[2] > 125; };
  EXPECT_TRUE(teal(px(31, 31)));
  EXPECT_TRUE(teal(px(0, 0)));
  EXPECT_GT(px(0, 0)[1], px(31, 31)[1]);                            // lighter towards the top left
  EXPECT_EQ(px(16, 18), (std::array<int, 4>{255, 255, 255, 255}));  // the stem
  EXPECT_EQ(px(9, 10), (std::array<int, 4>{255, 255, 255, 255}));   // the bar
  // Strong green with red below 180 tells the dot from the white letter, whose red is 255, and
  // from the teal, whose red stays under 60.
  auto dot = px(26, 4);
  EXPECT_GT(dot[1], 200);
  EXPECT_LT(dot[0], 180);
}

// A second start on one data folder is refused while the first runs, and
// starts once it has ended; the lock goes with a moved holder.
TEST(InstanceLock, OneApplicationPerDataFolder) {
  kovrel::testing::TempDir tmp;
  // The test itself never creates this folder, so the first lock has to cope with a path that may
  // not exist yet.
  const auto folder = tmp / "data" / "school.kovrel.terminal";
  {
    auto first = take_instance_lock(folder);
    ASSERT_TRUE(first) << first.error();
    auto second = take_instance_lock(folder);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(),
              "Kovrel Terminal is already running with this data folder: use its window.");
    // This lock is a temporary and ends with the statement.
    EXPECT_TRUE(take_instance_lock(tmp / "other")) << "another data folder is free";
    // The lock now belongs to `moved`. The emptied `first` must not release it, or the next
    // attempt would succeed.
    InstanceLock moved = std::move(*first);
    EXPECT_FALSE(take_instance_lock(folder));
  }
  // The inner scope has ended and destroyed the holder, so the folder is free again.
  auto after = take_instance_lock(folder);
  EXPECT_TRUE(after) << after.error();
}

}  // namespace
}  // namespace kovrel::shell
