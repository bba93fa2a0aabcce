#pragma once

// SerialWorker: a thread of its own that runs the tasks posted to it one after the other, in the
// order they were posted. A task posted for every frame of a run then costs no thread's start and
// end; the thread is started with the first task. Destroying the worker waits for the tasks
// posted.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

class SerialWorker {
 public:
  SerialWorker() = default;
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Runs task once every task posted before has ended; the future tells when it has ended, and
  // hands on what it threw. Throws std::system_error, posting nothing, when the thread cannot be
  // made.
  std::shared_future<void> Post(std::function<void()> task);

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool stop_ = false;
  std::thread thread_;
};
