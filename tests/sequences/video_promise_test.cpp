// Frames read by the container's promise before the count has reached them: where the promise is
// found broken, the sequence drops every frame it read by it and the document shows its frame
// again, read as the count says, whether the count changed or not.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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

// Swaps the times of the two B pictures after the first P picture (samples 2 and 3, which share
// one entry of the composition offsets): the container then orders them one way and the decoder
// shows them the other, while the number of frames stays.
void SwapTheFirstTwoBPictures(std::string& b) {
  using videotest::Get32;
  using videotest::Put32;
  const std::size_t ctts = videotest::SampleTableBox(b, "ctts");
  ASSERT_NE(ctts, std::string::npos);
  // Entries: (1, I), (1, P), (2, B B) ...
  const std::size_t third = ctts + 16 + 2 * 8;
  ASSERT_EQ(Get32(b, ctts + 16), 1u);
  ASSERT_EQ(Get32(b, ctts + 24), 1u);
  ASSERT_EQ(Get32(b, third), 2u);
  const std::uint32_t offset = Get32(b, third + 4);
  const std::uint32_t delta = Get32(b, ctts + 20) - offset;  // one frame's duration
  Put32(b, third, 1);
  Put32(b, third + 4, offset + delta);
  std::string second(8, '\0');
  Put32(second, 0, 1);
  Put32(second, 4, offset - delta);
  videotest::InsertInSampleTable(b, "ctts", third + 8, second);
  Put32(b, ctts + 12, Get32(b, ctts + 12) + 1);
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
  const std::string made = videotest::MakeClip(dir, "b.mp4", "-c:v libx264 -bf 2 -g 30", 60);
  ASSERT_FALSE(made.empty());
  std::string bytes = videotest::ReadBytes(made);
  SwapTheFirstTwoBPictures(bytes);
  const std::string clip = dir.Write("swapped.mp4", bytes);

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
  // The run to frame 3 passes over the picture the promise puts there: the read waits for the
  // count, let go a little later.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    seq->Video().HoldCountAt(-1);
  });
  doc.EvGoToFrame(3);
  release.join();
  ASSERT_EQ(view.showings, 1);
  EXPECT_TRUE(view.shown == frames[2]) << "a picture shown under another frame's number";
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
