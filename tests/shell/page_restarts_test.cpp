#include "shell/page_restarts.h"

#include <gtest/gtest.h>

namespace kovrel::shell {
namespace {

TEST(PageRestarts, AFewWithinAMinuteThenNoneUntilTheOldestIsAMinuteAway) {
  PageRestarts r;
  EXPECT_TRUE(may_restart_page(r, 0));
  EXPECT_TRUE(may_restart_page(r, 10'000));
  EXPECT_TRUE(may_restart_page(r, 20'000));
  EXPECT_FALSE(may_restart_page(r, 30'000));  // a page that keeps ending is not started in a loop
  EXPECT_FALSE(may_restart_page(r, 59'999));
  EXPECT_TRUE(may_restart_page(r, 60'000));  // the first restart is a minute old
  EXPECT_FALSE(may_restart_page(r, 60'001));
  EXPECT_TRUE(may_restart_page(r, 500'000));  // long after, as at first
  EXPECT_EQ(r.at_ms.size(), 1u);
}

}  // namespace
}  // namespace kovrel::shell
