// Sealing a vault payload while it is being made: the maker hands over the
// plain text part by part, and a thread of the line's own encrypts each part
// in turn and passes the sealed bytes on (to the file being written, or to a
// text), so that reading the registry and sealing it run side by side and
// the whole plain text is never held. Each plain part is wiped once sealed.
//
// One maker per line: put() and finish() are called from one thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/vault/vault_file.h"

namespace kovrel::vault {

// Takes the sealed bytes in file order; an error stops the line.
using SealedSink = std::function<std::expected<void, std::string>(std::string_view)>;

class SealLine {
 public:
  // Seals under `key` (a fresh salt and nonce); the file's head goes to the
  // sink at once.
  static std::expected<std::unique_ptr<SealLine>, std::string> start(std::string_view key,
                                                                     SealedSink sink);
  ~SealLine();

  // Hands over the next part; false once the line has failed (finish() then
  // gives its error), and the part is wiped.
  bool put(std::string&& part);
  // An empty buffer to make the next part in: one of the parts already
  // sealed (wiped), so that their memory is written again, or a new one with
  // room for `room` bytes.
  std::string spare(size_t room);
  // Seals what is left and the tag, or gives the first failure.
  std::expected<void, std::string> finish();

 private:
  SealLine(Sealing sealing, SealedSink sink);
  void run();
  void stop();

  Sealing sealing_;
  SealedSink sink_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> parts_;
  std::vector<std::string> spares_;
  bool closed_ = false;
  std::optional<std::string> error_;
  std::thread thread_;
};

}  // namespace kovrel::vault
