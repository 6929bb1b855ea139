#include "local_api/request_queue.h"

#include <cassert>
#include <chrono>

namespace kovrel {

// How often a waiting reader looks whether its client is still there.
constexpr std::chrono::milliseconds kClientCheck{20};

struct RequestQueue::Job {
  enum class Stage { waiting, running, answered, abandoned };
  QueuedRequest req;
  Stage stage = Stage::waiting;
  std::optional<InboxAnswer> answer;
  std::condition_variable answered;
};

std::optional<InboxAnswer> RequestQueue::submit(QueuedRequest req,
                                                const std::function<bool()>& client_gone) {
  auto job = std::make_shared<Job>();
  job->req = std::move(req);
  std::unique_lock lock(mu_);
  if (closed_) return std::nullopt;
  jobs_.push_back(job);
  arrived_.notify_one();
  while (job->stage != Job::Stage::answered) {
    job->answered.wait_for(lock, kClientCheck);
    if (job->stage != Job::Stage::waiting) continue;
    lock.unlock();
    bool gone = client_gone();
    lock.lock();
    if (gone && job->stage == Job::Stage::waiting) {
      job->stage = Job::Stage::abandoned;  // the server thread skips it
      return std::nullopt;
    }
  }
  return std::move(job->answer);
}

void RequestQueue::serve(const Handler& handle) {
  std::unique_lock lock(mu_);
  for (;;) {
    arrived_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // closed, and every request answered
    std::shared_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    if (job->stage == Job::Stage::abandoned) continue;
    assert(job->stage == Job::Stage::waiting);
    job->stage = Job::Stage::running;
    lock.unlock();
    InboxAnswer answer;
    try {
      answer = handle(job->req.view());
    } catch (...) {
      answer = error_answer(500, "internal_error");
    }
    lock.lock();
    job->answer = std::move(answer);
    job->stage = Job::Stage::answered;
    job->answered.notify_one();
  }
}

void RequestQueue::close() {
  std::lock_guard lock(mu_);
  closed_ = true;
  arrived_.notify_all();
}

}  // namespace kovrel
