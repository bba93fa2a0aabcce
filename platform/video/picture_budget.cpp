#include "platform/video/picture_budget.h"

#include <algorithm>

#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kShareOfMemory = 8;
// Where the machine does not tell its memory.
constexpr std::size_t kUnknownMemoryBudget = std::size_t{256} << 20;

}  // namespace

PictureBudget& PictureBudget::Shared() {
  // Lives as long as the program: a reader closed at its end gives back into it.
  static PictureBudget* const budget = new PictureBudget(EighthOfMemory());
  return *budget;
}

std::size_t PictureBudget::EighthOfMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageBytes = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageBytes <= 0) return kUnknownMemoryBudget;
  return static_cast<std::size_t>(pages) / kShareOfMemory * static_cast<std::size_t>(pageBytes);
}

std::size_t PictureBudget::Total() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

void PictureBudget::SetTotal(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  total_ = bytes;
}

std::size_t PictureBudget::Used() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return used_;
}

void PictureBudget::Join() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++holders_;
}

void PictureBudget::Leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  --holders_;
}

std::size_t PictureBudget::Share() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_ / static_cast<std::size_t>(std::max(holders_, 1));
}

std::size_t PictureBudget::Grant(std::size_t held, std::size_t wanted) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t othersHold = used_ - held;
  const std::size_t free = total_ > othersHold ? total_ - othersHold : 0;
  const std::size_t share = total_ / static_cast<std::size_t>(std::max(holders_, 1));
  const std::size_t granted = std::min({wanted, share, free});
  used_ = othersHold + granted;
  return granted;
}

void PictureBudget::Give(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  used_ -= std::min(bytes, used_);
}

}  // namespace platform
