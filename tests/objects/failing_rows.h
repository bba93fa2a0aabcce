#pragma once

// Rows of a picture whose making fails once, as the conversion of a decoded picture fails when
// no scaler can be made for it (no memory) or the converter refuses it: the first reader gets the
// failure (std::bad_alloc unless told otherwise) after a while, long enough for the other readers
// of its rectangle to wait for the tiles it claimed; every later reader finds the rows made (they
// are the bitmap's own, written before).

#include <atomic>
#include <chrono>
#include <exception>
#include <new>
#include <thread>
#include <utility>

#include "platform/pending_rows.h"

class RowsFailingOnce final : public platform::PendingRows {
 public:
  RowsFailingOnce() : failure_(std::make_exception_ptr(std::bad_alloc())) {}
  explicit RowsFailingOnce(std::exception_ptr failure) : failure_(std::move(failure)) {}
  void Make(int, int, int, int) override {
    if (failed_.exchange(true)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::rethrow_exception(failure_);
  }
  void MakeAll() override { failed_.store(true); }
  bool Failed() const { return failed_.load(); }

 private:
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
};
