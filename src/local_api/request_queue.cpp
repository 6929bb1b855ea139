/*
 * Passes requests from submitting threads to the one that runs serve, which takes them in runs,
 * oldest first. The lock is released while client_gone, the handler, done and idle run, so submit
 * is not held up by them. After close, submit refuses new requests and serve returns once the
 * queue is empty.
 */
#include "local_api/request_queue.h"

#include <algorithm>

namespace kovrel {

bool RequestQueue::submit(QueuedRequest req, ClientGone client_gone, Done done) {
  std::lock_guard lock(mu_);
  if (closed_) return false;
  jobs_.push_back(
      std::make_unique<Job>(Job{std::move(req), std::move(client_gone), std::move(done)}));
  arrived_.notify_one();
  return true;
}

void RequestQueue::serve(const Handler& handle, size_t max_run, const std::function<void()>& idle) {
  std::unique_lock lock(mu_);
  const auto ready = [&] { return closed_ || !jobs_.empty(); };
  for (;;) {
    if (!idle) {
      arrived_.wait(lock, ready);
    } else if (!arrived_.wait_for(lock, kIdleEvery, ready)) {
      lock.unlock();
      idle();
      lock.lock();
      continue;
    }
    if (jobs_.empty()) return;  // closed, and every request answered
    std::vector<std::unique_ptr<Job>> run;
    while (!jobs_.empty() && run.size() < std::max<size_t>(1, max_run)) {
      run.push_back(std::move(jobs_.front()));
      jobs_.pop_front();
    }
    lock.unlock();
    std::erase_if(run, [](const std::unique_ptr<Job>& job) {
      if (!job->client_gone()) return false;
      job->done(std::nullopt);
      return true;
    });
    size_t answered = 0;
    if (!run.empty()) {
      std::vector<InboxRequest> views;
      for (const auto& job : run) views.push_back(job->req.view());
      std::vector<InboxAnswer> answers;
      try {
        answers = handle(views);
      } catch (...) {
        answers = {error_answer(500, "internal_error")};
      }
      // At least one request is answered per run, even when the handler throws or returns nothing;
      // otherwise the same run would come back forever.
      answered = std::clamp<size_t>(answers.size(), 1, run.size());
      if (answers.empty()) answers.push_back(error_answer(500, "internal_error"));
      for (size_t i = 0; i < answered; ++i) run[i]->done(std::move(answers[i]));
    }
    lock.lock();
    // Unanswered requests return to the front in reverse, ahead of newer arrivals: if two of five
    // were answered, pushing 5, 4, 3 restores the order 3, 4, 5.
    for (size_t i = run.size(); i > answered; --i) jobs_.push_front(std::move(run[i - 1]));
  }
}

void RequestQueue::close() {
  std::lock_guard lock(mu_);
  closed_ = true;
  arrived_.notify_all();
}

}  // namespace kovrel
