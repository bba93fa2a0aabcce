// Decoded pictures kept for steps back: within the budget, the pictures ahead of the frame read
// going first and then those farthest behind; a kept picture holds its own reference, so the
// decoder may reuse its frame.

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "platform/video/picture_cache.h"

using platform::PictureBudget;
using platform::PictureBytes;
using platform::PictureCache;

namespace {

struct Frame {
  AVFrame* f = av_frame_alloc();
  explicit Frame(int value) {
    f->format = AV_PIX_FMT_GRAY8;
    f->width = f->height = 16;
    if (av_frame_get_buffer(f, 0) == 0) f->data[0][0] = static_cast<std::uint8_t>(value);
  }
  ~Frame() { av_frame_free(&f); }
};

int ValueOf(const PictureCache& cache, int frame) {
  const AVFrame* f = cache.Find(frame);
  return f ? f->data[0][0] : -1;
}

TEST(PictureCacheTest, KeepsWithinTheBudgetDroppingPicturesAheadThenTheFarthestBehind) {
  const std::size_t bytes = PictureBytes(*Frame(0).f);
  ASSERT_GT(bytes, 0u);
  PictureCache cache(4 * bytes);
  EXPECT_EQ(cache.Room(*Frame(0).f), 4);

  // Reading in order: the four last read stay.
  for (int n = 10; n <= 15; ++n) {
    Frame picture(n);
    ASSERT_TRUE(cache.Keep(n, *picture.f, n));
  }  // each source frame is gone here: the kept ones hold their own references
  EXPECT_EQ(cache.Size(), 4);
  EXPECT_EQ(cache.Bytes(), 4 * bytes);
  for (int n = 10; n <= 15; ++n) EXPECT_EQ(ValueOf(cache, n), n < 12 ? -1 : n) << n;

  // A step back beyond them keeps the picture behind; the farthest ahead goes.
  ASSERT_TRUE(cache.Keep(11, *Frame(11).f, 11));
  EXPECT_EQ(ValueOf(cache, 15), -1);
  EXPECT_EQ(ValueOf(cache, 12), 12);
  // Pictures behind the frame read outweigh those ahead of it, even nearer ones.
  ASSERT_TRUE(cache.Keep(8, *Frame(8).f, 11));
  EXPECT_EQ(ValueOf(cache, 14), -1);
  EXPECT_EQ(ValueOf(cache, 8), 8);
  // A frame kept already stays as it was.
  ASSERT_TRUE(cache.Keep(8, *Frame(99).f, 11));
  EXPECT_EQ(ValueOf(cache, 8), 8);

  cache.SetBudget(bytes);
  EXPECT_EQ(cache.Size(), 1);
  // However large the budget, no more than a fixed number of pictures.
  cache.SetBudget(1000 * bytes);
  EXPECT_EQ(cache.Room(*Frame(0).f), PictureCache::kMostPictures);
  for (int n = 0; n < PictureCache::kMostPictures + 5; ++n) cache.Keep(n, *Frame(n).f, n);
  EXPECT_EQ(cache.Size(), PictureCache::kMostPictures);
  EXPECT_EQ(ValueOf(cache, 4), -1);
  EXPECT_EQ(ValueOf(cache, 5), 5);
  cache.SetBudget(bytes);
  EXPECT_EQ(cache.Size(), 1);
  cache.SetBudget(bytes / 2);
  EXPECT_EQ(cache.Size(), 0);
  EXPECT_FALSE(cache.Keep(1, *Frame(1).f, 1)) << "a picture larger than the budget";
  EXPECT_EQ(cache.Bytes(), 0u);
}

// Two videos on one budget: the second, short of room, has the first give back beyond its share
// at once, the farthest from its frame first, but never the picture its reader was given last.
TEST(PictureCacheTest, ACacheShortOfRoomHasOneAboveItsShareGiveBackSparingThePictureShown) {
  const std::size_t bytes = PictureBytes(*Frame(0).f);
  PictureBudget budget(6 * bytes);
  PictureCache first(PictureCache::kNoOwnBudget, budget);
  for (int n = 0; n < 8; ++n) ASSERT_TRUE(first.Keep(n, *Frame(n).f, n));
  EXPECT_EQ(first.Size(), 6) << "alone, the whole budget";
  ASSERT_EQ(ValueOf(first, 2), 2);  // shown last

  PictureCache second(PictureCache::kNoOwnBudget, budget);
  for (int n = 20; n < 23; ++n) ASSERT_TRUE(second.Keep(n, *Frame(n).f, n));
  EXPECT_EQ(second.Size(), 3);
  EXPECT_EQ(budget.Used(), 6 * bytes);
  EXPECT_EQ(first.Bytes() + second.Bytes(), 6 * bytes);
  for (int n = 2; n < 8; ++n) EXPECT_EQ(ValueOf(first, n), n >= 3 && n <= 5 ? -1 : n) << n;
  // No more than its share: its own farthest goes.
  ASSERT_TRUE(second.Keep(23, *Frame(23).f, 23));
  EXPECT_EQ(second.Size(), 3);
  EXPECT_EQ(ValueOf(second, 20), -1);
}

}  // namespace
