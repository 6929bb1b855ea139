/*
 * Covers three foundations the commands rest on: access to the shared database under its lock,
 * transactions that undo their work on error, and the rules for text and dates. The access tests
 * take one state through its stages, from no open database to an open one to one spoiled by an
 * exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/text_rules.h"
#include "db/access.h"

namespace kovrel {
namespace {

TEST(DbAccess, LockedThenPoisonedAfterThrow) {
  DbState state;
  // Called again after each change of the state, so every stage is seen through the same harmless
  // access.
  auto probe = [&] {
    return with_db(state, [](Connection&) -> std::expected<int, std::string> { return 1; });
  };
  EXPECT_EQ(probe().error(), "DB is locked");

  auto mem = Connection::open_memory();
  ASSERT_TRUE(mem);
  state.db.emplace(DbHandle{":memory:", std::move(*mem)});
  EXPECT_EQ(probe().value(), 1);

  // The exception must reach the caller and also leave the state marked, since work cut off midway
  // may have left things half done.
  EXPECT_THROW(with_db(state,
                       [](Connection&) -> std::expected<int, std::string> {
                         throw std::runtime_error("boom");
                       }),
               std::runtime_error);
  EXPECT_EQ(probe().error(), "db state mutex poisoned");
  state.db.reset();  // poisoned is reported before locked, and never cleared
  EXPECT_EQ(probe().error(), "db state mutex poisoned");
}

// A command that takes the lock its thread already holds would wait for
// itself forever; the state's assertion stops it instead. Test code, like
// the core, is compiled with assertions on (tests/CMakeLists.txt).
TEST(DbAccessDeathTest, TakingTheLockItsThreadHoldsStopsTheProgram) {
#ifdef NDEBUG
  FAIL() << "test code is compiled with assertions on; without them this test would wait forever";
#endif
  // This style starts the test program anew for the child process instead of only forking, which
  // suits code that deals with locks and threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DbState state;
  state.db.emplace(DbHandle{":memory:", Connection::open_memory().value()});
  auto nested = [&] {
    return with_db(state, [&](Connection&) -> std::expected<int, std::string> {
      return with_db(state, [](Connection&) -> std::expected<int, std::string> { return 1; });
    });
  };
  EXPECT_DEATH((void)nested(), "already held by this thread");
}

TEST(Transaction, ErrorRollsBack) {
  auto conn = Connection::open_memory().value();
  ASSERT_TRUE(conn.exec("CREATE TABLE t (x TEXT)"));
  // The insert succeeds; it is the error returned afterwards that must undo it.
  auto r = in_transaction(conn, [&]() -> std::expected<void, std::string> {
    (void)conn.exec("INSERT INTO t VALUES ('a')");
    return std::unexpected(std::string("later step failed"));
  });
  EXPECT_EQ(r.error(), "later step failed");
  auto st = conn.prepare("SELECT count(*) FROM t").value();
  ASSERT_TRUE(st.step().value());
  EXPECT_EQ(st.int64(0), 0);
  // The rollback must also end the transaction, or the connection could not begin the next one.
  EXPECT_FALSE(conn.in_transaction());
}

TEST(TextRules, TrimLimitsAndDates) {
  EXPECT_EQ(trim_ws("\xC2\xA0 a b\n\xE3\x80\x80"), "a b");  // no-break and ideographic space
  EXPECT_EQ(require_text("   ", "title", 10).error(), "title is required");
  EXPECT_EQ(require_text("  name\n", "title", 10).value(), "name");
  // The letter takes two bytes, so 100 of them make 200 and just fit the limit; one more "x" makes
  // 201 and is refused. Limits count bytes, not characters.
  std::string cyr100;
  for (int i = 0; i < 100; ++i) cyr100 += "\xD0\xB6";
  EXPECT_TRUE(require_text(cyr100, "title", 200));
  EXPECT_EQ(require_text(cyr100 + "x", "title", 200).error(), "title is too long");
  EXPECT_EQ(optional_text(std::nullopt, "note", 5).value(), "");
  EXPECT_EQ(optional_text(std::string(6, 'x'), "note", 5).error(), "note is too long");
  EXPECT_EQ(check_optional_date(" 2024-05-06 ").value(), "2024-05-06");
  // Only the form is checked, not the calendar, so month 13 passes.
  EXPECT_EQ(check_optional_date("2024-13-45").value(), "2024-13-45");
  // A blank date counts as none given: a success without a value.
  EXPECT_FALSE(check_optional_date(std::string("  ")).value().has_value());
  // The last one begins with a full-width digit two, which is not an ASCII digit.
  for (const char* bad :
       {"2024-5-6", "2024/05/06", "06.05.2024", "\xEF\xBC\x92\x30\x32\x34-05-06"}) {
    EXPECT_EQ(check_optional_date(std::string(bad)).error(), "target_date must be YYYY-MM-DD")
        << bad;
  }
}

}  // namespace
}  // namespace kovrel
