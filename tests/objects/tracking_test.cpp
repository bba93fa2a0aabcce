// The tracking driver on a document with synthetic videos: runs to the end and back, single
// steps at the ends, failures, abort, unreadable frames, the enabler and the colour paths.

#include "objects/tracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <system_error>

#include "base/defaults.h"
#include "clip_video.h"
#include "common/test_document.h"
#include "failing_rows.h"
#include "objects/docaccess.h"
#include "objects/match.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects_test_util.h"
#include "platform/message_service.h"
#include "platform/strings.h"
#include "sequences/avisequence.h"
#include "sequences/video_clips.h"

namespace {

class ScriptedHost : public TrackingHost {
 public:
  bool PollAbort() override { return abortAt && abortAt(); }
  std::function<bool()> abortAt;
};

struct Tracking : ::testing::Test {
  void SetUp() override {
    defaults.tracking.autoSingleStep = false;
    g_Defaults = &defaults;
  }
  void TearDown() override { g_Defaults = nullptr; }

  // The scene of the clips here: two textures and a marker, each from its start.
  static synth::Scene Walk(double noise = 2.0) {
    synth::Scene scene;
    scene.noise = noise;
    scene.bodies = {{synth::Kind::kTexture, 12, 11},
                    {synth::Kind::kTexture, 12, 23},
                    {synth::Kind::kMarker, 3, 0}};
    scene.backgroundAmplitude = 0.05;
    return scene;
  }
  static std::vector<std::pair<double, double>> WalkStarts() {
    return {{70, 70}, {170, 150}, {250, 90}};
  }
  // Where the scene's bodies are at frame f.
  static std::vector<std::pair<double, double>> WalkAt(int f) {
    std::vector<std::pair<double, double>> at;
    for (auto [x, y] : WalkStarts()) at.push_back(synth::PathAt(f, x, y, kVx, kVy));
    return at;
  }
  // The scene as a video file made with the encoder options given; empty when it was not made.
  std::string WriteWalk(const std::string& name, int frames, const std::string& options) {
    const synth::Scene scene = Walk();
    const std::string path = dir.File(name);
    const bool made = synth::WriteVideo(
        path, scene, frames, [&](int f) { return scene.Render(f, WalkAt(f), f); }, options);
    return made ? path : std::string();
  }

  ClipVideo* AddClip(int frames, bool colour = false, double noise = 2.0) {
    auto* v = new ClipVideo(dir.File("clip.avi"), Walk(noise), frames, colour, WalkStarts());
    doc.AddFrameSequence(v);
    return v;
  }
  // Three tracked objects set on their true positions at the current frame.
  std::vector<ResObjectSequence*> SetObjects(ClipVideo* v, int algorithm) {
    std::vector<ResObjectSequence*> out;
    const auto at = v->Truth(doc.CurrentFrame());
    for (int i = 0; i < 3; ++i) {
      ResObjectSequence* s = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
      s->algorithm = algorithm;
      objdoc::SubsOf(*v).Find(s->number)->AddPoint(doc.CurrentFrame(), at[i].first, at[i].second);
      out.push_back(s);
    }
    return out;
  }
  SubObjectSequence* Sub(ClipVideo* v, const ResObjectSequence* s) {
    return objdoc::SubsOf(*v).Find(s->number);
  }
  double MeanError(ClipVideo* v, const std::vector<ResObjectSequence*>& objects, int first,
                   int last) {
    double sum = 0;
    int n = 0;
    for (int f = first; f <= last; ++f) {
      const auto at = v->Truth(f);
      for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectBase* p = PointWithValue(Sub(v, objects[i]), f);
        if (!p) return 1e9;
        sum += std::hypot(p->x - at[i].first, p->y - at[i].second);
        ++n;
      }
    }
    return sum / n;
  }

  DefaultValueStruct defaults;
  TempDir dir{"tracking"};
  TestDocument doc{FileName(dir.File("project.rsc"))};
  platform::RecordingMessageService messages;
  ScriptedHost host;
};

