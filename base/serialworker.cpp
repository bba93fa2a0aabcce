#include "base/serialworker.h"

#include <utility>

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

std::shared_future<void> SerialWorker::Post(std::function<void()> task) {
  std::packaged_task<void()> job(std::move(task));
  std::shared_future<void> done = job.get_future().share();
  {
    std::lock_guard lock(mutex_);
    // A thread that cannot be made throws before anything is queued.
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
    tasks_.push_back(std::move(job));
  }
  wake_.notify_one();
  return done;
}

void SerialWorker::Serve() {
  for (;;) {
    std::packaged_task<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      // The tasks posted are run before the worker ends.
      if (tasks_.empty()) return;
      job = std::move(tasks_.front());
      tasks_.pop_front();
    }
    job();
  }
}
