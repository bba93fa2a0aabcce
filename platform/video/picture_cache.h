#pragma once

// Decoded pictures the reader keeps, as the decoder gave them (its own planes, e.g. 4:2:0 YUV,
// half the bytes of the converted rows), by frame number and within a stated budget of bytes. A
// step back to a kept frame is then a conversion, no decoding: the reader keeps the pictures
// just behind the frame it reads, those it read in order and those it decoded on its way to a
// frame. Over budget, the pictures ahead of the frame read go first (a reader that stepped back
// to a frame by decoding up to it reaches them again by decoding on), the farthest first; then
// the pictures farthest behind it.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

struct AVFrame;

namespace platform {

// The bytes a decoded picture holds (its buffers, padding included).
std::size_t PictureBytes(const AVFrame& picture);

class PictureCache {
 public:
  // 384 MiB: thirty 4K pictures of 8-bit 4:2:0, a run of thirty steps back; about 120 of 1080p.
  static constexpr std::size_t kDefaultBudget = std::size_t{384} << 20;
  // Whatever their size: small pictures need no longer runs back to pay off.
  static constexpr int kMostPictures = 120;

  explicit PictureCache(std::size_t budget = kDefaultBudget);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  std::size_t Budget() const { return budget_; }
  // Drops pictures until the kept ones fit the new budget.
  void SetBudget(std::size_t bytes);
  // How many pictures like `picture` the budget holds (at most kMostPictures).
  int Room(const AVFrame& picture) const;

  // The picture kept for `frame`, null when none.
  const AVFrame* Find(int frame) const;
  // Keeps a reference to `picture` as `frame` (a frame kept already stays as it is), then drops
  // pictures, ahead of `near` first, while over budget; false when it could not be kept.
  bool Keep(int frame, const AVFrame& picture, int near);
  void Clear();

  int Size() const { return static_cast<int>(kept_.size()); }
  std::size_t Bytes() const { return bytes_; }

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
  void Trim(int near);

  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::vector<Entry> kept_;
};

}  // namespace platform