TEST_F(Tracking, RunsToTheEndAndBackAccurately) {
  ClipVideo* v = AddClip(60);
  const auto objects = SetObjects(v, algorithm::kCrossCorrelation);
  EXPECT_TRUE(CeTracking(doc));
  EXPECT_EQ(CmTracking(doc, track::kToEnd, host), 60);
  EXPECT_TRUE(messages.shown.empty());
  // Each frame is read and converted once: the next frame of a step starts the following one.
  EXPECT_EQ(v->reads, 60);
  EXPECT_LT(MeanError(v, objects, 2, 60), 0.1);
  // The world points follow every step.
  EXPECT_NE(PointWithValue(objects[0], 60), nullptr);

  for (auto* s : objects)
    for (int f = 1; f < 60; ++f) Sub(v, s)->RemoveObject(f);
  EXPECT_EQ(CmTracking(doc, track::kToBegin, host), 1);
  EXPECT_LT(MeanError(v, objects, 1, 59), 0.1);
  EXPECT_EQ(*v->asked.begin(), 1);
  EXPECT_EQ(*v->asked.rbegin(), 60);
}

TEST_F(Tracking, ColourVideosTrackInGreyOrInColour) {
  for (bool grey : {true, false}) {
    SCOPED_TRACE(grey ? "grey" : "colour");
    TestDocument colourDoc{FileName(dir.File(grey ? "g.rsc" : "c.rsc"))};
    synth::Scene scene;
    scene.bodies = {{synth::Kind::kTexture, 12, 5}};
    auto* v = new ClipVideo(dir.File("colour.avi"), scene, 20, true, {{120, 100}});
    colourDoc.AddFrameSequence(v);
    defaults.tracking.alwaysTrackGrayscale = grey;
    ResObjectSequence* s = colourDoc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
    s->algorithm = algorithm::kSSD;
    SubObjectSequence* sub = objdoc::SubsOf(*v).Find(s->number);
    EXPECT_EQ(sub->isColor, true);
    sub->AddPoint(1, v->Truth(1)[0].first, v->Truth(1)[0].second);
    EXPECT_EQ(CmTracking(colourDoc, track::kToEnd, host), 20);
    const auto at = v->Truth(20);
    const ObjectBase* p = PointWithValue(sub, 20);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x, at[0].first, 0.1);
    EXPECT_NEAR(p->y, at[0].second, 0.1);
  }
}

TEST_F(Tracking, SingleStepsStopAtTheFirstAndTheLastFrame) {
  ClipVideo* v = AddClip(5);
  const auto objects = SetObjects(v, algorithm::kSSD);
  EXPECT_EQ(CmTracking(doc, track::kBack, host), 1);
  doc.EvGoToFrame(5);
  Sub(v, objects[0])->AddPoint(5, 100, 100);
  EXPECT_EQ(CmTracking(doc, track::kNext, host), 5);
  for (int f : v->asked) EXPECT_TRUE(f >= 1 && f <= 5) << f;
  EXPECT_EQ(Sub(v, objects[0])->Count(), 2);  // frames 1 and 5: nothing at 0 or 6
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Tracking, AFailedStepShowsOneMessagePerObjectAndReturnsToItsStart) {
  ClipVideo* v = AddClip(10);
  const auto objects = SetObjects(v, algorithm::kSSD);
  // Two objects on the plain background: no structure to track.
  Sub(v, objects[1])->AddPoint(1, 25, 200);
  Sub(v, objects[2])->AddPoint(1, 40, 215);
  EXPECT_EQ(CmTracking(doc, track::kNext, host), 1);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].caption, "Error in object tracking");
  EXPECT_NE(messages.shown[0].text.find("Inadequate template for object 'Object 1'"),
            std::string::npos);
  EXPECT_NE(messages.shown[1].text.find("'Object 2'"), std::string::npos);
  // The good object's point of the same frame stays.
  EXPECT_NE(PointWithValue(Sub(v, objects[0]), 2), nullptr);
}

