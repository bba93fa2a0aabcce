#pragma once

// The one budget of bytes that the pictures kept for steps back draw on, every open video
// together: an eighth of the machine's memory. Each video's pictures take from what is free, up
// to a fair share (the budget divided by the videos open); a video that holds more than its share
// (one opened before the others) gives back down to it the next time it keeps a picture. Nothing
// is taken that is not free, so the pictures kept never hold more than the budget, and a video no
// longer read keeps what it holds until it is read again or closed.

#include <cstddef>
#include <mutex>

namespace platform {

class PictureBudget {
 public:
  explicit PictureBudget(std::size_t total) : total_(total) {}
  PictureBudget(const PictureBudget&) = delete;
  PictureBudget& operator=(const PictureBudget&) = delete;

  // The program's budget: an eighth of the machine's memory.
  static PictureBudget& Shared();
  // An eighth of the machine's physical memory, in bytes.
  static std::size_t EighthOfMemory();

  std::size_t Total() const;
  // For tests: another total; what is held beyond it is given back as the holders keep pictures.
  void SetTotal(std::size_t bytes);
  // The bytes held now.
  std::size_t Used() const;

  // A holder joins before it takes anything and leaves after it gave back all it held.
  void Join();
  void Leave();
  // The fair share of one holder.
  std::size_t Share() const;
  // A holder that holds `held` asks to hold `wanted`: it may hold what the result says, at most
  // its share and what is free besides what it holds. The result is held from now on.
  std::size_t Grant(std::size_t held, std::size_t wanted);
  // Gives `bytes` of those held back.
  void Give(std::size_t bytes);

 private:
  mutable std::mutex mutex_;
  std::size_t total_;
  std::size_t used_ = 0;
  int holders_ = 0;
};

}  // namespace platform
