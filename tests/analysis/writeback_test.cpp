// Interpolate, Smooth and Approximate on a document of two calibrated cameras: the image points of
// every world point the command did not change stay as they were, bit for bit; a changed world
// point is placed anew in both cameras, a created one only where a camera has no point of its own.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/ui/anlwin.h"
#include "analysis_test_util.h"
#include "calibration/camera.h"
#include "objects/docaccess.h"
#include "objects/osfile.h"
#include "objects/subobjseq.h"
#include "platform/files.h"
#include "platform/message_service.h"

namespace {

constexpr int kFrames = 150;
// Marker B is not seen by camera 1 here.
constexpr int kGapFrom = 70, kGapTo = 76;
constexpr int kCameras = 2;

// Bits of a point's coordinates: equal only when nothing moved.
using PointBits = std::array<std::uint32_t, 3>;
PointBits Bits(const ObjectBase& p) {
  return {std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
          std::bit_cast<std::uint32_t>(p.z)};
}

// Every point of a sequence (image or world) by frame.
template <class Sequence>
std::map<int, PointBits> PointsOf(const Sequence& s) {
  std::map<int, PointBits> points;
  for (int f = 1; f <= kFrames; ++f)
    if (const ObjectBase* p = s.ItemAt(f)) points[f] = Bits(*p);
  return points;
}

// Three markers filmed by two calibrated cameras, tracked with a little noise (the fixed marker C
// without): A and B walk, C stands; camera 1 loses B at frames 70 to 76. The world points are
// reconstructed from the image points, as tracking leaves them.
struct TwoCameraWalk {
  explicit TwoCameraWalk(const std::string& name) : dir(name) {
    for (int c = 0; c < kCameras; ++c) {
      cameras[c] = new TestVideo(dir.File(c == 0 ? "walk.avi" : "side.avi"), 640, 480, kFrames);
      doc.AddFrameSequence(cameras[c]);
    }
    Calibrate(*cameras[0], 0, 0, 0, 0, 0, 1000);
    Calibrate(*cameras[1], 0, 0.6, 0.1, 20, 0, 1100);
    const auto walkA = [](int f) {
      return std::array<double, 3>{-150.0 + 2.0 * f, 30.0 * std::sin(0.1 * f), 100.0 + 0.5 * f};
    };
    const auto walkB = [](int f) {
      return std::array<double, 3>{100.0 - 1.5 * f, -40.0 + 30.0 * std::cos(0.07 * f), 50.0};
    };
    const auto standC = [](int) { return std::array<double, 3>{20.0, 60.0, 0.0}; };
    a = Film(walkA, 0.25, false);
    b = Film(walkB, 0.25, true);
    c = Film(standC, 0.0, false);
    doc.RecalcObjectSequences(0);
  }

  template <class Path>
  ResObjectSequence* Film(Path path, double noise, bool gap) {
    ResObjectSequence* s = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
    for (int cam = 0; cam < kCameras; ++cam) {
      SubObjectSequence* sub = Sub(cam, s);
      for (int f = 1; f <= kFrames; ++f) {
        if (gap && cam == 0 && f >= kGapFrom && f <= kGapTo) continue;
        const auto w = path(f);
        double x, y;
        WorldToImageCoord(w[0], w[1], w[2], cameras[cam]->camera, cameras[cam]->result, x, y);
        // Tracking error: the reconstruction does not reproject onto these points exactly.
        x += noise * std::sin(12.9898 * f + 78.233 * s->number + 3.7 * cam);
        y += noise * std::cos(4.1414 * f + 17.17 * s->number + 1.3 * cam);
        sub->AddPoint(f, static_cast<float>(x), static_cast<float>(y));
      }
    }
    return s;
  }

  SubObjectSequence* Sub(int cam, const ResObjectSequence* s) const {
    return objdoc::SubsOf(*cameras[cam]).Find(s->number);
  }
  std::vector<ResObjectSequence*> Markers() const { return {a, b, c}; }