TEST_F(Tracking, AbortAndFailureInOneFrameReturnToTheFailedStepsStart) {
  ClipVideo* v = AddClip(20);
  const auto objects = SetObjects(v, algorithm::kSSD);
  // Object 2 lies on the plain background from frame 6 on: its step from 6 fails.
  Sub(v, objects[2])->RemoveObject(1);
  Sub(v, objects[2])->AddPoint(6, 30, 205);
  int polls = 0;
  host.abortAt = [&] { return doc.CurrentFrame() >= 6 && ++polls > 0; };
  EXPECT_EQ(CmTracking(doc, track::kToEnd, host), 6);
  EXPECT_EQ(messages.shown.size(), 1u);

  // Abort alone: the frame being processed is completed and becomes current.
  messages.shown.clear();
  Sub(v, objects[2])->RemoveObject(6);
  host.abortAt = [&] { return doc.CurrentFrame() >= 9; };
  EXPECT_EQ(CmTracking(doc, track::kToEnd, host), 10);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_NE(PointWithValue(Sub(v, objects[0]), 10), nullptr);
  EXPECT_EQ(PointWithValue(Sub(v, objects[0]), 11), nullptr);
}

TEST_F(Tracking, APolePassingInFrontOfAnObjectStopsTheRunWithItsNameBeforeThePointJumps) {
  synth::Scene scene;
  scene.backgroundAmplitude = 0.05;
  scene.bodies = {{synth::Kind::kTexture, 12, 11}};
  constexpr double kPoleStart = 40, kPoleSpeed = 2;
  scene.poleAt = [](int f) { return kPoleStart + kPoleSpeed * f; };
  auto* v = new ClipVideo(dir.File("pole.avi"), scene, 80, false, {{150, 100}});
  doc.AddFrameSequence(v);
  ResObjectSequence* s = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
  s->algorithm = algorithm::kSSD;
  SubObjectSequence* sub = Sub(v, s);
  sub->AddPoint(1, v->Truth(1)[0].first, v->Truth(1)[0].second);
  int contact = 1;  // the first frame in which the pole covers part of the template
  while (kPoleStart + kPoleSpeed * contact + scene.pole.width / 2 <
         v->Truth(contact)[0].first - sub->width / 2.0)
    ++contact;

  const int from = CmTracking(doc, track::kToEnd, host);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("Can`t find object '" + std::string(s->name) + "'"),
            std::string::npos)
      << messages.shown[0].text;
  // The failed step from `from` led into the pole at most two frames after the contact.
  EXPECT_GE(from + 1, contact);
  EXPECT_LE(from + 1, contact + 2);
  EXPECT_EQ(doc.CurrentFrame(), from);
  EXPECT_EQ(PointWithValue(sub, from + 1), nullptr);
  EXPECT_LT(MeanError(v, {s}, 1, from), 0.1);
  for (int f = 1; f <= from; ++f) {
    const ObjectBase* p = PointWithValue(sub, f);
    EXPECT_LT(std::hypot(p->x - v->Truth(f)[0].first, p->y - v->Truth(f)[0].second), 1.0) << f;
  }
}

// The frame cannot be read in the tracked video, or in a second video of the document: either
// way no object of any video gets a point at that frame.
TEST_F(Tracking, AFrameThatCannotBeReadStopsTheRunUnmatched) {
  ClipVideo* v = AddClip(12);
  ClipVideo* other = AddClip(12);
  const auto objects = SetObjects(v, algorithm::kSSD);
  for (ClipVideo* unreadable : {v, other}) {
    SCOPED_TRACE(unreadable == v ? "tracked video" : "second video");
    for (auto* s : objects)
      for (int f = 2; f <= 12; ++f) Sub(v, s)->RemoveObject(f);
    doc.currentFrame = 1;
    messages.shown.clear();
    v->unreadable = other->unreadable = -1;
    unreadable->unreadable = 8;
    EXPECT_EQ(CmTracking(doc, track::kToEnd, host), 7);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Frame 8 of"), std::string::npos);
    EXPECT_NE(PointWithValue(Sub(v, objects[0]), 7), nullptr);
    for (auto* s : objects) EXPECT_EQ(PointWithValue(Sub(v, s), 8), nullptr);
  }
}

