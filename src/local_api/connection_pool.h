// The connections whose request is still arriving, and which of them gives
// way when the server holds as many connections as it may and another one
// arrives: no set of addresses can then keep a newcomer out by holding
// connections open. Used on the HTTP thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <set>
#include <unordered_map>

namespace kovrel {

class ReadingPool {
 public:
  using Clock = std::chrono::steady_clock;

  // Part of the server's record of one connection.
  struct Entry {
    uint32_t address = 0;
    Clock::time_point opened{};
    void* owner = nullptr;

   private:
    friend class ReadingPool;
    bool reading = false;  // in the pool
    bool in_head = false;  // still reading its head
    std::list<Entry*>::iterator head_pos, address_pos;
  };

  // A new connection, reading its head.
  void add(Entry& e);
  // Its head has arrived; it goes on reading its body.
  void head_read(Entry& e);
  // Its request is complete (or it is answered, or closed): it leaves the
  // pool, and is never chosen. Does nothing for an entry not in the pool.
  void remove(Entry& e);

  // The connection a newcomer takes the place of: the oldest one still
  // reading its head once it has had `grace` to send it; else the oldest
  // of those of the address with the most connections still reading (of
  // two such addresses, the one whose oldest is older); none when no
  // connection is reading.
  Entry* victim(Clock::time_point now, Clock::duration grace) const;

  size_t size() const { return size_; }

 private:
  struct Rank {
    size_t count;
    Clock::time_point oldest;
    uint32_t address;
    bool operator<(const Rank& o) const;  // the first is the next to give way
  };
  Rank rank_of(uint32_t address, const std::list<Entry*>& reading) const;
  // Takes the address's rank out before `change` and puts it back after.
  template <class F>
  void rerank(uint32_t address, F&& change);

  size_t size_ = 0;
  std::list<Entry*> heads_;                                     // oldest first
  std::unordered_map<uint32_t, std::list<Entry*>> by_address_;  // each oldest first
  std::set<Rank> ranks_;
};

}  // namespace kovrel
