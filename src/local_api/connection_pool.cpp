/*
 * Files each reading connection by age under its address and, until its head has arrived, in a
 * list of heads, while an ordered set ranks the addresses. add and remove change an address's list
 * through rerank, which keeps the set in step, so victim need only look at front elements. The
 * lists hold pointers to the callers' entries: an entry must stay in place, with its address and
 * opened unchanged, until it is removed.
 */
#include "local_api/connection_pool.h"

#include <tuple>

namespace kovrel {
namespace {

// Inserts `e` into `list`, kept oldest first (connections arrive nearly in
// order, so the walk from the back is short).
std::list<ReadingPool::Entry*>::iterator insert_by_age(std::list<ReadingPool::Entry*>& list,
                                                       ReadingPool::Entry* e) {
  auto at = list.end();
  while (at != list.begin() && (*std::prev(at))->opened > e->opened) --at;
  return list.insert(at, e);
}

}  // namespace

bool ReadingPool::Rank::operator<(const Rank& o) const {
  // The counts are swapped between the two sides, so the larger count sorts first: 5 connections
  // come before 3.
  return std::tie(o.count, oldest, address) < std::tie(count, o.oldest, o.address);
}

ReadingPool::Rank ReadingPool::rank_of(uint32_t address, const std::list<Entry*>& reading) const {
  return Rank{reading.size(), reading.front()->opened, address};
}

template <class F>
void ReadingPool::rerank(uint32_t address, F&& change) {
  auto& reading = by_address_[address];
  // The old rank is computed from the list, so it must be erased before the list changes.
  if (!reading.empty()) ranks_.erase(rank_of(address, reading));
  change(reading);
  if (reading.empty()) {
    by_address_.erase(address);
  } else {
    ranks_.insert(rank_of(address, reading));
  }
}

void ReadingPool::add(Entry& e) {
  if (e.reading) return;
  e.reading = true;
  e.in_head = true;
  e.head_pos = insert_by_age(heads_, &e);
  rerank(e.address, [&](auto& reading) { e.address_pos = insert_by_age(reading, &e); });
  ++size_;
}

void ReadingPool::head_read(Entry& e) {
  if (!e.in_head) return;
  heads_.erase(e.head_pos);
  e.in_head = false;
}

void ReadingPool::remove(Entry& e) {
  if (!e.reading) return;
  head_read(e);
  rerank(e.address, [&](auto& reading) { reading.erase(e.address_pos); });
  e.reading = false;
  --size_;
}

ReadingPool::Entry* ReadingPool::victim(Clock::time_point now, Clock::duration grace) const {
  if (!heads_.empty() && now - heads_.front()->opened >= grace) return heads_.front();
  if (ranks_.empty()) return nullptr;
  return by_address_.at(ranks_.begin()->address).front();
}

}  // namespace kovrel