// Four objects on one spot are matched side by side, reading the same windows of each frame;
// the picture of frame 6 fails once to be converted where it is first read: no memory for a
// scaler, the converter refusing the picture, no thread to be made. Every matching thread
// returns, the run stops with one message naming the step, the file and (but for no memory) what
// failed, the points before stay, none is stored at frame 6, and the next run goes on from there.
TEST_F(Tracking, AConversionFailingOnAMatchingThreadStopsTheRunWithOneMessage) {
  struct RefusingVideo : ClipVideo {
    RefusingVideo(const std::string& path, int frames, std::exception_ptr failure)
        : ClipVideo(path, Walk(), frames, true, WalkStarts()), failure(std::move(failure)) {}
    const CDIB* ReadFrame(int number, bool force) override {
      const CDIB* dib = ClipVideo::ReadFrame(number, force);
      if (dib && number == refused && !rows) {
        rows = std::make_shared<RowsFailingOnce>(failure);
        frameDib.SetPendingRows(rows);
      }
      return dib;
    }
    int refused = 6;
    std::exception_ptr failure;
    std::shared_ptr<RowsFailingOnce> rows;
  };
  constexpr int kFrames = 10;
  const std::runtime_error refused("the picture's format cannot be converted");
  const std::system_error noThread(std::make_error_code(std::errc::resource_unavailable_try_again),
                                   "thread");
  const std::string file = dir.File("clip.avi");
  const struct {
    std::exception_ptr failure;
    std::string message;
  } cases[] = {
      {std::make_exception_ptr(std::bad_alloc()),
       platform::FormatString(track::kNoMemory, 5, 6, file.c_str())},
      {std::make_exception_ptr(refused),
       platform::FormatString(track::kStepFailed, 5, 6, file.c_str(), refused.what())},
      {std::make_exception_ptr(noThread),
       platform::FormatString(track::kStepFailed, 5, 6, file.c_str(), noThread.what())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TestDocument run{FileName(dir.File("refusing.rsc"))};
    messages.shown.clear();
    auto* v = new RefusingVideo(file, kFrames, c.failure);
    run.AddFrameSequence(v);
    std::vector<ResObjectSequence*> objects;
    const auto [x, y] = v->Truth(1)[0];
    for (int i = 0; i < 4; ++i) {
      ResObjectSequence* s = run.ObjectSequences()->NewSequence(seqflag::kNewSequence);
      s->algorithm = algorithm::kSSD;
      Sub(v, s)->AddPoint(1, x, y);
      objects.push_back(s);
    }
    EXPECT_EQ(CmTracking(run, track::kToEnd, host), 5);
    ASSERT_TRUE(v->rows && v->rows->Failed());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error in object tracking");
    EXPECT_EQ(messages.shown[0].text, c.message);
    for (auto* s : objects) {
      for (int f = 1; f <= 5; ++f) EXPECT_NE(PointWithValue(Sub(v, s), f), nullptr) << f;
      EXPECT_EQ(PointWithValue(Sub(v, s), 6), nullptr);
    }

    messages.shown.clear();
    EXPECT_EQ(CmTracking(run, track::kToEnd, host), kFrames);
    EXPECT_TRUE(messages.shown.empty());
    for (auto* s : objects)
      for (int f = 1; f <= kFrames; ++f) {
        const ObjectBase* p = PointWithValue(Sub(v, s), f);
        ASSERT_NE(p, nullptr) << f;
        EXPECT_LT(std::hypot(p->x - v->Truth(f)[0].first, p->y - v->Truth(f)[0].second), 0.5) << f;
      }
  }
}

// A real video of the scene, MJPEG: undamaged it is tracked to its end; with one picture's
// bytes overwritten, or cut to half its length while it is open, the run stops before the first
// frame it cannot read, with one message naming that frame and the file, keeping the points
// before it and storing none at or after it (never a point on another frame's picture).
TEST_F(Tracking, AVideoFrameThatCannotBeDecodedStopsTheRunBeforeIt) {
  SKIP_WITHOUT_FFMPEG();
  constexpr int kFrames = 40;
  constexpr int kBlanked = 20;  // the frame whose picture is overwritten
  enum class Damage { kNone, kPicture, kCut };
  for (const Damage damage : {Damage::kNone, Damage::kPicture, Damage::kCut}) {
    SCOPED_TRACE(static_cast<int>(damage));
    TestDocument video{FileName(dir.File("walk.rsc"))};
    messages.shown.clear();
    const auto truth = WalkAt;
    const std::string path = WriteWalk("walk.avi", kFrames, "-c:v mjpeg -q:v 2");
    ASSERT_FALSE(path.empty());
    if (damage == Damage::kPicture) {
      ASSERT_TRUE(videotest::BlankAviPicture(path, kBlanked - 1));
    }
    auto* avi = new AviFrameSequence(path, nullptr);
    ASSERT_TRUE(avi->Open());
    ASSERT_EQ(avi->Frames(), kFrames);
    video.AddFrameSequence(avi);
    if (damage == Damage::kCut)
      std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    std::vector<ResObjectSequence*> objects;
    for (const auto& [x, y] : truth(1)) {
      ResObjectSequence* s = video.ObjectSequences()->NewSequence(seqflag::kNewSequence);
      s->algorithm = algorithm::kCrossCorrelation;
      objdoc::SubsOf(*avi).Find(s->number)->AddPoint(1, x, y);
      objects.push_back(s);
    }

    const int reached = CmTracking(video, track::kToEnd, host);
    EXPECT_EQ(video.CurrentFrame(), reached);
    switch (damage) {
      case Damage::kNone:
        EXPECT_EQ(reached, kFrames);
        break;
      case Damage::kPicture:
        EXPECT_EQ(reached, kBlanked - 1);
        break;
      case Damage::kCut:
        EXPECT_GT(reached, 1);
        EXPECT_LT(reached, kFrames);
        break;
    }
    if (damage == Damage::kNone) {
      EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    } else {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].caption, "Error in object tracking");
      EXPECT_EQ(messages.shown[0].text,
                platform::FormatString(track::kFrameUnreadable, reached + 1, path));
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const SubObjectSequence* sub = objdoc::SubsOf(*avi).Find(objects[i]->number);
      for (int f = 1; f <= kFrames; ++f) {
        const ObjectBase* p = PointWithValue(sub, f);
        if (f > reached) {
          EXPECT_EQ(p, nullptr) << i << " at " << f;
          continue;
        }
        ASSERT_NE(p, nullptr) << i << " at " << f;
        // On the object in its own frame, not standing where an earlier picture showed it.
        EXPECT_LT(std::hypot(p->x - truth(f)[i].first, p->y - truth(f)[i].second), 0.5)
            << i << " at " << f;
      }
    }
  }
}

