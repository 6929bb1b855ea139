// Which connection a newcomer takes the place of once the server is full.
#include "local_api/connection_pool.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kovrel {
namespace {

using namespace std::chrono;

// One step of a case's script; address and opened_ms count only for add, the other kinds find
// their connection by id.
struct Op {
  enum Kind { add, head_read, remove } kind;
  int id;
  uint32_t address = 0;
  int opened_ms = 0;
};

TEST(ReadingPool, VictimChoice) {
  // With now_ms at 1000, a head opened at 100 is stalled, and the oldest such head goes first.
  // Otherwise the address with the most connections gives up its oldest. The grace shields a head
  // from the first rule only: in "complete requests never give way" connection 2 is just 100 ms
  // old and is still chosen, being the only one left.
  const milliseconds grace(500);
  struct Case {
    std::string what;
    std::vector<Op> ops;
    int now_ms;
    int victim;  // 0: none
  } cases[] = {
      {"empty", {}, 1000, 0},
      {"the oldest head past its grace",
       {{Op::add, 1, 10, 0}, {Op::add, 2, 11, 100}, {Op::add, 3, 12, 200}},
       1000,
       1},
      {"a head within its grace is passed over for the address holding the most",
       {{Op::add, 1, 10, 600}, {Op::add, 2, 11, 700}, {Op::add, 3, 11, 800}},
       1000,
       2},
      {"heads read: the address holding the most, its oldest",
       {{Op::add, 1, 10, 0},
        {Op::add, 2, 11, 10},
        {Op::add, 3, 11, 20},
        {Op::head_read, 1},
        {Op::head_read, 2},
        {Op::head_read, 3}},
       1000,
       2},
      {"of two addresses holding as many, the one whose oldest is older",
       {{Op::add, 1, 20, 30},
        {Op::add, 2, 20, 40},
        {Op::add, 3, 10, 10},
        {Op::add, 4, 10, 50},
        {Op::head_read, 1},
        {Op::head_read, 2},
        {Op::head_read, 3},
        {Op::head_read, 4}},
       1000,
       3},
      {"a stalled head goes before a body of the address holding the most",
       {{Op::add, 1, 10, 0},
        {Op::add, 2, 10, 0},
        {Op::add, 3, 10, 0},
        {Op::head_read, 1},
        {Op::head_read, 2},
        {Op::head_read, 3},
        {Op::add, 4, 99, 100}},
       1000,
       4},
      {"complete requests never give way",
       {{Op::add, 1, 10, 0}, {Op::remove, 1}, {Op::add, 2, 11, 900}},
       1000,
       2},
      {"only complete requests: none",
       {{Op::add, 1, 10, 0}, {Op::add, 2, 10, 0}, {Op::remove, 1}, {Op::remove, 2}},
       1000,
       0},
      {"a removed oldest: the next",
       {{Op::add, 1, 10, 0}, {Op::add, 2, 11, 100}, {Op::remove, 1}},
       1000,
       2},
      {"arrivals out of order are kept by age",
       {{Op::add, 1, 10, 300}, {Op::add, 2, 11, 100}},
       1000,
       2},
      {"a fresh address's only connection is the last to go",
       {{Op::add, 1, 10, 0},
        {Op::add, 2, 10, 0},
        {Op::head_read, 1},
        {Op::head_read, 2},
        {Op::add, 3, 50, 990}},
       1000,
       1},
  };
  for (const auto& c : cases) {
    ReadingPool pool;
    // victim() answers a pointer that is compared with these entries, so they must not move; a map
    // keeps its elements in place while later ids are added.
    std::map<int, ReadingPool::Entry> entries;
    // Times are computed from a fixed start, so ages are exact and nothing has to sleep.
    const auto t0 = ReadingPool::Clock::time_point{};
    for (const Op& op : c.ops) {
      ReadingPool::Entry& e = entries[op.id];
      switch (op.kind) {
        case Op::add:
          e.address = op.address;
          e.opened = t0 + milliseconds(op.opened_ms);
          e.owner = &e;
          pool.add(e);
          break;
        case Op::head_read:
          pool.head_read(e);
          break;
        case Op::remove:
          pool.remove(e);
          break;
      }
    }
    ReadingPool::Entry* v = pool.victim(t0 + milliseconds(c.now_ms), grace);
    int got = 0;
    for (auto& [id, e] : entries) {
      // A null victim matches no entry and leaves got at 0, which no case uses as an id.
      if (&e == v) got = id;
    }
    EXPECT_EQ(got, c.victim) << c.what;
  }
}

// Emptied the way the server empties it, the pool holds nothing more.
TEST(ReadingPool, EveryConnectionLeavesOnce) {
  ReadingPool pool;
  // Sized once and never grown, so that the elements handed to the pool stay where they are.
  std::vector<ReadingPool::Entry> entries(100);
  const auto t0 = ReadingPool::Clock::time_point{};
  for (size_t i = 0; i < entries.size(); ++i) {
    // Seven addresses share the hundred connections, 15 each for addresses 0 and 1 and 14 for the
    // others; every third connection has its head read, so both states mix at each address.
    entries[i].address = static_cast<uint32_t>(i % 7);
    entries[i].opened = t0 + milliseconds(i);
    pool.add(entries[i]);
    if (i % 3 == 0) pool.head_read(entries[i]);
  }
  EXPECT_EQ(pool.size(), 100u);
  for (auto& e : entries) {
    // Ten seconds on, each unread head is past its grace. Entry 98 is the last of these; once only
    // entry 99 is left, with its head read, the victim must come from the address rule.
    ASSERT_NE(pool.victim(t0 + seconds(10), milliseconds(500)), nullptr);
    pool.remove(e);
    pool.remove(e);  // a second time does nothing
  }
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(pool.victim(t0 + seconds(10), milliseconds(500)), nullptr);
}

}  // namespace
}  // namespace kovrel
