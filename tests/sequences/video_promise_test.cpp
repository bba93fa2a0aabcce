// Frames read by the container's promise before the count has reached them: where the promise is
// found broken, the sequence drops every frame it read by it and the document shows its frame
// again, read as the count says, whether the count changed or not.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "base/document.h"
#include "common/test_document.h"
#include "mp4_boxes.h"
#include "platform/events.h"
#include "platform/video/video_file.h"
#include "sequences/avisequence.h"
#include "video_clips.h"

namespace {

// Lists as a key frame the picture decoded right after the second key frame of an HEVC clip with
// B pictures: the P picture the next ones refer to, which the decoder does not call a key frame.
// Every picture stays where it was, so the number of frames stays; only the count, decoding from
// the start, finds the key frame promised wrong.
void ListAPPictureAsKeyFrame(std::string& b) {
  using videotest::Get32;
  using videotest::Put32;
  const std::size_t stss = videotest::SampleTableBox(b, "stss");
  ASSERT_NE(stss, std::string::npos);
  const std::uint32_t entries = Get32(b, stss + 12);
  ASSERT_GE(entries, 2u);
  std::string number(4, '\0');
  Put32(number, 0, Get32(b, stss + 20) + 1);  // sample numbers count from 1
  videotest::InsertInSampleTable(b, "stss", stss + 24, number);
  Put32(b, stss + 12, entries + 1);
}

std::vector<std::uint8_t> Pixels(const CDIB& dib) {
  return {dib.Bits(), dib.Bits() + dib.ImageSize()};
}

// A view as the program's: told to show a frame, it reads it and keeps its picture.
class PictureView : public QObject {
 public:
  explicit PictureView(FrameSequence& sequence) : sequence_(sequence) {}
  std::vector<std::uint8_t> shown;
  int showings = 0;

 protected:
  bool event(QEvent* e) override {
    platform::MessageEvent* m = platform::AsMessage(e);
    if (!m || m->message != WM_VNNOTIFY || m->wParam != vnShowFrame) return QObject::event(e);
    ++showings;
    const CDIB* dib = sequence_.ReadFrame(static_cast<int>(m->lParam));
    if (dib) shown = Pixels(*dib);
    m->result = dib != nullptr;
    return true;
  }

 private:
  FrameSequence& sequence_;
};

TEST(VideoPromiseTest, ABrokenPromiseHasTheFrameShownReadAgainEvenWhenTheCountStays) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string made = videotest::MakeClip(
      dir, "h.mp4", "-c:v libx265 -bf 2 -g 20 -keyint_min 20 -x265-params log-level=none", 60);
  ASSERT_FALSE(made.empty());
  std::string bytes = videotest::ReadBytes(made);
  ASSERT_NO_FATAL_FAILURE(ListAPPictureAsKeyFrame(bytes));
  const std::string clip = dir.Write("listed.mp4", bytes);

  // What the frames are once counted.
  AviFrameSequence counted(clip, nullptr);
  ASSERT_TRUE(counted.Open());
  counted.Video().HoldCountAt(-1);
  const auto wait = [](AviFrameSequence& seq) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(seq.FramesCounted() && seq.Video().BackgroundDone()) &&
           std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return seq.FramesCounted();
  };
  ASSERT_TRUE(wait(counted));
  ASSERT_EQ(counted.Frames(), 60);
  std::vector<std::vector<std::uint8_t>> frames;
  for (int n = 1; n <= 4; ++n) {
    const CDIB* dib = counted.ReadFrame(n, true);
    ASSERT_NE(dib, nullptr);
    frames.push_back(Pixels(*dib));
  }
  ASSERT_NE(frames[1], frames[2]);

  TestDocument doc;
  auto* seq =
      static_cast<AviFrameSequence*>(doc.AddFrameSequence(new AviFrameSequence(clip, &doc)));
  PictureView view(*seq);
  seq->view = &view;
  seq->Video().HoldCountAt(0);  // nothing counted: frame 3 is read by the promise
  ASSERT_TRUE(seq->Open());
  ASSERT_TRUE(seq->Video().FramesPromised());
  doc.EvGoToFrame(3);
  ASSERT_EQ(view.showings, 1);
  EXPECT_TRUE(view.shown == frames[2]);
  EXPECT_TRUE(seq->Video().FramesPromised()) << "the first group holds no false key frame";
  seq->Video().HoldCountAt(-1);
  ASSERT_TRUE(wait(*seq));
  EXPECT_FALSE(seq->Video().FramesPromised());
  EXPECT_EQ(seq->Frames(), 60);
  EXPECT_EQ(doc.CurrentFrame(), 3);
  EXPECT_EQ(view.showings, 2) << "the view was not told to show its frame again";
  EXPECT_TRUE(view.shown == frames[2]) << "the view shows the promise's picture";
  const CDIB* held = seq->ReadFrame(3);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(Pixels(*held) == frames[2]) << "the sequence holds the promise's picture";
  seq->view = nullptr;
}

}  // namespace
