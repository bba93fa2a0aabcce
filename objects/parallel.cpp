#include "objects/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// How long the calling thread looks for the loop's last calls to end before it sleeps.
constexpr std::chrono::milliseconds kLookForEnd{2};
// How long a thread looks for the next loop before it sleeps. A thread done early waits for the
// loop's last calls, and the run's next step follows within a fraction of a millisecond: a
// thread still awake starts at once, where waking a sleeping one takes a tenth of a millisecond
// and more on a busy or virtual machine. Looking longer takes the processors from the decoder
// reading the next frames.
constexpr std::chrono::microseconds kLookForWork{500};

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

class Workers {
 public:
  Workers() {
    cpu_set_t set;
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    // A thread the system cannot make (or no memory for it) leaves the loops to the threads made
    // before it, where the threads made would otherwise end the program as the vector goes.
    try {
      for (int t = 1; t < cpus; ++t) threads_.emplace_back([this] { Serve(); });
    } catch (const std::exception&) {
    }
  }
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // The threads there are, the calling one included.
  int Count() const { return static_cast<int>(threads_.size()) + 1; }

  void For(std::size_t count, const std::function<void(std::size_t)>& work, int threads) {
    if (threads_.empty() || count < 2 || threads < 2) {
      for (std::size_t i = 0; i < count; ++i) work(i);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      work_ = &work;
      count_ = count;
      next_ = 0;
      failure_ = nullptr;
      joining_ = std::min(threads, Count()) - 1;
      ++generation_;
    }
    wake_.notify_all();
    Pull(work, count);
    // Only threads that joined this loop are waited for; one that wakes later finds it over.
    // The last calls usually end within a fraction of a millisecond: waiting for them without
    // sleeping spares the wake-up, which on a busy or virtual machine takes as long.
    const auto until = std::chrono::steady_clock::now() + kLookForEnd;
    while (busy_.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < until)
      Pause();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) == 0; });
    work_ = nullptr;
    count_ = 0;
    // Thrown only now: every call that reads `work` has returned.
    if (const std::exception_ptr failure = std::exchange(failure_, nullptr))
      std::rethrow_exception(failure);
  }

 private:
  // A call that throws ends the loop: the calls not yet begun are left out, and the first
  // failure is kept for the calling thread.
  void Pull(const std::function<void(std::size_t)>& work, std::size_t count) {
    try {
      for (std::size_t i; (i = next_.fetch_add(1)) < count;) work(i);
    } catch (...) {
      next_.store(count);
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }

  // Returns once a loop after `seen` has begun or the look is over; a thread of the decoder's
  // that waits for this processor runs first.
  void LookForLoop(unsigned seen) const {
    const auto until = std::chrono::steady_clock::now() + kLookForWork;
    while (generation_.load(std::memory_order_acquire) == seen &&
           std::chrono::steady_clock::now() < until)
      sched_yield();
  }

  void Serve() {
    unsigned seen = 0;
    for (;;) {
      LookForLoop(seen);
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      // Beyond the threads the loop may use, a thread goes back to waiting.
      if (!work_ || joining_ == 0) continue;
      --joining_;
      const std::function<void(std::size_t)>* work = work_;
      const std::size_t count = count_;
      ++busy_;
      lock.unlock();
      Pull(*work, count);
      lock.lock();
      if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.notify_all();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::atomic<unsigned> generation_{0};
  std::atomic<int> busy_{0};
  int joining_ = 0;             // threads that may still join the loop
  std::exception_ptr failure_;  // the loop's first, under mutex_
  bool stop_ = false;
};

Workers& Pool() {
  static Workers workers;
  return workers;
}

}  // namespace

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work) {
  Pool().For(count, work, Pool().Count());
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work, int threads) {
  Pool().For(count, work, threads);
}

int ParallelThreads() { return Pool().Count(); }
