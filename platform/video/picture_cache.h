#pragma once

// Decoded pictures the reader keeps, as the decoder gave them (its own planes, e.g. 4:2:0 YUV,
// half the bytes of the converted rows), by frame number and within a budget of bytes: the
// cache's own, and what the program's one budget for all videos grants it (see
// picture_budget.h). A step back to a kept frame is then a conversion, no decoding: the reader
// keeps the pictures just behind the frame it reads, those it read in order and those it decoded
// on its way to a frame. Over budget, the pictures ahead of the frame read go first (a reader
// that stepped back to a frame by decoding up to it reaches them again by decoding on), the
// farthest first; then the pictures farthest behind it.
//
// Another video short of room may have the cache give back beyond its share from another thread;
// the picture Find gave last is never given back so (its reader may be converting it).

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/video/picture_budget.h"

struct AVFrame;

namespace platform {

// The bytes a decoded picture holds (its buffers, padding included).
std::size_t PictureBytes(const AVFrame& picture);

class PictureCache : private BudgetHolder {
 public:
  // No budget of its own: the program's one budget alone decides.
  static constexpr std::size_t kNoOwnBudget = static_cast<std::size_t>(-1);
  // Whatever their size: small pictures need no longer runs back to pay off.
  static constexpr int kMostPictures = 120;

  // Draws on `shared` (the program's one budget unless a test gives another).
  explicit PictureCache(std::size_t budget = kNoOwnBudget,
                        PictureBudget& shared = PictureBudget::Shared());
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The cache's own budget.
  std::size_t Budget() const { return budget_; }
  // Drops pictures until the kept ones fit the new budget.
  void SetBudget(std::size_t bytes);
  // How many pictures like `picture`, or of `pictureBytes` each, the cache's own budget and its
  // share of the program's hold (at most kMostPictures).
  int Room(const AVFrame& picture) const;
  int Room(std::size_t pictureBytes) const;

  // The picture kept for `frame`, null when none.
  const AVFrame* Find(int frame) const;
  // Keeps a reference to `picture` as `frame` (a frame kept already stays as it is), then drops
  // pictures, ahead of `near` first, while over budget; false when it could not be kept.
  bool Keep(int frame, const AVFrame& picture, int near);
  void Clear();

  int Size() const;
  std::size_t Bytes() const;

 private:
  struct Free {
    void operator()(AVFrame* f) const;
  };
  using Picture = std::unique_ptr<AVFrame, Free>;
  struct Entry {
    int frame;
    std::size_t bytes;
    Picture picture;
  };
  std::size_t ShrinkTo(std::size_t bytes) override;
  const Entry* FindLocked(int frame) const;
  // Drops pictures, ahead of `near` first, until at most `bytes` are kept; never the one Find
  // gave last when `spareShown`.
  void DropTo(std::size_t bytes, int near, bool spareShown);
  void Trim(int near);

  std::size_t budget_;
  PictureBudget& shared_;
  mutable std::mutex mutex_;
  std::size_t bytes_ = 0;
  std::vector<Entry> kept_;
  int near_ = 0;                            // the frame read last
  mutable const AVFrame* shown_ = nullptr;  // the picture Find gave last
};

}  // namespace platform
