// Tracking an H.264 video: the frames read ahead have their pixels made only where the matching
// reads them, and the points found are the very points of frames converted whole, for each
// algorithm, in grey and in colour.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/defaults.h"
#include "common/test_document.h"
#include "objects/docaccess.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects/tracking.h"
#include "platform/message_service.h"
#include "sequences/avisequence.h"
#include "track_clip.h"

namespace fs = std::filesystem;

namespace {

// Tracks three points through a synthesized 24-frame H.264 clip twice for each algorithm and
// colour mode, and requires both runs to agree exactly. One run uses the plain sequence; the other
// uses a subclass that forces whole-frame read-ahead. Track builds a document around the clip,
// seeds one object sequence per start point at frame 1, runs CmTracking to the end and gathers the
// points of frames 2 to 24. Each run points the global defaults at its own local struct and clears
// them after, so runs must not overlap.
constexpr int kFrames = 24;
constexpr double kVx = 1.3, kVy = 0.7;
const clip::Points kStarts = {{60, 60}, {200, 90}, {120, 170}};
const auto Truth = clip::Paths(kStarts, kVx, kVy);

// Reads whole frames ahead, as play does.
class WholeFramesAhead final : public AviFrameSequence {
 public:
  using AviFrameSequence::AviFrameSequence;
  // Whatever pixels the caller asks for, the base class is told to make whole frames; the test
  // expects this to leave no rows pending.
  void StartReadAhead(int number, AheadPixels) override {
    AviFrameSequence::StartReadAhead(number, AheadPixels::kWhole);
  }
};

struct Tracked {
  int reached = 0;
  std::vector<float> points;  // x, y of each object at each frame after the first
  bool pending = false;       // the last frame's rows were left to be made where read
  std::size_t messages = 0;
};

Tracked Track(const std::string& clip, bool whole, int algorithm, bool grey) {
  DefaultValueStruct defaults;
  defaults.tracking.alwaysTrackGrayscale = grey;
  // g_Defaults points at this local, so it is reset to null before the function returns and the
  // struct goes away.
  g_Defaults = &defaults;
  SetAviPropertiesRunner(nullptr);
  platform::RecordingMessageService messages;
  Tracked out;
  {
    TestDocument doc;
    AviFrameSequence* video =
        whole ? new WholeFramesAhead(clip, &doc) : new AviFrameSequence(clip, &doc);
    doc.AddFrameSequence(video);
    if (video->Open()) {
      std::vector<ResObjectSequence*> objects;
      for (std::size_t i = 0; i < kStarts.size(); ++i) {
        objects.push_back(doc.ObjectSequences()->NewSequence(seqflag::kNewSequence));
        objects.back()->algorithm = algorithm;
        objdoc::SubsOf(*video)
            .Find(objects.back()->number)
            ->AddPoint(1, static_cast<float>(Truth(1)[i].first),
                       static_cast<float>(Truth(1)[i].second));
      }
      doc.currentFrame = 1;
      TrackingHost host;
      out.reached = CmTracking(doc, track::kToEnd, host);
      // Frames 2 to 24 for three objects give 23 × 3 × 2 = 138 floats; a frame without a point
      // adds -1, -1 so both runs keep the same layout.
      for (int f = 2; f <= kFrames; ++f)
        for (const ResObjectSequence* o : objects) {
          const ObjectBase* p = PointWithValue(objdoc::SubsOf(*video).Find(o->number), f);
          out.points.push_back(p ? p->x : -1);
          out.points.push_back(p ? p->y : -1);
        }
      out.pending = video->FrameBitmap().HasPendingRows();
    }
  }
  out.messages = messages.shown.size();
  g_Defaults = nullptr;
  return out;
}

TEST(TrackingVideo, FramesMadeWhereReadGiveThePointsOfWholeFrames) {
  // The process id in the name keeps runs in separate processes from sharing one clip.
  const fs::path dir =
      fs::temp_directory_path() / ("zorvat_track_video_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path clip = dir / "moving.mp4";
  synth::Scene scene;
  scene.bodies = {{synth::Kind::kTexture, 14, 5},
                  {synth::Kind::kTexture, 14, 17},
                  {synth::Kind::kMarker, 4, 0}};
  const bool made = synth::WriteVideo(
      clip, scene, kFrames, [&](int f) { return scene.Render(f, Truth(f), f); },
      "-c:v libx264 -pix_fmt yuv420p");
  // Without a working encoder no clip exists, so the folder is removed before skipping.
  if (!made) {
    fs::remove_all(dir);
    GTEST_SKIP() << "no ffmpeg with libx264";
  }
  for (const int algorithm :
       {algorithm::kSSD, algorithm::kCrossCorrelation, algorithm::kTextureTracking})
    for (const bool grey : {true, false}) {
      SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << (grey ? " grey" : " colour"));
      const Tracked whereRead = Track(clip.string(), false, algorithm, grey);
      const Tracked whole = Track(clip.string(), true, algorithm, grey);
      EXPECT_EQ(whereRead.reached, kFrames);
      EXPECT_EQ(whereRead.messages, 0u);
      EXPECT_TRUE(whereRead.pending);
      EXPECT_FALSE(whole.pending);
      EXPECT_EQ(whereRead.reached, whole.reached);
      ASSERT_EQ(whereRead.points.size(), whole.points.size());
      // The points are compared byte for byte: they must be bitwise identical, not merely close.
      EXPECT_EQ(0, std::memcmp(whereRead.points.data(), whole.points.data(),
                               whole.points.size() * sizeof(float)));
    }
  fs::remove_all(dir);
}

}  // namespace