  TempDir dir;
  TestDocument doc{FileName(dir.File("walk.rsc"))};
  TestVideo* cameras[kCameras];
  ResObjectSequence *a, *b, *c;
};

// What a document holds: world points and the image points of each camera, by marker.
struct Snapshot {
  std::map<const ResObjectSequence*, std::map<int, PointBits>> world;
  std::map<const ResObjectSequence*, std::map<int, PointBits>> image[kCameras];
};

Snapshot Take(const TwoCameraWalk& d) {
  Snapshot s;
  for (ResObjectSequence* m : d.Markers()) {
    s.world[m] = PointsOf(*m);
    for (int cam = 0; cam < kCameras; ++cam) s.image[cam][m] = PointsOf(*d.Sub(cam, m));
  }
  return s;
}

struct CommandCase {
  const char* name;
  std::function<void(AnlWin&)> run;
  int created;      // world points made (B's gap filled)
  bool alters;      // world points that had values change
  bool keepsStill;  // the fixed marker and the first and last two frames stay
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class WriteBack : public ::testing::TestWithParam<CommandCase> {};

// The image points follow exactly the world points the command changed: an unchanged world point
// keeps its image points bit for bit; a changed one is its reprojection in both cameras; a
// created one is its reprojection in a camera without a point there, and the camera's own point
// where it has one.
TEST_P(WriteBack, OnlyTheWorldPointsTheCommandChangedMoveTheirImagePoints) {
  platform::RecordingMessageService messages;
  TwoCameraWalk d(std::string("writeback_") + GetParam().name);
  const Snapshot before = Take(d);
  ASSERT_EQ(before.world.at(d.a).size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(before.world.at(d.b).size(), static_cast<std::size_t>(kFrames - 7));
  {
    AnlWin w(nullptr, "1. Analysis / walk", 1, &d.doc, 0);
    w.SetupWindow();
    ASSERT_EQ(w.Entries().size(), 3u);
    GetParam().run(w);
  }
  EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
  const Snapshot after = Take(d);

  int changed = 0, created = 0;
  for (ResObjectSequence* m : d.Markers()) {
    for (const auto& [f, world] : after.world.at(m)) {
      SCOPED_TRACE(m->number * 1000 + f);
      const auto old = before.world.at(m).find(f);
      const bool isNew = old == before.world.at(m).end();
      const bool moved = !isNew && old->second != world;
      changed += moved;
      created += isNew;
      for (int cam = 0; cam < kCameras; ++cam) {
        SCOPED_TRACE(cam);
        const auto& was = before.image[cam].at(m);
        const auto& is = after.image[cam].at(m);
        const auto measured = was.find(f);
        ASSERT_TRUE(is.count(f));
        if (!moved && measured != was.end()) {
          EXPECT_EQ(is.at(f), measured->second);
          continue;
        }
        const ObjectBase* p = m->ItemAt(f);
        double x, y;
        ASSERT_TRUE(WorldToImageCoord(p->x, p->y, p->z, d.cameras[cam]->camera,
                                      d.cameras[cam]->result, x, y));
        EXPECT_NEAR(d.Sub(cam, m)->ItemAt(f)->x, x, 1e-3);
        EXPECT_NEAR(d.Sub(cam, m)->ItemAt(f)->y, y, 1e-3);
      }
    }
    // No image point of a frame without a world point came or went.
    for (int cam = 0; cam < kCameras; ++cam)
      for (const auto& [f, bits] : before.image[cam].at(m))
        if (!after.world.at(m).count(f)) EXPECT_EQ(after.image[cam].at(m).at(f), bits);
  }
  EXPECT_EQ(created, GetParam().created);
  EXPECT_EQ(changed > 0, GetParam().alters);
  // The fixed marker stands still: smoothing and gap filling leave it alone, and so do the
  // frames smoothing never reaches.
  if (GetParam().keepsStill) {
    for (int cam = 0; cam < kCameras; ++cam)
      EXPECT_EQ(after.image[cam].at(d.c), before.image[cam].at(d.c));
    for (ResObjectSequence* m : {d.a, d.b})
      for (int f : {1, 2, kFrames - 1, kFrames})
        for (int cam = 0; cam < kCameras; ++cam)
          EXPECT_EQ(after.image[cam].at(m).at(f), before.image[cam].at(m).at(f)) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WriteBack,
    ::testing::Values(
        CommandCase{"Interpolate", [](AnlWin& w) { w.OnInterpolateGaps(); }, 7, false, true},
        CommandCase{"Smooth", [](AnlWin& w) { w.OnLowPass(); }, 0, true, true},
        CommandCase{"Approximate", [](AnlWin& w) { w.Approximate(3); }, 7, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The records of the object-sequence file of each camera, as saved.
std::vector<osfile::FileRecord> SavedFiles(TwoCameraWalk& d) {
  EXPECT_TRUE(d.doc.ObjectSequences()->SaveAll());
  std::vector<osfile::FileRecord> files;
  for (const char* name : {"walk.OS", "side.OS"}) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(d.dir.File(name), bytes)) << name;
    auto record = osfile::Decode(bytes);
    EXPECT_TRUE(record) << name;
    files.push_back(record.value_or(osfile::FileRecord{}));
  }
  return files;
}

// The walk: filling one gap of one marker in one camera changes, in the saved files, only that
// marker's records at the frames of the gap in that camera.
TEST(WriteBackFiles, InterpolatingOneGapSavesEveryOtherPointAsItWas) {
  platform::RecordingMessageService messages;
  TwoCameraWalk d("writeback_files");
  const std::vector<osfile::FileRecord> before = SavedFiles(d);
  {
    AnlWin w(nullptr, "1. Analysis / walk", 1, &d.doc, 0);
    w.SetupWindow();
    w.OnInterpolateGaps();
  }
  const std::vector<osfile::FileRecord> after = SavedFiles(d);
  EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1], before[1]) << "the camera that saw B throughout";
  ASSERT_EQ(after[0].sequences.size(), before[0].sequences.size());
  for (std::size_t i = 0; i < before[0].sequences.size(); ++i) {
    const osfile::SubRecord& was = before[0].sequences[i];
    const osfile::SubRecord& is = after[0].sequences[i];
    if (was.number != d.b->number) {
      EXPECT_EQ(is, was) << was.number;
      continue;
    }
    // B: every saved point kept, and one new point at each frame of the gap.
    std::vector<osfile::Point> kept;
    std::vector<std::uint32_t> added;
    for (const osfile::Point& p : is.points) {
      if (p.frame >= static_cast<std::uint32_t>(kGapFrom) &&
          p.frame <= static_cast<std::uint32_t>(kGapTo))
        added.push_back(p.frame);
      else
        kept.push_back(p);
    }
    EXPECT_EQ(kept, was.points);
    EXPECT_EQ(added, (std::vector<std::uint32_t>{70, 71, 72, 73, 74, 75, 76}));
  }
}

}  // namespace
