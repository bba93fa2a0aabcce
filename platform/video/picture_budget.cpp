#include "platform/video/picture_budget.h"

#include <algorithm>

#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kShareOfMemory = 8;
// Beyond this, more pictures buy few steps back that the decoding ahead for them would not give,
// and several open 4K videos would hold gigabytes the user's other work needs.
constexpr std::size_t kMostBytes = std::size_t{1} << 30;
// Where the machine does not tell its memory.
constexpr std::size_t kUnknownMemoryBudget = std::size_t{256} << 20;

}  // namespace

PictureBudget& PictureBudget::Shared() {
  // Lives as long as the program: a reader closed at its end gives back into it.
  static PictureBudget* const budget = [] {
    const std::size_t memory = PhysicalMemory();
    return new PictureBudget(memory ? std::min(memory / kShareOfMemory, kMostBytes)
                                    : kUnknownMemoryBudget);
  }();
  return *budget;
}

std::size_t PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageBytes = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageBytes <= 0) return 0;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageBytes);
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

void PictureBudget::Join(BudgetHolder* holder) {
  std::lock_guard<std::mutex> lock(mutex_);
  holdings_.push_back({holder, 0});
}

void PictureBudget::Leave(BudgetHolder* holder) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = std::find_if(holdings_.begin(), holdings_.end(),
                               [holder](const Holding& h) { return h.holder == holder; });
  if (it == holdings_.end()) return;
  used_ -= it->bytes;
  holdings_.erase(it);
}

std::size_t PictureBudget::Share() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ShareLocked();
}

std::size_t PictureBudget::ShareLocked() const {
  return total_ / std::max<std::size_t>(holdings_.size(), 1);
}

PictureBudget::Holding* PictureBudget::Find(BudgetHolder* holder) {
  for (Holding& h : holdings_)
    if (h.holder == holder) return &h;
  return nullptr;
}

std::size_t PictureBudget::Grant(BudgetHolder* holder, std::size_t wanted) {
  std::lock_guard<std::mutex> lock(mutex_);
  Holding* own = Find(holder);
  if (!own) return 0;
  const std::size_t share = ShareLocked();
  const std::size_t want = std::min(wanted, share);
  const auto free = [&] { return total_ - std::min(total_, used_ - own->bytes); };
  // Those above their share give back, the first to join first.
  for (Holding& h : holdings_) {
    if (free() >= want) break;
    if (&h == own || h.bytes <= share) continue;
    const std::size_t now = std::min(h.holder->ShrinkTo(share), h.bytes);
    used_ -= h.bytes - now;
    h.bytes = now;
  }
  const std::size_t granted = std::min(want, free());
  used_ = used_ - own->bytes + granted;
  own->bytes = granted;
  return granted;
}

void PictureBudget::Hold(BudgetHolder* holder, std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  Holding* own = Find(holder);
  if (!own || bytes >= own->bytes) return;
  used_ -= own->bytes - bytes;
  own->bytes = bytes;
}

}  // namespace platform
