/*
 * Gathers (timestamp, order count) pairs per stretch between count restarts and checks each
 * stretch as it closes. Agrees closes the open stretch first.
 */
#include "platform/video/picture_order.h"

#include <algorithm>

namespace platform {

void PictureOrder::Add(std::int64_t time, int count, bool startsAnew) {
  if (startsAnew) CloseStretch();
  stretch_.emplace_back(time, count);
}

bool PictureOrder::Agrees() {
  CloseStretch();
  return agrees_;
}

void PictureOrder::CloseStretch() {
  if (stretch_.empty()) return;
  // Sorted by timestamp, so each count must rise strictly over the one before it.
  std::sort(stretch_.begin(), stretch_.end());
  if (anyBefore_ && stretch_.front().first <= latestBefore_) agrees_ = false;
  for (std::size_t i = 1; i < stretch_.size(); ++i)
    if (stretch_[i].second <= stretch_[i - 1].second) agrees_ = false;
  latestBefore_ = anyBefore_ ? std::max(latestBefore_, stretch_.back().first)
                             : stretch_.back().first;
  anyBefore_ = true;
  stretch_.clear();
}

}  // namespace platform
