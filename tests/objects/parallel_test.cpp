// The tracking run's parallel loops: every index once, loop after loop; a call that throws.

#include "objects/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ParallelFor, CallsEveryIndexOnceInLoopAfterLoop) {
  // Many short loops in a row: a thread waking late for one loop must not run in the next.
  for (std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
    for (int loop = 0; loop < 200; ++loop) {
      std::vector<std::atomic<int>> calls(count);
      ParallelFor(count, [&](std::size_t i) { calls[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(calls[i].load(), 1) << "count " << count << ", loop " << loop << ", index " << i;
    }
  }
}

// The caller returns only once every call has ended: calls that end at once and calls that take
// longer than the caller looks for them before it sleeps. What they wrote is seen afterwards.
TEST(ParallelFor, ReturnsOnceTheLastCallHasEnded) {
  for (const auto last : {std::chrono::microseconds(0), std::chrono::microseconds(300),
                          std::chrono::microseconds(8000)}) {
    for (int loop = 0; loop < 5; ++loop) {
      std::vector<int> written(16, 0);
      ParallelFor(written.size(), [&](std::size_t i) {
        if (i == written.size() - 1) std::this_thread::sleep_for(last);
        written[i] = static_cast<int>(i) + 1;
      });
      for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], static_cast<int>(i) + 1) << "last call " << last.count() << " us";
    }
  }
}

// A loop given fewer threads runs every index once on no more threads than given, at no time on
// more at once; loops without the limit use every thread again afterwards.
TEST(ParallelFor, LimitedLoopRunsOnNoMoreThreadsThanGiven) {
  const int all = ParallelThreads();
  ASSERT_GE(all, 1);
  for (int threads : {1, 2, 3, all - all / 4, all, all + 5}) {
    for (int loop = 0; loop < 20; ++loop) {
      constexpr std::size_t kCount = 64;
      std::vector<std::atomic<int>> calls(kCount);
      std::atomic<int> running{0}, most{0};
      std::mutex mutex;
      std::set<std::thread::id> seen;
      ParallelFor(
          kCount,
          [&](std::size_t i) {
            const int now = running.fetch_add(1) + 1;
            for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
            }
            {
              std::lock_guard lock(mutex);
              seen.insert(std::this_thread::get_id());
            }
            // Long enough for every thread allowed to join.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            calls[i].fetch_add(1);
            running.fetch_sub(1);
          },
          threads);
      for (std::size_t i = 0; i < kCount; ++i)
        ASSERT_EQ(calls[i].load(), 1) << threads << " threads, loop " << loop << ", index " << i;
      const int allowed = std::max(1, std::min(threads, all));
      ASSERT_LE(static_cast<int>(seen.size()), allowed) << threads << " threads";
      ASSERT_LE(most.load(), allowed) << threads << " threads";
    }
  }
  // Without the limit, more than the limited loops' threads join again (where there are more).
  if (all > 2) {
    std::mutex mutex;
    std::set<std::thread::id> seen;
    for (int loop = 0; loop < 50 && static_cast<int>(seen.size()) <= 2; ++loop)
      ParallelFor(64, [&](std::size_t) {
        {
          std::lock_guard lock(mutex);
          seen.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      });
    EXPECT_GT(static_cast<int>(seen.size()), 2);
  }
}

// A call that throws, on a worker thread or on the caller's, reaches the caller: only once every
// other call under way has returned (they read what the caller holds), and one of two throws
// only. The loops after it run in full on the same threads.
TEST(ParallelFor, AThrowReachesTheCallerOnceEveryCallHasReturned) {
  const std::thread::id caller = std::this_thread::get_id();
  for (const bool onWorker : {true, false}) {
    for (int loop = 0; loop < 20; ++loop) {
      SCOPED_TRACE(testing::Message() << (onWorker ? "worker" : "caller") << ", loop " << loop);
      std::atomic<int> running{0}, throws{0};
      std::string caught;
      try {
        ParallelFor(64, [&](std::size_t i) {
          running.fetch_add(1);
          const bool worker = std::this_thread::get_id() != caller;
          if (worker == onWorker && throws.fetch_add(1) < 2) {
            running.fetch_sub(1);
            throw std::runtime_error("call " + std::to_string(i));
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          running.fetch_sub(1);
        });
      } catch (const std::runtime_error& e) {
        caught = e.what();
        EXPECT_EQ(running.load(), 0);
      }
      // Without workers every call runs on the caller's thread, and none throws on a worker.
      if (onWorker && ParallelThreads() < 2) continue;
      EXPECT_NE(caught.find("call "), std::string::npos);
      std::vector<std::atomic<int>> calls(1000);
      ParallelFor(calls.size(), [&](std::size_t i) { calls[i].fetch_add(1); });
      for (const std::atomic<int>& c : calls) ASSERT_EQ(c.load(), 1);
    }
  }
}

// Between loops the threads look for the next one for a moment, then sleep: idle, the pool uses
// no processor time.
TEST(ParallelFor, ThreadsSleepOnceNoLoopFollows) {
  const auto processSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
  };
  std::vector<std::atomic<int>> calls(64);
  ParallelFor(calls.size(), [&](std::size_t i) { calls[i].fetch_add(1); });
  // Well beyond the threads' look.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const double before = processSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(processSeconds() - before, 0.02) << ParallelThreads() << " threads";
  for (const std::atomic<int>& c : calls) ASSERT_EQ(c.load(), 1);
}

}  // namespace