// The video's reader decodes the frames a run takes next beside the matching: a run to the end
// and one back to the start store, bit for bit, the points of runs whose frames are each decoded
// when the run comes to them (H.264 with B-frames, colour and grey, every algorithm).
TEST_F(Tracking, FramesReadAheadTrackAsFramesReadInTurn) {
  SKIP_WITHOUT_FFMPEG();
  constexpr int kFrames = 30;
  // The reader as it was before reading ahead: every frame decoded when it is read.
  struct InTurn : AviFrameSequence {
    using AviFrameSequence::AviFrameSequence;
    void StartReadAhead(int, AheadPixels) override {}
  };
  const std::string path =
      WriteWalk("ahead.avi", kFrames, "-c:v libx264 -bf 2 -g 12 -pix_fmt yuv420p");
  ASSERT_FALSE(path.empty());
  const int algorithms[] = {algorithm::kSSD, algorithm::kCrossCorrelation,
                            algorithm::kTextureTracking};
  // Every point of both runs, one object after the other.
  const auto track = [&](AviFrameSequence* avi, int algorithm, bool grey) {
    TestDocument video{FileName(dir.File("ahead.rsc"))};
    EXPECT_TRUE(avi->Open());
    video.AddFrameSequence(avi);
    defaults.tracking.alwaysTrackGrayscale = grey;
    std::vector<ResObjectSequence*> objects;
    for (const auto& [x, y] : WalkAt(1)) {
      ResObjectSequence* s = video.ObjectSequences()->NewSequence(seqflag::kNewSequence);
      s->algorithm = static_cast<std::uint32_t>(algorithm);
      objdoc::SubsOf(*avi).Find(s->number)->AddPoint(1, x, y);
      objects.push_back(s);
    }
    EXPECT_EQ(CmTracking(video, track::kToEnd, host), kFrames);
    // Back from the end, from the points the first run found there.
    for (ResObjectSequence* s : objects) {
      SubObjectSequence* sub = objdoc::SubsOf(*avi).Find(s->number);
      for (int f = 1; f < kFrames; ++f) sub->RemoveObject(f);
    }
    EXPECT_EQ(CmTracking(video, track::kToBegin, host), 1);
    std::vector<std::pair<float, float>> points;
    for (ResObjectSequence* s : objects)
      for (int f = 1; f <= kFrames; ++f) {
        const ObjectBase* p = PointWithValue(objdoc::SubsOf(*avi).Find(s->number), f);
        points.emplace_back(p ? p->x : -1.0f, p ? p->y : -1.0f);
      }
    return points;
  };
  for (const int algorithm : algorithms)
    for (const bool grey : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "algorithm " << algorithm << (grey ? " grey" : ""));
      const auto inTurn = track(new InTurn(path, nullptr), algorithm, grey);
      const auto ahead = track(new AviFrameSequence(path, nullptr), algorithm, grey);
      ASSERT_EQ(ahead.size(), inTurn.size());
      EXPECT_EQ(std::count(ahead.begin(), ahead.end(), std::pair<float, float>(-1, -1)), 0);
      for (std::size_t k = 0; k < ahead.size(); ++k)
        EXPECT_EQ(ahead[k], inTurn[k]) << "object " << k / kFrames << " at " << k % kFrames + 1;
    }
  EXPECT_TRUE(messages.shown.empty());
}

