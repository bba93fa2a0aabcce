// The worker runs its tasks one at a time in the order posted, hands on what a task threw, and
// runs every task posted before it ends.

#include "base/serialworker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(SerialWorker, RunsTasksOneAtATimeInTheOrderPosted) {
  SerialWorker worker;
  std::vector<int> order;  // written by the worker's thread only
  std::atomic<int> running{0}, most{0};
  std::vector<std::shared_future<void>> done;
  for (int i = 0; i < 20; ++i)
    done.push_back(worker.Post([&, i] {
      most = std::max(most.load(), ++running);
      // A task that takes a while: a second thread would start the next one meanwhile.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      order.push_back(i);
      --running;
    }));
  for (const auto& d : done) d.get();
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(most.load(), 1);
}

TEST(SerialWorker, FutureHandsOnWhatATaskThrewAndTheNextTasksStillRun) {
  SerialWorker worker;
  const std::shared_future<void> failed = worker.Post([] { throw std::runtime_error("no frame"); });
  bool after = false;
  const std::shared_future<void> next = worker.Post([&] { after = true; });
  EXPECT_THROW(failed.get(), std::runtime_error);
  next.get();
  EXPECT_TRUE(after);
}

TEST(SerialWorker, EndsOnlyAfterTheTasksPosted) {
  std::atomic<int> ran{0};
  {
    SerialWorker worker;
    for (int i = 0; i < 5; ++i)
      worker.Post([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++ran;
      });
  }
  EXPECT_EQ(ran.load(), 5);
}

}  // namespace
