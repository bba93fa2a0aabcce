/*
 * Keeps cloned references to decoded pictures by frame number in a vector, with their summed
 * bytes, under one mutex. Keep and SetBudget trim through Trim, which asks the shared budget for
 * room and then reports the bytes held. Another video may call ShrinkTo from its own thread; that
 * path only tries the lock and spares the picture Find returned last.
 */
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
  shared_.Join(this);
}

PictureCache::~PictureCache() {
  // Leaving first: no other video asks this one to give back while it goes.
  shared_.Leave(this);
}

void PictureCache::SetBudget(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  budget_ = bytes;
  Trim(near_);
}

int PictureCache::Room(const AVFrame& picture) const { return Room(PictureBytes(picture)); }

int PictureCache::Room(std::size_t pictureBytes) const {
  // Clamped to one byte so an empty picture cannot divide by zero; a 30 MB budget with 3 MB
  // pictures gives 10, capped at kMostPictures.
  const std::size_t bytes = std::max<std::size_t>(pictureBytes, 1);
  const std::size_t budget = std::min(budget_, shared_.Share());
  return static_cast<int>(std::min<std::size_t>(budget / bytes, kMostPictures));
}

const PictureCache::Entry* PictureCache::FindLocked(int frame) const {
  for (const Entry& e : kept_)
    if (e.frame == frame) return &e;
  return nullptr;
}

const AVFrame* PictureCache::Find(int frame) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Entry* e = FindLocked(frame);
  // Remembered so a shrink from another thread leaves this picture for the reader converting it.
  shown_ = e ? e->picture.get() : nullptr;
  return shown_;
}

bool PictureCache::Keep(int frame, const AVFrame& picture, int near) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (FindLocked(frame)) return true;
  const std::size_t bytes = PictureBytes(picture);
  // A picture that does not use reference-counted buffers would be copied: not worth keeping.
  if (!picture.buf[0] || bytes > std::min(budget_, shared_.Share())) return false;
  Picture ref(av_frame_clone(&picture));
  if (!ref) return false;
  kept_.push_back({frame, bytes, std::move(ref)});
  bytes_ += bytes;
  near_ = near;
  Trim(near);
  // Trim may drop the new picture itself when it lies farthest ahead of `near`, so the result
  // reports whether it stayed.
  return FindLocked(frame) != nullptr;
}

void PictureCache::Trim(int near) {
  // The request never exceeds the cache's own budget; whatever is granted is what the kept
  // pictures are cut down to.
  const std::size_t granted = shared_.Grant(this, std::min(bytes_, budget_));
  DropTo(granted, near, false);
  shared_.Hold(this, bytes_);
}

void PictureCache::DropTo(std::size_t bytes, int near, bool spareShown) {
  // Pictures ahead first, the farthest first; then those farthest behind.
  const auto order = [near](const Entry& e) {
    // With near 10, frame 12 gives (true, 2) and frame 4 gives (false, 6); the larger pair goes
    // first, so 12 is dropped before 4.
    return std::make_pair(e.frame > near, std::abs(e.frame - near));
  };
  while (bytes_ > bytes || static_cast<int>(kept_.size()) > kMostPictures) {
    auto farthest = kept_.end();
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (spareShown && it->picture.get() == shown_) continue;
      if (farthest == kept_.end() || order(*farthest) < order(*it)) farthest = it;
    }
    // Only the spared picture is left, so the loop stops even if still over the target.
    if (farthest == kept_.end()) return;
    if (farthest->picture.get() == shown_) shown_ = nullptr;
    bytes_ -= farthest->bytes;
    kept_.erase(farthest);
  }
}

std::size_t PictureCache::ShrinkTo(std::size_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  // Returns the largest size when the lock is busy, so the caller gets no bytes from this cache.
  if (!lock.owns_lock()) return static_cast<std::size_t>(-1);
  DropTo(bytes, near_, true);
  return bytes_;
}

void PictureCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  kept_.clear();
  bytes_ = 0;
  shown_ = nullptr;
  shared_.Hold(this, 0);
}

int PictureCache::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(kept_.size());
}

std::size_t PictureCache::Bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

}  // namespace platform
