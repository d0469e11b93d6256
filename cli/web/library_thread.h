// LibraryThread: the one thread that calls the library. The web server's threads hand it jobs
// and wait for their results; it runs them one at a time, in order, on the thread that opened
// the note session, so the library's handlers (its window, message boxes, quit poll) run there.
#ifndef VELLIX_CLI_WEB_LIBRARY_THREAD_H
#define VELLIX_CLI_WEB_LIBRARY_THREAD_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

namespace vellix::cli {

class LibraryThread {
 public:
  // Runs the jobs on the calling thread until Stop; jobs left then are dropped (their callers
  // get a broken promise).
  void Run();
  void Stop();

  // Runs job on the library thread and returns its result; nullopt once the thread stops.
  template <typename Result>
  std::optional<Result> Call(std::function<Result()> job) {
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    if (!Post([promise, job = std::move(job)] { promise->set_value(job()); })) return std::nullopt;
    try {
      return future.get();
    } catch (const std::future_error&) {
      return std::nullopt;
    }
  }

  // Queues job; false once the thread stops.
  bool Post(std::function<void()> job);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_LIBRARY_THREAD_H
