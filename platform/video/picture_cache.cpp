#include "platform/video/picture_cache.h"

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
}

namespace platform {

std::size_t PictureBytes(const AVFrame& picture) {
  std::size_t bytes = 0;
  for (const AVBufferRef* buf : picture.buf)
    if (buf) bytes += buf->size;
  for (int i = 0; i < picture.nb_extended_buf; ++i) bytes += picture.extended_buf[i]->size;
  return bytes;
}

void PictureCache::Free::operator()(AVFrame* f) const { av_frame_free(&f); }

PictureCache::PictureCache(std::size_t budget, PictureBudget& shared)
    : budget_(budget), shared_(shared) {
  shared_.Join();
}

PictureCache::~PictureCache() {
  Clear();
  shared_.Leave();
}

void PictureCache::SetBudget(std::size_t bytes) {
  budget_ = bytes;
  Trim(kept_.empty() ? 0 : kept_.back().frame);
}

int PictureCache::Room(const AVFrame& picture) const { return Room(PictureBytes(picture)); }

int PictureCache::Room(std::size_t pictureBytes) const {
  const std::size_t bytes = std::max<std::size_t>(pictureBytes, 1);
  const std::size_t budget = std::min(budget_, shared_.Share());
  return static_cast<int>(std::min<std::size_t>(budget / bytes, kMostPictures));
}

const AVFrame* PictureCache::Find(int frame) const {
  for (const Entry& e : kept_)
    if (e.frame == frame) return e.picture.get();
  return nullptr;
}

bool PictureCache::Keep(int frame, const AVFrame& picture, int near) {
  if (Find(frame)) return true;
  const std::size_t bytes = PictureBytes(picture);
  // A picture that does not use reference-counted buffers would be copied: not worth keeping.
  if (!picture.buf[0] || bytes > std::min(budget_, shared_.Share())) return false;
  Picture ref(av_frame_clone(&picture));
  if (!ref) return false;
  kept_.push_back({frame, bytes, std::move(ref)});
  bytes_ += bytes;
  Trim(near);
  return Find(frame) != nullptr;
}

void PictureCache::Trim(int near) {
  granted_ = shared_.Grant(granted_, std::min(bytes_, budget_));
  while ((bytes_ > granted_ || Size() > kMostPictures) && !kept_.empty()) {
    // Pictures ahead first, the farthest first; then those farthest behind.
    const auto order = [near](const Entry& e) {
      return std::make_pair(e.frame > near, std::abs(e.frame - near));
    };
    auto farthest =
        std::max_element(kept_.begin(), kept_.end(),
                         [&](const Entry& a, const Entry& b) { return order(a) < order(b); });
    bytes_ -= farthest->bytes;
    kept_.erase(farthest);
  }
  shared_.Give(granted_ - bytes_);
  granted_ = bytes_;
}

void PictureCache::Clear() {
  kept_.clear();
  bytes_ = 0;
  shared_.Give(granted_);
  granted_ = 0;
}

}  // namespace platform
