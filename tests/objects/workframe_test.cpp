// A tracking work frame against the whole-frame preparation it replaces: the shown image made
// whole (colour-corrected), split into planes and turned to grey as a whole, for grey, colour and
// corrected frames, read in rectangles before and after the bitmap moves on; readers of one
// rectangle side by side when its rows fail to be made for one of them.

#include "objects/workframe.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "failing_rows.h"
#include "sequences/dib.h"

namespace {

constexpr int kWidth = 97, kHeight = 61;

CDIB HashedBitmap(int bits, unsigned salt) {
  CDIB dib;
  dib.Create(kWidth, kHeight, bits);
  for (std::size_t i = 0; i < dib.ImageSize(); ++i)
    dib.Bits()[i] = static_cast<std::uint8_t>(((i + salt) * 2654435761u) >> 11);
  return dib;
}

// The planes as the shown image gave them whole: corrected, split and, when asked, turned grey.
std::vector<std::uint8_t> WholeFrame(const CDIB& source, const GammaSettings& gamma, bool grey) {
  CDIB shown = source;
  shown.SetGamma(gamma.red, gamma.green, gamma.blue, gamma.linear);
  const std::size_t plane = static_cast<std::size_t>(kWidth) * kHeight;
  std::vector<std::uint8_t> planes(plane * 3);
  if (shown.BitCount() == 8) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        planes[y * kWidth + x] = shown.Bits()[(kHeight - 1 - y) * shown.RowBytes() + x];
    planes.resize(plane);
    return planes;
  }
  shown.BuildCorrectionTables();
  shown.ToPlanes(planes.data());
  if (!grey) return planes;
  for (std::size_t i = 0; i < plane; ++i)
    planes[i] = static_cast<std::uint8_t>(0.3 * planes[i] + 0.59 * planes[plane + i] +
                                          0.11 * planes[2 * plane + i] + 0.4);
  planes.resize(plane);
  return planes;
}

TEST(WorkFrame, GivesThePixelsOfTheWholeFramePreparation) {
  struct Case {
    int bits;
    bool grey;
    GammaSettings gamma;
  } cases[] = {
      {24, true, {}},
      {24, false, {}},
      {24, true, {1.4, 0.8, 1.0, false}},
      {24, false, {1.2, 1.0, 0.6, true}},
      {8, true, {1.4, 1.4, 1.4, false}},  // palette indices: no correction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, grey " << c.grey << ", gamma "
                                    << c.gamma.red << " " << c.gamma.linear);
    const CDIB first = HashedBitmap(c.bits, 1), second = HashedBitmap(c.bits, 2);
    CDIB held = first;  // the sequence's bitmap
    WorkFrame work;
    ASSERT_TRUE(work.Allocate(kWidth, kHeight));
    work.Attach(held, 5, c.grey, &c.gamma);
    EXPECT_EQ(work.Number(), 5);
    EXPECT_EQ(work.Depth(), c.bits == 24 && !c.grey ? 24 : 8);
    // A rectangle reaching beyond the frame, made now; the bitmap then moves on.
    work.Need(-4, 50, 40, 30);
    work.Detach();
    held = second;
    const std::vector<std::uint8_t> expected = WholeFrame(first, c.gamma, c.grey);
    const match::Image image = work.Image();
    const std::size_t plane = static_cast<std::size_t>(kWidth) * kHeight;
    for (int k = 0; k < image.count; ++k)
      for (int y = 50; y < kHeight; ++y)
        for (int x = 0; x < 36; ++x)
          ASSERT_EQ(image.planes[k][y * kWidth + x], expected[k * plane + y * kWidth + x])
              << k << " " << x << " " << y;
    // Attached again to the next frame, every pixel is made when asked for.
    work.Attach(held, 6, c.grey, &c.gamma);
    work.Need(0, 0, kWidth, kHeight);
    const std::vector<std::uint8_t> next = WholeFrame(second, c.gamma, c.grey);
    EXPECT_TRUE(std::equal(next.begin(), next.end(), work.Image().planes[0]));
  }
}

