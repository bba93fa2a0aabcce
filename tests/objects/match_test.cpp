// The matching step on synthetic clips with known sub-pixel motion, and its failure messages.

#include "objects/match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "track_clip.h"

namespace {

using match::Method;

using clip::Grey;

// Runs a whole clip in which every start point moves in a straight line by vx, vy pixels per
// frame; the caller's match settings reach the tracker through clip::Options, and all other
// options stay at their defaults.
clip::Result TrackClip(const synth::Scene& scene, Method method, int frames,
                       const clip::Points& starts, double vx, double vy,
                       match::Settings settings = {}) {
  clip::Options options;
  options.settings = settings;
  return clip::Track(scene, method, frames, clip::Paths(starts, vx, vy), options);
}

// One accuracy scenario: the matching method, the kind of body it tracks, how fast the scene
// brightens per frame, and the strength of the spatial brightness ramp.
struct AccuracyCase {
  const char* name;
  Method method;
  synth::Kind kind;
  double gainPerFrame;
  double spatialRamp;
};

class AccuracyTest : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(AccuracyTest, TracksThreeHundredFramesWithinAFifthOfATenthOfAPixelOnAverage) {
  const AccuracyCase& c = GetParam();
  synth::Scene scene;
  scene.noise = 2.0;
  scene.gainPerFrame = c.gainPerFrame;
  scene.spatialRamp = c.spatialRamp;
  // Markers are worn on plain clothing: their template is mostly plain background.
  if (c.kind == synth::Kind::kMarker) scene.backgroundAmplitude = 0.02;
  // Marker bodies get radius 3 and textured bodies radius 12, so each method is tried on a small
  // spot and on a larger patch.
  const double radius = c.kind == synth::Kind::kMarker ? 3.0 : 12.0;
  scene.bodies = {{c.kind, radius, 11}, {c.kind, radius, 23}, {c.kind, radius, 37}};
  // At 0.137 and 0.071 px per frame, 300 frames move each body by 41.1 and 21.3 px, so nearly
  // every frame ends between pixels.
  const clip::Result r =
      TrackClip(scene, c.method, 300, {{60, 60}, {160, 150}, {250, 80}}, 0.137, 0.071);
  std::printf("[ measured ] %s: mean %.4f px, max %.4f px\n", c.name, r.meanError, r.maxError);
  // The failure output shows the message, so a lost track names its cause.
  EXPECT_EQ(r.lostAt, 0) << "message " << r.message;
  EXPECT_LE(r.meanError, 0.05);
  EXPECT_LT(r.maxError, 0.5);
}

// The final lambda makes each case's name the parameter name shown in test output, such as
// AccuracyTest/SsdMarker.
INSTANTIATE_TEST_SUITE_P(
    Clips, AccuracyTest,
    ::testing::Values(
        AccuracyCase{"SsdTexture", Method::kSSD, synth::Kind::kTexture, 0, 0},
        AccuracyCase{"SsdMarker", Method::kSSD, synth::Kind::kMarker, 0, 0},
        AccuracyCase{"CrossTextureBrightening", Method::kCross, synth::Kind::kTexture, 0.0015, 0},
        AccuracyCase{"CrossMarkerBrightening", Method::kCross, synth::Kind::kMarker, 0.0015, 0},
        AccuracyCase{"TextureUnderRampAndBrightening", Method::kTexture, synth::Kind::kTexture,
                     0.0015, 0.15},
        AccuracyCase{"TextureMarker", Method::kTexture, synth::Kind::kMarker, 0.0015, 0.15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchTest, GreyLevelsFailUnderABrightnessChangeThatTextureTrackingFollows) {
  synth::Scene scene;
  // After 120 frames of 1 % growth, the final frame is about 3.3 times as bright as the first.
  scene.gainPerFrame = 0.01;  // 1 % brighter every frame
  scene.bodies = {{synth::Kind::kTexture, 12, 5}};
  match::Settings fixedTemplate;
  // Without adaptation, each frame is compared against the template cut from the first frame, so
  // grey-level matching has to fail as the scene brightens.
  fixedTemplate.adaptTemplate = false;
  const clip::Result ssd =
      TrackClip(scene, Method::kSSD, 120, {{120, 100}}, 0.2, 0.1, fixedTemplate);
  EXPECT_EQ(ssd.message, match::kObjectLost);
  const clip::Result texture =
      TrackClip(scene, Method::kTexture, 120, {{120, 100}}, 0.2, 0.1, fixedTemplate);
  EXPECT_EQ(texture.lostAt, 0);
  EXPECT_LT(texture.meanError, 0.1);
}

TEST(MatchTest, PyramidSearchFindsTheExhaustiveBest) {
  synth::Scene scene;
  scene.bodies = {{synth::Kind::kTexture, 12, 3}, {synth::Kind::kMarker, 3, 0}};
  const auto img = scene.Render(1, {{100, 90}, {200, 150}}, 4);
  const match::Image image = Grey(img, scene.width, scene.height);
  for (Method m : {Method::kSSD, Method::kCross}) {
    for (auto [tx, ty] : {std::pair{88, 81}, std::pair{188, 143}}) {
      const match::Patch t = match::Extract(image, tx, ty, 25, 19, m);
      // The area begins 40 px left of and 30 px above the template, and it measures 105 x 79. That
      // leaves 105 - 25 = 80 and 79 - 19 = 60 offsets, so the search covers every placement, and
      // the exact match sits at 40, 30.
      const match::Patch area = match::Extract(image, tx - 40, ty - 30, 105, 79, m);
      const match::Best best = match::SearchBest(area, t, nullptr, m, 0, 0, 80, 60);
      EXPECT_EQ(best.x, 40);
      EXPECT_EQ(best.y, 30);
    }
  }
}

// Texture tracking's 1 2 1 smoothing along the rows, then down the columns, written out pixel by
// pixel in T, the borders repeating the nearest pixel.
template <typename T>
std::vector<T> SmoothingWrittenOut(const std::vector<T>& p, int w, int h) {
  // Clamping the coordinates repeats the nearest border pixel.
  auto at = [&](const std::vector<T>& v, int x, int y) {
    return v[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)];
  };
  // The weights are of type T, so the float version rounds as float arithmetic does.
  const T quarter = 0.25, half = 0.5;
  std::vector<T> across(p.size()), smooth(p.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      across[y * w + x] = quarter * (at(p, x - 1, y) + at(p, x + 1, y)) + half * at(p, x, y);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      smooth[y * w + x] =
          quarter * (at(across, x, y - 1) + at(across, x, y + 1)) + half * at(across, x, y);
  return smooth;
}

// Texture tracking's band-pass written out pixel by pixel, the box mean taken over its part
// inside the patch.
std::vector<double> BandPassWrittenOut(const std::vector<double>& p, int w, int h) {
  const std::vector<double> smooth = SmoothingWrittenOut(p, w, h);
  std::vector<double> out(p.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      int n = 0;
      // The 9 x 9 box is cut to the patch, and n counts only the pixels inside. At corner 0, 0
      // that is 5 x 5 = 25 pixels.
      for (int v = std::max(0, y - 4); v <= std::min(h - 1, y + 4); ++v)
        for (int u = std::max(0, x - 4); u <= std::min(w - 1, x + 4); ++u, ++n)
          sum += smooth[v * w + u];
      out[y * w + x] = smooth[y * w + x] - sum / n;
    }
  return out;
}

// The filtered rectangle of texture tracking is the filter of the frame's pixels around it cut
// out, for rectangles of any size, at the frame's borders too, in grey and in colour; and a
// rectangle gives the same pixels whatever size was filtered before it on the same thread.
TEST(MatchTest, TextureFilterOfAnyRectangleIsTheFilterOfTheFrameAroundIt) {
  constexpr int kW = 37, kH = 29;
  // The buffer holds three planes one after another; the grey run reads only the first plane.
  std::vector<std::uint8_t> pixels(3 * kW * kH);
  std::uint32_t seed = 7;
  for (std::uint8_t& v : pixels)
    v = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  struct Rect {
    int x0, y0, w, h;
  };
  const Rect rects[] = {{0, 0, 1, 1},   {36, 28, 1, 1}, {3, 4, 2, 3},   {10, 10, 9, 9},
                        {0, 0, 37, 29}, {5, 0, 10, 4},  {30, 20, 7, 9}, {1, 1, 35, 27},
                        {12, 7, 11, 1}, {20, 3, 1, 20}};
  for (int planes : {1, 3}) {
    match::Image image;
    image.count = planes;
    image.width = kW;
    image.height = kH;
    for (int k = 0; k < planes; ++k) image.planes[k] = pixels.data() + k * kW * kH;
    std::vector<match::Patch> first;
    for (const Rect& r : rects) {
      SCOPED_TRACE(testing::Message() << planes << " planes, " << r.w << " x " << r.h << " at "
                                      << r.x0 << ", " << r.y0);
      const match::Patch p = match::Extract(image, r.x0, r.y0, r.w, r.h, Method::kTexture);
      ASSERT_EQ(p.width, r.w);
      ASSERT_EQ(p.height, r.h);
      ASSERT_EQ(p.planes, planes);
      // The filter reaches 4 px for the box and 1 px for the smoothing, so 5 px around the
      // rectangle, cut to the frame, are all it sees. For 0, 0, 1, 1 this gives a 6 x 6 area
      // starting at 0, 0.
      const int ax = std::max(0, r.x0 - 5), ay = std::max(0, r.y0 - 5);
      const int aw = std::min(kW, r.x0 + r.w + 5) - ax, ah = std::min(kH, r.y0 + r.h + 5) - ay;
      for (int k = 0; k < planes; ++k) {
        std::vector<double> around(aw * ah);
        for (int y = 0; y < ah; ++y)
          for (int x = 0; x < aw; ++x) around[y * aw + x] = image.planes[k][(ay + y) * kW + ax + x];
        const std::vector<double> want = BandPassWrittenOut(around, aw, ah);
        for (int y = 0; y < r.h; ++y)
          for (int x = 0; x < r.w; ++x)
            ASSERT_NEAR(p.Plane(k)[y * r.w + x], want[(r.y0 - ay + y) * aw + r.x0 - ax + x], 1e-3)
                << "plane " << k << " at " << x << ", " << y;
      }
      first.push_back(p);
    }
    // Again, largest and smallest alternating, into one patch reused.
    match::Patch reused;
    // The i-- > 0 test keeps the unsigned index from wrapping, so the loop runs from the last
    // rectangle down to index 0.
    for (std::size_t i = std::size(rects); i-- > 0;) {
      const Rect& r = rects[i];
      // This overload writes into the same patch every time. Equality with the first pass shows
      // that no earlier size or earlier pixels carry over.
      match::Extract(image, r.x0, r.y0, r.w, r.h, Method::kTexture, reused);
      EXPECT_EQ(reused.width, r.w);
      EXPECT_EQ(reused.height, r.h);
      EXPECT_TRUE(std::equal(first[i].pixels.begin(), first[i].pixels.end(), reused.pixels.begin(),
                             reused.pixels.end()))
          << "rectangle " << i << " with " << planes << " planes";
    }
  }
}

// Texture tracking's band-pass as its tracked points were first computed: in floats, each box
// sum taken pixel by pixel, a whole box's sum times the float inverse of its size and a part's
// divided by its size, the column means in doubles.
std::vector<float> BandPassInFloats(const std::vector<float>& p, int w, int h) {
  const std::vector<float> smooth = SmoothingWrittenOut(p, w, h);
  std::vector<float> mean(p.size()), out(p.size());
  const float inverse = 1.0f / 9;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // a and b are the box's columns after cutting to the patch.
      const int a = std::max(0, x - 4), b = std::min(w - 1, x + 4);
      float sum = 0;
      for (int u = a; u <= b; ++u) sum += smooth[y * w + u];
      // Only a full 9-wide box, where b - a == 8, is multiplied by the float inverse; a clipped
      // box divides. At x = 2 the columns are 0 to 6, so the sum is divided by 7.
      mean[y * w + x] = b - a == 8 ? sum * inverse : sum / (b - a + 1);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = std::max(0, y - 4), b = std::min(h - 1, y + 4);
      double sum = 0;
      for (int v = a; v <= b; ++v) sum += mean[v * w + x];
      // The column sum is taken in double, scaled by the double inverse of its length, and only
      // then rounded to float.
      out[y * w + x] = smooth[y * w + x] - static_cast<float>(sum * (1.0 / (b - a + 1)));
    }
  return out;
}

// The band-pass gives exactly those floats, bit for bit (the points tracked stay as they were),
// for rectangles of any size at the frame's borders and inside, on noise and on the extremes of
// the grey levels.
TEST(MatchTest, TextureFilterGivesTheFloatsItsPointsWereTrackedWith) {
  constexpr int kW = 97, kH = 71;
  std::uint32_t seed = 11;
  auto noise = [&](int, int) {
    return static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  };
  // The frames are noise, a 0/255 checkerboard, constant 255, and a single pixel of value 1 at 40,
  // 30, covering the extremes of the grey levels.
  const std::function<std::uint8_t(int, int)> frames[] = {
      noise,
      [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 2 ? 255 : 0); },
      [](int, int) { return std::uint8_t{255}; },
      [](int x, int y) { return static_cast<std::uint8_t>(x == 40 && y == 30 ? 1 : 0); },
  };
  struct Rect {
    int x0, y0, w, h;
  };
  const Rect rects[] = {{0, 0, 1, 1},   {96, 70, 1, 1}, {3, 4, 2, 3},     {10, 10, 9, 9},
                        {0, 0, 97, 71}, {5, 0, 60, 4},  {30, 20, 67, 51}, {35, 25, 11, 11},
                        {12, 7, 8, 1},  {90, 3, 7, 20}};
  for (std::size_t f = 0; f < std::size(frames); ++f) {
    std::vector<std::uint8_t> pixels(kW * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels[y * kW + x] = frames[f](x, y);
    match::Image image;
    image.width = kW;
    image.height = kH;
    image.planes[0] = pixels.data();
    for (const Rect& r : rects) {
      SCOPED_TRACE(testing::Message() << "frame " << f << ", " << r.w << " x " << r.h << " at "
                                      << r.x0 << ", " << r.y0);
      const match::Patch p = match::Extract(image, r.x0, r.y0, r.w, r.h, Method::kTexture);
      const int ax = std::max(0, r.x0 - 5), ay = std::max(0, r.y0 - 5);
      const int aw = std::min(kW, r.x0 + r.w + 5) - ax, ah = std::min(kH, r.y0 + r.h + 5) - ay;
      std::vector<float> around(aw * ah);
      for (int y = 0; y < ah; ++y)
        for (int x = 0; x < aw; ++x) around[y * aw + x] = pixels[(ay + y) * kW + ax + x];
      const std::vector<float> want = BandPassInFloats(around, aw, ah);
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
          const float got = p.Plane(0)[y * r.w + x];
          const float expected = want[(r.y0 - ay + y) * aw + r.x0 - ax + x];
          // memcmp requires equal bits, which a float comparison does not: it would treat 0 and -0
          // as equal and NaN as unequal to itself.
          ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
              << got << " for " << expected << " at " << x << ", " << y;
        }
    }
  }
}

TEST(MatchTest, FailuresNameTheirCause) {
  synth::Scene scene;
  scene.bodies = {{synth::Kind::kMarker, 3, 0}};
  const auto img = scene.Render(1, {{100, 100}}, 4);
  std::vector<std::uint8_t> flat(img.size(), 128);
  match::Request r;
  // With this geometry the template is 25 x 19, and the search limits are 51 across and 37 down.
  r.geometry = {25, 19, 0, 0, 0};
  r.horizontalLimit = 51;
  r.verticalLimit = 37;
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* frame;
    float x, y;
    int message;
  } cases[] = {
      {"uniform template", &flat, 100, 100, match::kNoStructure},
      {"template beyond the frame", &img, 5, 100, match::kTemplateOutside},
      {"point outside the frame", &img, 330, 100, match::kLeavesFrame},
  };
  for (const Case& c : cases) {
    // The same frame serves as this frame and next frame, so only the case's own defect can make
    // the step fail.
    r.thisFrame = r.nextFrame = Grey(*c.frame, scene.width, scene.height);
    r.x = c.x;
    r.y = c.y;
    // Each case gets a fresh state, so no earlier case leaves a template behind.
    match::TrackState state;
    EXPECT_EQ(match::MatchStep(r, state).message, c.message) << c.what;
  }
  // An object moving out over the right edge.
  synth::Scene edge;
  edge.bodies = {{synth::Kind::kTexture, 12, 9}};
  // Starting at x 270 and moving 1.5 px per frame, the body's path ends at x 570 after 200 frames,
  // so it must cross the right edge.
  const clip::Result out = TrackClip(edge, Method::kCross, 200, {{270, 120}}, 1.5, 0);
  EXPECT_EQ(out.message, match::kLeavesFrame);
}

