/*
 * Runs the context build on a pthread, because std::thread offers no way to set the stack size.
 * The caller's stack holds the job that both threads use, and the join orders their access to it:
 * the new thread fills in a context or a failure text, and the caller reads them only afterwards.
 */
#include "shell/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>

namespace kovrel::shell {
namespace {

// Moved into the thread; the result moves back out through the join.
struct Job {
  ContextBuild build;
  AssetTable assets;
  std::optional<AppContext> context;
  std::string failure;
};

void* app_context_thread(void* arg) {
  auto* job = static_cast<Job*>(arg);
  pthread_setname_np(pthread_self(), kContextThreadName);
  // An exception leaving the thread function would end the process, so it is kept as text for the
  // caller.
  try {
    job->context.emplace(job->build(std::move(job->assets)));
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

}  // namespace

std::expected<AppContext, std::string> build_context_on_thread(AssetTable assets,
                                                               ContextBuild build) {
  Job job{build, std::move(assets), std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread{};
  // Skipped when the stack size was refused, so that `rc` keeps the first error for the message
  // below.
  if (rc == 0) rc = pthread_create(&thread, &attr, app_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return std::unexpected(std::string("unable to create thread with 8MiB stack: ") +
                           std::strerror(rc));
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    return std::unexpected("the generated application context failed during its creation: " +
                           job.failure);
  }
  return std::move(*job.context);
}

}  // namespace kovrel::shell