// A step reads its frames from every camera at once: every camera is asked for the step's two
// frames before any of them is taken, so that the cameras decode side by side.
TEST_F(Tracking, AStepStartsEveryCamerasReadsBeforeTakingAny) {
  struct Camera : ClipVideo {
    using ClipVideo::ClipVideo;
    void StartReadAhead(int number, AheadPixels) override {
      log->push_back(name + " starts " + std::to_string(number));
    }
    const CDIB* ReadFrame(int number, bool force) override {
      log->push_back(name + " reads " + std::to_string(number));
      return ClipVideo::ReadFrame(number, force);
    }
    std::string name;
    std::vector<std::string>* log = nullptr;
  };
  std::vector<std::string> log;
  for (const char* name : {"left", "right"}) {
    auto* camera = new Camera(dir.File(std::string(name) + ".avi"), Walk(), 5, false, WalkStarts());
    camera->name = name;
    camera->log = &log;
    doc.AddFrameSequence(camera);
  }
  SetObjects(static_cast<ClipVideo*>(doc.Sequence(0)), algorithm::kSSD);
  EXPECT_EQ(CmTracking(doc, track::kNext, host), 2);
  const auto firstRead =
      std::find_if(log.begin(), log.end(), [](const std::string& call) {
        return call.find(" reads ") != std::string::npos;
      });
  std::vector<std::string> started(log.begin(), firstRead);
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string>{"left starts 1", "left starts 2", "right starts 1",
                                                "right starts 2"}))
      << "calls before the first read: " << started.size();
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Tracking, TheEnablerNeedsATrackedVisibleObjectWithAPoint) {
  ClipVideo* v = AddClip(5);
  EXPECT_FALSE(CeTracking(doc));
  ResObjectSequence* s = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
  EXPECT_FALSE(CeTracking(doc));  // no point yet
  Sub(v, s)->AddPoint(1, 70, 70);
  EXPECT_TRUE(CeTracking(doc));
  s->SetFlags(seqflag::kHidden);
  EXPECT_FALSE(CeTracking(doc));
  s->ClearFlags(seqflag::kHidden | seqflag::kTracked);
  EXPECT_FALSE(CeTracking(doc));
  // A manually tracked object is carried along unmatched.
  s->SetFlags(seqflag::kTracked);
  s->algorithm = algorithm::kManual;
  EXPECT_EQ(CmTracking(doc, track::kNext, host), 2);
  EXPECT_EQ(PointWithValue(Sub(v, s), 2), nullptr);
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