TEST(MatchTest, WithoutBreakOnBadMatchTheBadPointIsStoredAndTheTemplateKept) {
  synth::Scene scene;
  scene.bodies = {{synth::Kind::kTexture, 12, 5}};
  const auto a = scene.Render(1, {{120, 100}}, 1);
  // The object is gone: the next frame is noise.
  std::vector<std::uint8_t> b(a.size());
  std::mt19937 rng(7);
  // Keeping only the low byte of each draw gives uniform grey noise with no trace of the object.
  for (auto& v : b) v = static_cast<std::uint8_t>(rng() & 0xFF);
  match::Request r;
  r.thisFrame = Grey(a, scene.width, scene.height);
  r.nextFrame = Grey(b, scene.width, scene.height);
  r.x = 120;
  r.y = 100;
  r.geometry = {25, 19, 0, 0, 0};
  r.horizontalLimit = 51;
  r.verticalLimit = 37;
  r.method = Method::kCross;
  match::TrackState state;
  // By default a match this poor ends tracking with kObjectLost.
  EXPECT_EQ(match::MatchStep(r, state).message, match::kObjectLost);
  // Once breaking is off, the same step has to succeed: it stores the point and marks it as a bad
  // match.
  r.settings.breakOnBadMatch = false;
  // The state is reset, so the second step starts exactly as the first one did.
  state = {};
  const match::Outcome o = match::MatchStep(r, state);
  EXPECT_EQ(o.message, 0);
  EXPECT_TRUE(o.stored && o.badMatch);
  // The bad match must not feed into the template.
  EXPECT_FALSE(state.adapted);
}

}  // namespace
