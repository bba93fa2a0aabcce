// Tracked points of whole runs, bit for bit, against the points the driver stored for the same
// runs before its frame handling was reworked (tests/objects/data/tracking_points.txt). Every
// algorithm runs on a grey video, on a colour video tracked in grey and in colour, and through a
// gamma-corrected and a filtered shown image. The clip is drawn with integer arithmetic only, so
// its pixels are the same on every machine.
//
// Setting ZORVAT_WRITE_TRACKING_POINTS to a file name writes the points there instead of
// comparing (after a deliberate change of the matching step).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/defaults.h"
#include "common/test_document.h"
#include "objects/docaccess.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects/tracking.h"
#include "platform/message_service.h"
#include "sequences/frame.h"
#include "sequences/framesequence.h"
#include "sequences/sequences_ids.h"

namespace {

constexpr int kWidth = 200, kHeight = 150, kFrames = 24;
// Sub-pixel positions in 1/256 pixel.
constexpr int kFix = 256;

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ salt * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return h;
}

// A texture of blobs: hashed grey levels on a 4-pixel grid, bilinearly interpolated in fixed
// point, at position (x, y) in 1/256 pixel.
int TextureAt(std::int64_t x, std::int64_t y, std::uint32_t salt) {
  constexpr int kCell = 4 * kFix;
  const std::int64_t cx = x / kCell, cy = y / kCell;
  const std::int64_t fx = x % kCell, fy = y % kCell;
  auto v = [&](std::int64_t i, std::int64_t j) {
    return static_cast<std::int64_t>(
        Hash(static_cast<std::uint32_t>(cx + i), static_cast<std::uint32_t>(cy + j), salt) & 0xff);
  };
  const std::int64_t top = v(0, 0) * (kCell - fx) + v(1, 0) * fx;
  const std::int64_t bottom = v(0, 1) * (kCell - fx) + v(1, 1) * fx;
  return static_cast<int>((top * (kCell - fy) + bottom * fy) / (std::int64_t{kCell} * kCell));
}

// Where object i's content has moved by frame f, in 1/256 pixel (each its own speed).
std::pair<int, int> Motion(int i, int f) {
  return {(f - 1) * (70 + 37 * i), (f - 1) * (45 - 29 * i)};
}

// Four textured squares of 28 pixels over a weak background, each moving on its own at
// sub-pixel speed; a little hashed noise per frame. Red carries the scene; green and blue are
// other textures, so colour and grey tracking differ.
class IntegerClip : public FrameSequence {
 public:
  static constexpr int kObjects = 4;
  static constexpr int kSide = 28;

  IntegerClip(bool colour) : FrameSequence(nullptr) {
    fileName = FileName("/tmp/integer_clip.avi");
    fsData.width = kWidth;
    fsData.height = kHeight;
    fsData.frames = kFrames;
    fsData.colour = colour ? 1 : 0;
    SetImageSize(fsData.units, fsData.aspect, kWidth, kHeight);
    frameDib.Create(kWidth, kHeight, colour ? 24 : 8);
  }
  static std::pair<int, int> Start(int i) { return {40 + 40 * i, 50 + 15 * (i % 3)}; }

  bool Open() override { return true; }
  void Close() override {}
  const CDIB* ReadFrame(int number, bool) override {
    if (number < 1 || number > Frames()) number = 1;
    if (number == held_) return &frameDib;
    const std::size_t plane = static_cast<std::size_t>(kWidth) * kHeight;
    std::vector<std::uint8_t> planes(plane * (IsColour() ? 3 : 1));
    for (int k = 0; k < (IsColour() ? 3 : 1); ++k)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          planes[k * plane + static_cast<std::size_t>(y) * kWidth + x] = Pixel(k, x, y, number);
    FrameDataToDib(fsData, planes.data(), frameDib);
    held_ = number;
    return &frameDib;
  }
  bool IsCurrentFrame(int number) const override { return number == held_; }
  FileName& GetFileName() override { return fileName; }
  bool CanClose() override { return true; }
  void PreparePalette() override {}

