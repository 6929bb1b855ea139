// Test control of the database's clock. install_sql_clock() registers, as
// the default, a VFS that wraps the system's own and answers the engine's
// current-time calls from now_unix(), so 'now' in SQL and the back end's
// time stamps follow the same set_fixed_now() seam. Connections opened after
// the call use it; without a fixed instant both read the system clock.
#pragma once

#include <cstdint>

namespace kovrel::testing {

void install_sql_clock();

// Fixes both clocks at `unix_seconds` for the life of the object.
class FixedNow {
 public:
  explicit FixedNow(int64_t unix_seconds);
  ~FixedNow();
  FixedNow(const FixedNow&) = delete;
  FixedNow& operator=(const FixedNow&) = delete;
  void set(int64_t unix_seconds);  // moves both clocks
};

}  // namespace kovrel::testing
