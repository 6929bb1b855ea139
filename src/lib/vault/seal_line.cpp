/*
 * A bounded hand-off between the maker's thread and one sealing thread. start() sends the head to
 * the sink before the thread exists, put() queues parts, run() encrypts them in queue order
 * outside the lock, and finish() joins the thread before it seals the tag. One mutex guards the
 * queue, the spare buffers, the closed flag and the first error. One condition variable serves
 * both directions: the maker waits on it for room, the thread for work.
 */
#include "lib/vault/seal_line.h"

#include <openssl/crypto.h>

namespace kovrel::vault {
namespace {

// Parts waiting to be sealed at most: the maker waits beyond them, so the
// plain text held at once stays a few parts.
constexpr size_t kQueuedParts = 4;

void wipe(std::string& s) {
  OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

}  // namespace

std::expected<std::unique_ptr<SealLine>, std::string> SealLine::start(std::string_view key,
                                                                      SealedSink sink) {
  std::string head;
  auto sealing = begin_seal(key, head);
  if (!sealing) return std::unexpected(sealing.error());
  if (auto r = sink(head); !r) return std::unexpected(r.error());
  std::unique_ptr<SealLine> line(new SealLine(std::move(*sealing), std::move(sink)));
  line->thread_ = std::thread([l = line.get()] { l->run(); });
  return line;
}

SealLine::SealLine(Sealing sealing, SealedSink sink)
    : sealing_(std::move(sealing)), sink_(std::move(sink)) {}

SealLine::~SealLine() {
  // A line left unfinished seals nothing more: what is queued is only wiped.
  {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = "sealing abandoned";
  }
  stop();
}

void SealLine::stop() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SealLine::run() {
  std::string sealed;
  for (;;) {
    std::string part;
    bool failed;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !parts_.empty() || closed_; });
      // Closing does not drop queued parts: the thread leaves only once the queue is empty, so
      // everything put before finish() is still handled.
      if (parts_.empty()) return;
      part = std::move(parts_.front());
      parts_.pop_front();
      failed = error_.has_value();
    }
    changed_.notify_all();
    // After a failure the loop keeps draining, so later parts are wiped without being sealed.
    if (!failed) {
      sealed.clear();
      auto r = seal_part(sealing_, part, sealed);
      if (r) r = sink_(sealed);
      if (!r) {
        std::lock_guard lock(mutex_);
        error_ = r.error();
      }
    }
    wipe(part);
    std::lock_guard lock(mutex_);
    if (spares_.size() < kQueuedParts) spares_.push_back(std::move(part));
  }
}

std::string SealLine::spare(size_t room) {
  {
    std::lock_guard lock(mutex_);
    if (!spares_.empty()) {
      std::string s = std::move(spares_.back());
      spares_.pop_back();
      return s;
    }
  }
  std::string s;
  s.reserve(room);
  return s;
}

bool SealLine::put(std::string&& part) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return parts_.size() < kQueuedParts || error_; });
  if (error_) {
    wipe(part);
    return false;
  }
  parts_.push_back(std::move(part));
  lock.unlock();
  changed_.notify_all();
  return true;
}

std::expected<void, std::string> SealLine::finish() {
  stop();
  // No lock from here on: stop() has joined the thread, so the error, the cipher state and the
  // sink are the caller's alone.
  if (error_) return std::unexpected(*error_);
  std::string tag;
  if (auto r = end_seal(sealing_, tag); !r) return r;
  return sink_(tag);
}

}  // namespace kovrel::vault