 private:
  static std::uint8_t Pixel(int plane, int x, int y, int f) {
    const auto salt = static_cast<std::uint32_t>(plane * 17);
    int v = 90 + (TextureAt(std::int64_t{x} * kFix, std::int64_t{y} * kFix, salt + 1) - 128) / 8;
    for (int i = 0; i < kObjects; ++i) {
      const auto [mx, my] = Motion(i, f);
      const auto [sx, sy] = Start(i);
      // Pixel centre relative to the square's moved top left, in 1/256 pixel.
      const std::int64_t u = std::int64_t{x - sx + kSide / 2} * kFix - mx;
      const std::int64_t w = std::int64_t{y - sy + kSide / 2} * kFix - my;
      if (u >= 0 && w >= 0 && u < kSide * kFix && w < kSide * kFix)
        v = TextureAt(u + 64 * kFix * i, w, salt + 2);
    }
    v += static_cast<int>(Hash(x, y, f * 3 + plane) % 5) - 2;
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
  int held_ = 0;
};

// Hands the run the shown image a view would have: its gamma and filter.
// With readOnPoll, each poll for the abort button has the video read its first frame, as a view
// repainting while the run lets messages through may.
class ShownHost : public TrackingHost {
 public:
  Frame* DisplayFrame(FrameSequence&) override { return frame; }
  bool PollAbort() override {
    if (readOnPoll) readOnPoll->ReadFrame(1, false);
    return false;
  }
  Frame* frame = nullptr;
  FrameSequence* readOnPoll = nullptr;
};

struct Case {
  const char* name;
  int algorithm;
  bool colourVideo;
  bool trackGrey;
  int command;
  double gamma;  // 1: none
  int filter;
};

const Case kCases[] = {
    {"ssd_grey", algorithm::kSSD, false, true, track::kToEnd, 1, seqid::kFilterOriginal},
    {"cross_grey", algorithm::kCrossCorrelation, false, true, track::kToEnd, 1,
     seqid::kFilterOriginal},
    {"texture_grey", algorithm::kTextureTracking, false, true, track::kToEnd, 1,
     seqid::kFilterOriginal},
    {"ssd_colour_as_grey", algorithm::kSSD, true, true, track::kToEnd, 1, seqid::kFilterOriginal},
    {"cross_colour_as_grey", algorithm::kCrossCorrelation, true, true, track::kToEnd, 1,
     seqid::kFilterOriginal},
    {"texture_colour_as_grey", algorithm::kTextureTracking, true, true, track::kToEnd, 1,
     seqid::kFilterOriginal},
    {"ssd_colour", algorithm::kSSD, true, false, track::kToEnd, 1, seqid::kFilterOriginal},
    {"cross_colour", algorithm::kCrossCorrelation, true, false, track::kToEnd, 1,
     seqid::kFilterOriginal},
    {"texture_colour", algorithm::kTextureTracking, true, false, track::kToEnd, 1,
     seqid::kFilterOriginal},
    {"cross_colour_as_grey_backward", algorithm::kCrossCorrelation, true, true, track::kToBegin, 1,
     seqid::kFilterOriginal},
    {"ssd_colour_as_grey_gamma", algorithm::kSSD, true, true, track::kToEnd, 1.4,
     seqid::kFilterOriginal},
    {"cross_colour_gamma", algorithm::kCrossCorrelation, true, false, track::kToEnd, 0.7,
     seqid::kFilterOriginal},
    {"ssd_grey_lowpass", algorithm::kSSD, false, true, track::kToEnd, 1, seqid::kFilterLowPass},
    {"cross_colour_as_grey_lowpass", algorithm::kCrossCorrelation, true, true, track::kToEnd, 1,
     seqid::kFilterLowPass},
};

// The compiler, whose vectorised sums give the matching its last bits: points are stored for one.
std::string Compiler() {
#if defined(__clang__)
  return std::string("clang ") + __clang_version__;
#else
  return std::string("gcc ") + __VERSION__;
#endif
}

// One case's document: the clip, the shown image with the case's gamma and filter, and the
// objects set on their true points.
struct CaseRun {
  explicit CaseRun(const Case& c) : c(c) {
    defaults.tracking.autoSingleStep = false;
    defaults.tracking.alwaysTrackGrayscale = c.trackGrey;
    g_Defaults = &defaults;
    video = new IntegerClip(c.colourVideo);
    doc.AddFrameSequence(video);
    shown = std::make_unique<Frame>(video);
    video->ReadFrame(1, false);
    shown->SetupImage();
    shown->Image().filterId = c.filter;
    shown->Image().SetGamma(c.gamma, c.gamma, c.gamma, false);
    host.frame = shown.get();
    from = c.command == track::kToEnd ? 1 : kFrames;
    doc.currentFrame = from;
    for (int i = 0; i < IntegerClip::kObjects; ++i) {
      ResObjectSequence* s = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
      s->algorithm = c.algorithm;
      s->horizontalLimit = 31;
      s->verticalLimit = 31;
      SubObjectSequence* sub = objdoc::SubsOf(*video).Find(s->number);
      sub->width = sub->height = 15;
      const auto [sx, sy] = IntegerClip::Start(i);
      // The last object is set by hand only a few frames into the run: it starts there anew.
      const int at = i + 1 == IntegerClip::kObjects ? from + (from == 1 ? 6 : -6) : from;
      const auto [ax, ay] = Motion(i, at);
      sub->AddPoint(at, sx + float(ax) / kFix, sy + float(ay) / kFix);
      subs.push_back(sub);
    }
  }
  ~CaseRun() {
    shown.reset();
    g_Defaults = nullptr;
  }

  void Track() {
    EXPECT_EQ(CmTracking(doc, c.command, host), c.command == track::kToEnd ? kFrames : 1) << c.name;
    EXPECT_TRUE(messages.shown.empty()) << c.name;
  }

