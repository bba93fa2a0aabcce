#pragma once

// The one budget of bytes that the pictures kept for steps back draw on, every open video
// together: an eighth of the machine's memory, at most 1 GiB. Each video's pictures (a holder) take
// from what is free, up to a fair share: the budget divided by the holders. A holder that finds too
// little free has those above their share (opened before the others) give back down to it at once,
// their pictures farthest from use first; one busy at that moment gives back the next time it
// keeps a picture. Nothing is taken that is not free, so the pictures kept never hold more than
// the budget.

#include <cstddef>
#include <mutex>
#include <vector>

namespace platform {

// The machine's physical memory in bytes; 0 where the machine does not tell it.
std::size_t PhysicalMemory();

// What draws on the budget.
class BudgetHolder {
 public:
  // Gives back what it holds beyond `bytes`, unless it is busy at the moment (it must not wait
  // for itself); returns what it holds then, the largest number when busy.
  virtual std::size_t ShrinkTo(std::size_t bytes) = 0;

 protected:
  ~BudgetHolder() = default;
};

class PictureBudget {
 public:
  explicit PictureBudget(std::size_t total) : total_(total) {}
  PictureBudget(const PictureBudget&) = delete;
  PictureBudget& operator=(const PictureBudget&) = delete;

  // The program's budget: an eighth of the machine's memory, at most 1 GiB.
  static PictureBudget& Shared();

  std::size_t Total() const;
  // For tests: another total; what is held beyond it is given back as the holders keep pictures.
  void SetTotal(std::size_t bytes);
  // The bytes held now, every holder together.
  std::size_t Used() const;

  // A holder joins before it takes anything; leaving gives back all it holds.
  void Join(BudgetHolder* holder);
  void Leave(BudgetHolder* holder);
  // The fair share of one holder.
  std::size_t Share() const;
  // `holder` asks to hold `wanted` bytes; it may hold what the result says (at most its share),
  // which it holds from now on.
  std::size_t Grant(BudgetHolder* holder, std::size_t wanted);
  // `holder` holds `bytes` now, no more than it was granted: the rest is given back.
  void Hold(BudgetHolder* holder, std::size_t bytes);

 private:
  struct Holding {
    BudgetHolder* holder;
    std::size_t bytes;
  };
  Holding* Find(BudgetHolder* holder);
  std::size_t ShareLocked() const;

  mutable std::mutex mutex_;
  std::size_t total_;
  std::size_t used_ = 0;
  std::vector<Holding> holdings_;  // in the order they joined
};

}  // namespace platform
