#pragma once

// TileClaims: which tiles of a picture made on first read are made, for threads that make them
// side by side. Each tile is made by the first thread that claims it; a thread first makes every
// tile of its rectangle nobody has claimed, then waits for those others were making.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>

namespace platform {

class TileClaims {
 public:
  // Room for `count` tiles; false when memory runs out (then there is room for none).
  bool Allocate(std::size_t count) {
    states_.reset(new (std::nothrow) std::atomic<std::uint8_t>[count]);
    capacity_ = states_ ? count : 0;
    return states_ != nullptr;
  }
  std::size_t Capacity() const { return capacity_; }
  // Tiles 0 .. count - 1 are all to be made.
  void Reset(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) states_[i].store(kMissing, std::memory_order_relaxed);
  }

  // Whether the caller is to make tile i; sets othersMaking when another thread is making it.
  bool Claim(std::size_t i, bool& othersMaking) {
    std::uint8_t expected = kMissing;
    if (states_[i].load(std::memory_order_acquire) == kMade) return false;
    if (states_[i].compare_exchange_strong(expected, kMaking, std::memory_order_acquire))
      return true;
    othersMaking = othersMaking || expected == kMaking;
    return false;
  }
  // The claimed tile is made (its pixels written before), or left to the next claim.
  void Made(std::size_t i) { states_[i].store(kMade, std::memory_order_release); }
  void GiveUp(std::size_t i) { states_[i].store(kMissing, std::memory_order_release); }
  // A claimed tile while its maker works on it: given up on every way out but Made, a throw
  // included, so that no reader waits for ever for a tile nobody makes.
  class Held {
   public:
    Held(TileClaims& claims, std::size_t i) : claims_(claims), i_(i) {}
    ~Held() {
      if (!made_) claims_.GiveUp(i_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void Made() {
      claims_.Made(i_);
      made_ = true;
    }

   private:
    TileClaims& claims_;
    std::size_t i_;
    bool made_ = false;
  };
  // Waits for another thread making tile i; false when it gave up (the tile is to be claimed
  // again).
  bool Await(std::size_t i) const {
    for (std::uint8_t state; (state = states_[i].load(std::memory_order_acquire)) != kMade;) {
      if (state == kMissing) return false;
      std::this_thread::yield();
    }
    return true;
  }

 private:
  static constexpr std::uint8_t kMissing = 0, kMaking = 1, kMade = 2;
  std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
  std::size_t capacity_ = 0;
};

}  // namespace platform