  // The same run forward as the driver made it before: every frame prepared whole as the view
  // shows it, split into planes, turned grey as a whole, and each object handed to the matching
  // step with the whole planes.
  void TrackWholeFrames() {
    const std::size_t plane = static_cast<std::size_t>(kWidth) * kHeight;
    auto planesOf = [&](int f) {
      std::vector<std::uint8_t> planes(plane * 3);
      shown->PrepareImage(video->ReadFrame(f, false));
      shown->CopyToPlanes(planes.data());
      if (Colour() && c.trackGrey)
        for (std::size_t i = 0; i < plane; ++i)
          planes[i] = static_cast<std::uint8_t>(0.3 * planes[i] + 0.59 * planes[plane + i] +
                                                0.11 * planes[2 * plane + i] + 0.4);
      return planes;
    };
    auto match = Colour() && !c.trackGrey ? MatchObjectColour : MatchObjectGrey;
    std::vector<std::uint8_t> thisFrame = planesOf(from);
    for (int n = from; n < kFrames; ++n) {
      const std::vector<std::uint8_t> nextFrame = planesOf(n + 1);
      for (SubObjectSequence* sub : subs) {
        if (!PointWithValue(sub, n)) continue;
        const int restart = n == from || !PointWithValue(sub, n - 1) ? 1 : 0;
        EXPECT_EQ(match(*sub, c.algorithm, n, thisFrame.data(), n + 1, nextFrame.data(), restart,
                        kWidth, kHeight),
                  0);
      }
      thisFrame = nextFrame;
    }
  }
  bool Colour() const { return c.colourVideo; }

  // The points of every object, as the bits of their coordinates: "case object frame x y".
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < IntegerClip::kObjects; ++i)
      for (int f = 1; f <= kFrames; ++f)
        if (const ObjectBase* p = PointWithValue(subs[i], f)) {
          std::uint32_t bx, by;
          std::memcpy(&bx, &p->x, 4);
          std::memcpy(&by, &p->y, 4);
          char line[128];
          std::snprintf(line, sizeof line, "%s %d %d %08x %08x", c.name, i, f, bx, by);
          lines.push_back(line);
        }
    return lines;
  }

  const Case& c;
  DefaultValueStruct defaults;
  platform::RecordingMessageService messages;
  TestDocument doc;
  IntegerClip* video = nullptr;
  std::unique_ptr<Frame> shown;
  ShownHost host;
  int from = 1;
  std::vector<SubObjectSequence*> subs;
};

std::vector<std::string> TrackCase(const Case& c, bool readOnPoll = false) {
  CaseRun run(c);
  if (readOnPoll) run.host.readOnPoll = run.video;
  run.Track();
  return run.Lines();
}

TEST(TrackingReference, EveryRunStoresThePointsItStoredBefore) {
  std::vector<std::string> all;
  for (const Case& c : kCases) {
    const std::vector<std::string> lines = TrackCase(c);
    // Every object has its points from where it was set to the end of the run.
    EXPECT_GE(lines.size(),
              std::size_t{IntegerClip::kObjects * kFrames - IntegerClip::kObjects * 6})
        << c.name;
    all.insert(all.end(), lines.begin(), lines.end());
  }
  if (const char* out = std::getenv("ZORVAT_WRITE_TRACKING_POINTS")) {
    std::ofstream file(out);
    file << "# " << Compiler() << '\n';
    for (const std::string& l : all) file << l << '\n';
    GTEST_SKIP() << "points written to " << out;
  }
  std::ifstream file(ZORVAT_TRACKING_POINTS);
  ASSERT_TRUE(file) << ZORVAT_TRACKING_POINTS;
  std::string made;
  std::getline(file, made);
  // Another compiler sums in another order: the runs are compared with the whole-frame runs
  // below instead.
  if (made != "# " + Compiler()) GTEST_SKIP() << "points stored by " << made.substr(2);
  std::vector<std::string> stored;
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) stored.push_back(line);
  ASSERT_EQ(all.size(), stored.size());
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], stored[i]) << "line " << i + 1;
}

// Every forward run gives the points of the same run with whole frames prepared as before, on
// any compiler.
TEST(TrackingReference, EveryRunStoresThePointsOfWholeFrames) {
  for (const Case& c : kCases) {
    if (c.command != track::kToEnd) continue;
    CaseRun whole(c);
    whole.TrackWholeFrames();
    EXPECT_EQ(TrackCase(c), whole.Lines()) << c.name;
  }
}

// Frames read between the reading of a step's frames and its matching (a view painting while
// the run polls) change no point.
TEST(TrackingReference, FramesReadWhileTheRunPollsChangeNoPoint) {
  for (const Case& c : kCases) {
    if (c.command != track::kToEnd || c.algorithm != algorithm::kCrossCorrelation) continue;
    EXPECT_EQ(TrackCase(c, true), TrackCase(c)) << c.name;
  }
}

}  // namespace