// Grey levels are summed in integers, many pixels at a time, and agree with the doubles' sums of
// 0.3 R + 0.59 G + 0.11 B + 0.4: also for every colour whose exact sum is a whole level, where the
// doubles' sum may fall just below it, and for its neighbours in each channel.
TEST(WorkFrame, GreyLevelsAreTheDoubleSumsAlsoOnWholeLevels) {
  std::vector<std::array<std::uint8_t, 3>> colours;  // blue, green, red
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b)
        if ((30 * r + 59 * g + 11 * b + 40) % 100 == 0) {
          colours.push_back({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(r)});
          colours.push_back({static_cast<std::uint8_t>(b ^ 1), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(r)});
        }
  // Rows of 99 pixels: tiles cut the rows in runs of 32 and a rest.
  constexpr int kRow = 99;
  const int rows = static_cast<int>((colours.size() + kRow - 1) / kRow);
  CDIB dib;
  ASSERT_TRUE(dib.Create(kRow, rows, 24));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int x = static_cast<int>(i % kRow), y = static_cast<int>(i / kRow);
    std::copy(colours[i].begin(), colours[i].end(),
              dib.Bits() + static_cast<std::size_t>(rows - 1 - y) * dib.RowBytes() + 3 * x);
  }
  WorkFrame work;
  ASSERT_TRUE(work.Allocate(kRow, rows));
  work.Attach(dib, 1, true, nullptr);
  work.Need(0, 0, kRow, rows);
  int wrong = 0;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const auto& [b, g, r] = colours[i];
    wrong +=
        work.Image().planes[0][i] != static_cast<std::uint8_t>(0.3 * r + 0.59 * g + 0.11 * b + 0.4);
  }
  EXPECT_EQ(wrong, 0) << "of " << colours.size();
}

// Four matching threads read the same window while the bitmap's rows fail to be made for the
// first of them: it gets the failure, and the tiles it had claimed are made by the others instead
// of being waited for for ever.
TEST(WorkFrame, ReadersOfAWindowWhoseRowsFailForOneAllReturn) {
  constexpr int kReaders = 4;
  constexpr int kX = 10, kY = 20, kW = 40, kH = 24;
  // Held by the readers: a reader left waiting keeps what it reads alive after the test gives up.
  struct Shared {
    CDIB bitmap = HashedBitmap(24, 3);
    WorkFrame work;
    std::mutex mutex;
    std::condition_variable returned;
    int done = 0, failed = 0;
  };
  const auto shared = std::make_shared<Shared>();
  const std::vector<std::uint8_t> expected = WholeFrame(shared->bitmap, {}, true);
  ASSERT_TRUE(shared->work.Allocate(kWidth, kHeight));
  const auto rows = std::make_shared<RowsFailingOnce>();
  shared->bitmap.SetPendingRows(rows);
  shared->work.Attach(shared->bitmap, 1, true, nullptr);
  for (int r = 0; r < kReaders; ++r)
    std::thread([shared] {
      bool failed = false;
      try {
        shared->work.Need(kX, kY, kW, kH);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      std::lock_guard lock(shared->mutex);
      ++shared->done;
      shared->failed += failed;
      shared->returned.notify_all();
    }).detach();
  std::unique_lock lock(shared->mutex);
  ASSERT_TRUE(shared->returned.wait_for(lock, std::chrono::seconds(10),
                                        [&] { return shared->done == kReaders; }))
      << shared->done << " of " << kReaders << " readers returned";
  EXPECT_TRUE(rows->Failed());
  EXPECT_EQ(shared->failed, 1);
  // The window holds the frame's pixels: the tiles given up were made, not skipped.
  const std::uint8_t* grey = shared->work.Image().planes[0];
  for (int y = kY; y < kY + kH; ++y)
    for (int x = kX; x < kX + kW; ++x)
      ASSERT_EQ(grey[y * kWidth + x], expected[y * kWidth + x]) << x << " " << y;
}

}  // namespace
