#pragma once

// Rows of a picture whose making fails once, as the conversion of a decoded picture fails when
// no scaler can be made for it (no memory): the first reader gets std::bad_alloc after a while,
// long enough for the other readers of its rectangle to wait for the tiles it claimed; every
// later reader finds the rows made (they are the bitmap's own, written before).

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "platform/pending_rows.h"

class RowsFailingOnce final : public platform::PendingRows {
 public:
  void Make(int, int, int, int) override {
    if (failed_.exchange(true)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    throw std::bad_alloc();
  }
  void MakeAll() override { failed_.store(true); }
  bool Failed() const { return failed_.load(); }

 private:
  std::atomic<bool> failed_{false};
};
