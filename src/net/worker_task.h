#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

// One piece of blocking network work (a name lookup, an HTTP fetch) run on its own thread
// so that the frame loop never waits; the frame loop picks the result up by polling.
// The thread is detached and owns its share of the state: a job that never returns costs
// one sleeping thread and never holds up a new job or the end of the program.
template <class Result>
class WorkerTask {
 public:
  WorkerTask() = default;
  WorkerTask(const WorkerTask&) = delete;
  WorkerTask& operator=(const WorkerTask&) = delete;
  ~WorkerTask() { abandon(); }

  // Starts the job; a job still running is abandoned first.
  void start(std::function<Result()> job) {
    abandon();
    auto shared = std::make_shared<Shared>();
    state_ = shared;
    std::thread([shared, job = std::move(job)]() {
      shared->result = job();
      shared->done.store(true, std::memory_order_release);
    }).detach();
  }

  bool running() const { return state_ != nullptr; }

  // True once, when the result has arrived; *out receives it and the task is idle again.
  bool take(Result* out) {
    if (!state_ || !state_->done.load(std::memory_order_acquire)) return false;
    *out = std::move(state_->result);
    state_.reset();
    return true;
  }

  // Forgets the job; its thread finishes on its own and its result is dropped.
  void abandon() { state_.reset(); }

 private:
  struct Shared {
    std::atomic<bool> done{false};
    Result result{};
  };
  std::shared_ptr<Shared> state_;
};
