// Slow clients of many addresses for the inbox benchmarks: a child process
// (forked before the parent starts any thread, with a file limit of its own)
// that holds `addresses` x `per_address` connections to 127.0.0.1:47831
// from 127.{block}.x.y, each sending one byte of a request head a second, as
// the attack on the shared connection pool did. A connection the server
// closes (or refuses) is opened again at the next byte's time. The parent
// switches the connections on and off and reads how many are open.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace kovrel::bench {

class SlowAddresses {
 public:
  SlowAddresses(int block, int addresses, int per_address);
  ~SlowAddresses();
  SlowAddresses(const SlowAddresses&) = delete;
  SlowAddresses& operator=(const SlowAddresses&) = delete;

  void hold();     // opens the connections and keeps them open
  void release();  // closes them all and opens none until hold()
  // The connections open at the child's last count (once a second); waits
  // up to `limit` for a count at least `at_least`.
  int open(int at_least, std::chrono::milliseconds limit);
  // Connections the server closed or refused since hold().
  long closed_by_server() const { return closed_; }

 private:
  pid_t child_ = -1;
  int command_ = -1;  // parent -> child: '1' hold, '0' release
  int report_ = -1;   // child -> parent: counts
  int last_open_ = 0;
  long closed_ = 0;
};

}  // namespace kovrel::bench
