// The block search around a candidate gives every position the score the row search gives it,
// and the turned template's rows sampled side by side give the samples of a row taken alone, bit
// for bit: tracked points depend on each sum's order. The template's mask as row spans.

#include "objects/matchscore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/turned_sample.h"
#include "objects/matchalign.h"
#include "objects/matchsample.h"

namespace {

struct Mask {
  const char* name;
  int width, height;
  std::vector<std::uint8_t> pixels;
};

// A rectangle, an ellipse (a span of its own on almost every row), and rows of changing spans
// with an empty row between them.
std::vector<Mask> Masks() {
  std::vector<Mask> masks{{"rectangle", 9, 7, match::ShapeMask(9, 7, 0)},
                          {"ellipse", 13, 11, match::ShapeMask(13, 11, 1)}};
  Mask ragged{"ragged", 10, 6, std::vector<std::uint8_t>(60, 0)};
  const int spans[6][2] = {{0, 10}, {2, 9}, {0, 0}, {2, 9}, {1, 6}, {3, 10}};
  for (int y = 0; y < 6; ++y)
    for (int x = spans[y][0]; x < spans[y][1]; ++x) ragged.pixels[y * 10 + x] = 1;
  masks.push_back(ragged);
  return masks;
}

match::Patch Noise(int width, int height, int planes, std::uint32_t seed) {
  match::Patch p;
  p.width = width;
  p.height = height;
  p.planes = planes;
  for (int i = 0; i < width * height * planes; ++i) {
    seed = seed * 1664525u + 1013904223u;
    p.pixels.push_back(static_cast<float>(seed >> 8) / (1 << 24) * 255.0f - 60.0f);
  }
  return p;
}

// A row's span runs from its first pixel set to its last, gaps included; an empty row has none.
TEST(MatchScore, SpansRunFromTheFirstToTheLastPixelOfEachRow) {
  const std::vector<std::uint8_t> mask = {0, 1, 1, 0, 0,  //
                                          0, 0, 0, 0, 0,  //
                                          1, 0, 0, 1, 0,  //
                                          0, 0, 0, 0, 1,  //
                                          1, 1, 1, 1, 1};
  const match::Spans want = {{1, 3}, {0, 0}, {0, 4}, {4, 5}, {0, 5}};
  EXPECT_EQ(match::SpansOf(mask, 5, 5), want);
  EXPECT_EQ(match::CountOf(want), 2 + 0 + 4 + 1 + 5);
}

TEST(MatchScore, BlockOfPositionsScoresAsTheRowsDo) {
  for (const Mask& mask : Masks()) {
    for (int planes : {1, 3}) {
      const match::Patch tmpl = Noise(mask.width, mask.height, planes, 3);
      const match::Patch centred = Noise(mask.width, mask.height, planes, 5);
      const match::Patch image = Noise(mask.width + 12, mask.height + 11, planes, 7);
      const match::Spans spans = match::SpansOf(mask.pixels, mask.width, mask.height);
      const match::ScoredTemplate t{&tmpl, &spans, centred.pixels.data(), 1234.5,
                                    match::CountOf(spans)};
      for (int count = 1; count <= 7; ++count)
        for (int rows = 1; rows <= 6; ++rows) {
          SCOPED_TRACE(testing::Message()
                       << mask.name << ", " << planes << " planes, " << count << " x " << rows);
          std::vector<double> block(count * rows, 99.0);
          match::CrossScoresBlock(t, image, 3, 2, count, rows, block.data());
          for (int j = 0; j < rows; ++j) {
            std::vector<double> row(count);
            match::CrossScores(t, image, 3, 2 + j, count, row.data());
            for (int i = 0; i < count; ++i)
              ASSERT_EQ(block[j * count + i], row[i]) << "position " << i << ", row " << j;
          }
        }
    }
  }
}

TEST(MatchScore, TurnedRowsSampledSideBySideAsEachAlone) {
  // Turned both ways, scaled down and up, and moving only; starts on and between pixels.
  const float steps[][2] = {
      {0.9986295f, 0.0523360f}, {1.0f, -0.0871557f}, {0.55f, 0.31f},
      {1.93f, -0.41f},          {1.0f, 0.0f},        {0.7071068f, 0.7071068f}};
  for (const Mask& mask : Masks())
    for (int planes : {1, 3})
      for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << mask.name << ", " << planes << " planes, step "
                                        << step[0] << ", " << step[1]);
        const match::Patch image = Noise(4 * mask.width + 40, 4 * mask.height + 40, planes, 11);
        const match::Spans spans = match::SpansOf(mask.pixels, mask.width, mask.height);
        std::vector<float> startX(spans.size()), startY(spans.size());
        for (std::size_t y = 0; y < spans.size(); ++y) {
          // A row's start as the alignment takes it: the point turned from the row's first pixel.
          startX[y] = 20.37f + spans[y].first * step[0] - y * step[1] + (y % 2 ? 0 : 1);
          startY[y] = 20.81f + spans[y].first * step[1] + y * step[0];
        }
        const std::size_t size = static_cast<std::size_t>(mask.width) * mask.height * planes;
        std::vector<float> sampled(size, -7.0f), want(size, -7.0f);
        match::SampleTurned(image, spans, startX.data(), startY.data(), step[0], step[1],
                            mask.width, sampled.data());
        testutil::SampleRowByRow(image, spans, startX.data(), startY.data(), step[0], step[1],
                                 mask.width, want.data());
        ASSERT_EQ(std::memcmp(sampled.data(), want.data(), want.size() * sizeof(float)), 0);
      }
}

}  // namespace
