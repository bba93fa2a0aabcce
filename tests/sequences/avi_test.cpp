#include "sequences/avisequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_service.h"
#include "platform/strings.h"
#include "sequences/aviprops.h"
#include "sequences/frame.h"
#include "sequences/frameconvert.h"
#include "video_clips.h"

namespace {

// Runs no dialog; applies the choices a test sets on the model.
struct Choices {
  explicit Choices(std::function<void(AviPropertiesModel&)> choose) {
    SetAviPropertiesRunner([choose](AviFrameSequence&, AviPropertiesModel& m) {
      choose(m);
      return 1;
    });
  }
  ~Choices() { SetAviPropertiesRunner(nullptr); }
};

std::uint64_t HashBits(const CDIB& dib) { return videotest::Hash(dib.Bits(), dib.ImageSize()); }

TEST(AviPropertiesModelTest, FieldsDoubleFramesAndRate) {
  FS_Data d;
  d.width = 640;
  d.height = 480;
  d.frames = 100;
  d.framesPerSecond = 25.0f;
  AviPropertiesModel m(d, 25.0, 24);
  EXPECT_EQ(m.SizeText(), "640 * 480");
  EXPECT_EQ(m.FramesText(), "100 (4000.00 ms)");
  m.halfFrameMode = kHalfFrameSimple;
  m.useStartPosition = true;
  m.previewPosition = 11;
  EXPECT_EQ(m.SizeText(), "640 * 240");
  EXPECT_EQ(m.FramesText(), "200 (4000.00 ms)");
  EXPECT_EQ(m.RateText(), "50.000000");
  EXPECT_EQ(m.FirstFrameText(), "400.00 ms  (Frame 11)");
  AviFieldSettings f;
  m.Apply(d, f);
  EXPECT_EQ(d.frames, 180);
  EXPECT_FLOAT_EQ(d.framesPerSecond, 50.0f);
  EXPECT_EQ(d.height, 240);
  EXPECT_EQ(f.startOffset, 10);
  EXPECT_FLOAT_EQ(d.firstFrame, 10.0f);

  m.halfFrameMode = kHalfFrameAspect;
  EXPECT_EQ(m.SizeText(), "320 * 240");
  m.halfFrameMode = kHalfFrameInterpolate;
  EXPECT_EQ(m.SizeText(), "640 * 480");
}

TEST(AviPropertiesModelTest, ZeroOrBadRateIsRefused) {
  FS_Data d;
  AviPropertiesModel m(d, 25.0, 24);
  EXPECT_FALSE(m.SetRate(0.0));
  EXPECT_FALSE(m.SetRate(-3.0));
  EXPECT_TRUE(m.SetRate(29.97));
  EXPECT_FLOAT_EQ(m.Rate(), 29.97f);
  double r = 0;
  EXPECT_FALSE(ParseFrameRate("0", &r));
  EXPECT_FALSE(ParseFrameRate("0.0000", &r));
  EXPECT_FALSE(ParseFrameRate("abc", &r));
  EXPECT_TRUE(ParseFrameRate("12.5", &r));
  EXPECT_DOUBLE_EQ(r, 12.5);
}

// Forwards, backwards and random reads of the sequence give the same working bitmaps.
TEST(AviFrameSequenceTest, SteppingBackwardsShowsTheFramesSeenForwards) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string clip = videotest::MakeClip(dir, "clip.avi", "-c:v libx264 -bf 2 -g 12");
  ASSERT_FALSE(clip.empty());
  platform::RecordingMessageService messages;
  AviFrameSequence seq(clip, nullptr);
  ASSERT_TRUE(seq.Open());
  EXPECT_EQ(seq.Frames(), 40);
  EXPECT_EQ(seq.FrameBitmap().BitCount(), 24);
  EXPECT_FLOAT_EQ(seq.FramesPerSecond(), 25.0f);
  std::vector<std::uint64_t> forwards(41);
  for (int n = 1; n <= 40; ++n) forwards[n] = HashBits(*seq.ReadFrame(n));
  for (int n = 40; n >= 1; --n) EXPECT_EQ(HashBits(*seq.ReadFrame(n)), forwards[n]) << n;
  EXPECT_EQ(HashBits(*seq.ReadFrame(0)), forwards[1]);
  EXPECT_EQ(HashBits(*seq.ReadFrame(41)), forwards[1]);
  EXPECT_TRUE(seq.IsCurrentFrame(1));
  EXPECT_TRUE(messages.shown.empty());

  // The working bitmap is the decoded picture turned bottom-up.
  platform::VideoFile video;
  ASSERT_EQ(video.Open(clip), platform::VideoError::kNone);
  platform::VideoPicture p;
  ASSERT_TRUE(video.ReadFrame(4, p));
  CDIB expected;
  ASSERT_TRUE(expected.Create(64, 48, 24));
  SetupDIB(seq.fsData, DibSource{64, -48, 24, 0, nullptr, p.pixels.data()}, expected);
  EXPECT_EQ(HashBits(*seq.ReadFrame(5)), HashBits(expected));
}

// The hashes of frames 1 to 40 (index 0 unused), each decoded anew.
std::vector<std::uint64_t> HashesOfFrames(AviFrameSequence& seq) {
  std::vector<std::uint64_t> frames(41);
  for (int n = 1; n <= 40; ++n) frames[n] = HashBits(*seq.ReadFrame(n, true));
  return frames;
}

// A 40-frame H.264 clip with B-frames, opened, with the hash of each frame decoded anew.
class AviReadAhead : public ::testing::Test {
 protected:
  // False when ffmpeg could not make the clip or the sequence does not open it.
  bool Open(const char* name) {
    clip = videotest::MakeClip(dir, name, "-c:v libx264 -bf 2 -g 12");
    if (clip.empty()) return false;
    sequence = std::make_unique<AviFrameSequence>(clip, nullptr);
    if (!sequence->Open()) return false;
    frames = HashesOfFrames(*sequence);
    return true;
  }
  platform::RecordingMessageService messages;
  seqtest::TempDir dir;
  std::string clip;
  std::unique_ptr<AviFrameSequence> sequence;
  std::vector<std::uint64_t> frames;
};

// A frame read ahead is the frame ReadFrame decodes, taken without decoding again; reading ahead
// leaves the working bitmap, and the frame held, as they were (a tracking run reads the bitmap
// meanwhile). A frame read ahead but not read next is still read right later.
TEST_F(AviReadAhead, FramesReadAheadAreTheFramesDecodedInTurn) {
  SKIP_WITHOUT_FFMPEG();
  ASSERT_TRUE(Open("ahead.avi"));
  AviFrameSequence& seq = *sequence;

  for (int step : {1, -1}) {
    const int first = step > 0 ? 1 : 40;
    for (int n = first; n >= 1 && n <= 40; n += step) {
      const CDIB* held = seq.ReadFrame(n);
      ASSERT_NE(held, nullptr) << n;
      const std::uint8_t* bits = held->Bits();
      const long converted = seq.Video().Stats().framesConverted;
      seq.StartReadAhead(n + step);
      EXPECT_TRUE(seq.IsCurrentFrame(n)) << n;
      EXPECT_EQ(seq.FrameBitmap().Bits(), bits) << n;
      EXPECT_EQ(HashBits(seq.FrameBitmap()), frames[n]) << n;
      if (n + step < 1 || n + step > 40) continue;
      // Play waits for the read's end a moment at a time.
      EXPECT_TRUE(seq.AwaitReadAhead(n + step, std::chrono::seconds(30))) << n;
      EXPECT_EQ(seq.Video().Stats().framesConverted, converted + 1) << n;
      ASSERT_NE(seq.ReadFrame(n + step), nullptr);
      EXPECT_EQ(seq.Video().Stats().framesConverted, converted + 1) << n;
      EXPECT_EQ(HashBits(seq.FrameBitmap()), frames[n + step]) << n;
    }
  }
  // Ahead, then elsewhere first: both read right; a forced read decodes anew.
  seq.StartReadAhead(30);
  EXPECT_EQ(HashBits(*seq.ReadFrame(7)), frames[7]);
  EXPECT_EQ(HashBits(*seq.ReadFrame(30)), frames[30]);
  seq.StartReadAhead(31);
  const long converted = seq.Video().Stats().framesConverted;
  EXPECT_EQ(HashBits(*seq.ReadFrame(31, true)), frames[31]);
  EXPECT_EQ(seq.Video().Stats().framesConverted, converted + 1);
  EXPECT_TRUE(messages.shown.empty());
}

// The view's image takes each frame's rows without a copy: reads ahead into the bitmap those
// rows came from, and reads straight into the working bitmap that shares them, leave the image
// its frame.
TEST_F(AviReadAhead, TheImageShownKeepsItsFrameWhileTheSequenceReadsOn) {
  SKIP_WITHOUT_FFMPEG();
  ASSERT_TRUE(Open("shown.avi"));
  AviFrameSequence& seq = *sequence;
  Frame shown(&seq);
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(shown.PrepareImage(seq.ReadFrame(n)), nullptr);
    ASSERT_TRUE(shown.Image().SharesPictureWith(seq.FrameBitmap()));
    // Play: the two frames after it read ahead, the next taken, and the one after read ahead
    // into the bitmap the image's rows came from.
    seq.StartReadAhead(n + 1);
    seq.StartReadAhead(n + 2);
    ASSERT_NE(seq.ReadFrame(n + 1), nullptr);
    seq.StartReadAhead(n + 3);
    ASSERT_NE(seq.ReadFrame(n + 2), nullptr);
    ASSERT_NE(seq.ReadFrame(n + 3), nullptr);
    EXPECT_EQ(HashBits(shown.Image()), frames[n]);
    // A jump decodes into the working bitmap itself.
    ASSERT_NE(shown.PrepareImage(seq.ReadFrame(n + 3)), nullptr);
    EXPECT_EQ(HashBits(*seq.ReadFrame(n + 9, true)), frames[n + 9]);
    EXPECT_EQ(HashBits(shown.Image()), frames[n + 3]);
  }
  EXPECT_TRUE(messages.shown.empty());
}

// Tracking reads ahead frames whose pixels are made where they are read: a window read first
// holds the pixels of the frame decoded whole, also while other threads read overlapping windows,
// and so does the whole picture after it. Pictures the converter cannot cut (a width that is no
// whole number of tiles) are converted whole as before.
TEST(AviReadAheadWhereRead, WindowsAndTheWholeFrameAreTheFrameDecodedWhole) {
  SKIP_WITHOUT_FFMPEG();
  struct Clip {
    const char* file;
    const char* options;
    const char* source;
    bool cut;
  };
  const Clip clips[] = {
      {"small.avi", "-c:v libx264 -bf 2 -g 12 -pix_fmt yuv420p", "testsrc=size=64x48:rate=25",
       true},
      {"full_range.mp4", "-c:v libx264 -pix_fmt yuvj420p -colorspace bt709",
       "testsrc2=size=352x200:rate=25", true},
      {"odd_width.avi", "-c:v libx264 -pix_fmt yuv420p", "testsrc2=size=100x60:rate=25", false},
  };
  platform::RecordingMessageService messages;
  seqtest::TempDir dir;
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.file);
    const std::string clip = videotest::MakeClip(dir, c.file, c.options, 12, c.source);
    ASSERT_FALSE(clip.empty());
    AviFrameSequence seq(clip, nullptr);
    ASSERT_TRUE(seq.Open());
    const int w = seq.Width(), h = seq.Height(), rowBytes = seq.FrameBitmap().RowBytes();
    std::vector<std::vector<std::uint8_t>> whole(13);
    for (int n = 1; n <= 12; ++n) {
      const CDIB* dib = seq.ReadFrame(n, true);
      whole[n].assign(dib->Bits(), dib->Bits() + dib->ImageSize());
    }
    std::mt19937 random(7);
    ASSERT_NE(seq.ReadFrame(1), nullptr);
    for (int n = 2; n <= 12; ++n) {
      SCOPED_TRACE(n);
      seq.StartReadAhead(n, FrameSequence::AheadPixels::kWhereRead);
      const CDIB* dib = seq.ReadFrame(n);
      ASSERT_NE(dib, nullptr);
      EXPECT_EQ(dib->HasPendingRows(), c.cut);
      // Four threads read windows that overlap, reaching beyond the picture's edges.
      struct Window {
        int x, y, width, height;
      };
      std::vector<Window> windows;
      for (int i = 0; i < 8; ++i) {
        const int x = static_cast<int>(random() % w) - 8, y = static_cast<int>(random() % h) - 4;
        windows.push_back(
            {x, y, 5 + static_cast<int>(random() % 40), 3 + static_cast<int>(random() % 20)});
      }
      std::vector<std::thread> readers;
      std::vector<std::atomic<int>> wrong(windows.size());
      for (std::size_t t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
          for (std::size_t i = t; i < windows.size(); i += 2) {
            const Window& v = windows[i % windows.size()];
            const std::uint8_t* bits = dib->BitsOf(v.x, v.y, v.width, v.height);
            for (int y = std::max(0, v.y); y < std::min(h, v.y + v.height); ++y) {
              const std::size_t row = static_cast<std::size_t>(h - 1 - y) * rowBytes;
              const int x0 = std::max(0, v.x), x1 = std::min(w, v.x + v.width);
              if (x1 > x0 && std::memcmp(bits + row + 3 * x0, whole[n].data() + row + 3 * x0,
                                         3 * static_cast<std::size_t>(x1 - x0)) != 0)
                ++wrong[i % windows.size()];
            }
          }
        });
      for (std::thread& t : readers) t.join();
      for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(wrong[i], 0) << "window " << i;
      EXPECT_EQ(std::vector<std::uint8_t>(dib->Bits(), dib->Bits() + dib->ImageSize()), whole[n]);
    }
  }
  EXPECT_TRUE(messages.shown.empty());
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AviFrameSequenceTest, FilesThatCannotBeReadGiveTheirMessages) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string garbage(4000, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 % 253);
  std::string clip = videotest::MakeClip(dir, "cut.avi", "-c:v mjpeg", 10);
  ASSERT_FALSE(clip.empty());
  // Cut inside the header: the container is recognised, its contents are not whole.
  std::string bytes = ReadAll(clip);
  std::string cut = dir.Write("cut2.avi", bytes.substr(0, 200));
  // A container FFmpeg reads whose pictures its decoder does not take.
  const std::string animated = videotest::MakeClip(dir, "anim.webp", "-c:v libwebp_anim", 5);
  ASSERT_FALSE(animated.empty());
  struct Case {
    std::string path;
    std::string text;
  };
  const Case cases[] = {
      {dir.File("missing.avi"), "AVI-file: %s\n\nThe file couldn't be opened."},
      {dir.Write("garbage.avi", garbage),
       "AVI-file: %s\n\nThe file couldn’t be read, indicating a corrupt file or an unrecognized "
       "format."},
      {cut,
       "AVI-file: %s\n\nThe file couldn’t be read, indicating a corrupt file or an unrecognized "
       "format."},
      {dir.Write("garbage.zzq", garbage),
       "AVI-file: %s\n\nThe file couldn’t be read.\nAccording to the registry, the type of file "
       "does not have a handler to process it."},
      {animated,
       "AVI-file: %s\n\nThe pictures of this video cannot be decoded: the webp decoder shows no "
       "picture for its first frame (a feature of the format the decoder does not support, or a "
       "damaged picture)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::RecordingMessageService messages;
    AviFrameSequence seq(c.path, nullptr);
    EXPECT_FALSE(seq.Open());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error in AVI-File");
    EXPECT_EQ(messages.shown[0].text, platform::Format(c.text, c.path));
    EXPECT_FALSE(seq.IsOpened());
  }
  // Not opened: reading says so.
  platform::RecordingMessageService messages;
  AviFrameSequence seq(dir.File("missing.avi"), nullptr);
  EXPECT_EQ(seq.ReadFrame(1), nullptr);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "FrameSequence has not been opened!");
}

// A file cut short in the middle reads the frames it holds, whatever its header claims.
TEST(AviFrameSequenceTest, TruncatedFileOpensWithTheFramesItHolds) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string clip = videotest::MakeClip(dir, "cut.avi", "-c:v mjpeg -q:v 3");
  ASSERT_FALSE(clip.empty());
  std::filesystem::resize_file(clip, std::filesystem::file_size(clip) * 6 / 10);
  platform::RecordingMessageService messages;
  AviFrameSequence seq(clip, nullptr);
  ASSERT_TRUE(seq.Open());
  EXPECT_LT(seq.Frames(), 40);
  EXPECT_GT(seq.Frames(), 15);
  EXPECT_NE(seq.ReadFrame(seq.Frames()), nullptr);
  EXPECT_TRUE(messages.shown.empty());
}

// Reads ahead beside the caller leave the frame held and its bitmap as they were; whatever is
// read next (a frame ahead, a step back, a jump, a forced read, the first after the last) is the
// frame asked for, and only a frame read ahead is taken without decoding it again. Of two frames
// asked for, either is taken; a third asked for while two are held takes the place of the first.
TEST_F(AviReadAhead, ReadingAheadBesideTheCallerGivesEveryReadTheFrameAskedFor) {
  SKIP_WITHOUT_FFMPEG();
  ASSERT_TRUE(Open("beside.avi"));
  AviFrameSequence& seq = *sequence;

  struct Case {
    int held;
    std::vector<int> ahead;
    std::vector<int> read;
    bool force;
    int decoded;  // reads that decode anew
  };
  const Case cases[] = {
      {5, {6}, {6}, false, 0},            // play steps on
      {12, {13}, {13}, false, 0},         // into the next group of pictures
      {40, {1}, {1}, false, 0},           // play wraps
      {5, {6}, {4}, false, 1},            // a step back
      {5, {6}, {30}, false, 1},           // a jump
      {5, {6}, {6}, true, 1},             // a forced read decodes anew
      {5, {6, 7}, {6, 7}, false, 0},      // tracking and play: two frames on
      {39, {40, 1}, {40, 1}, false, 0},   // the two across the wrap
      {5, {6, 7}, {7}, false, 0},         // the second frame first
      {5, {6, 7, 8}, {7, 8}, false, 0},   // a third frame in the first one's place
      {5, {6, 7, 8}, {6, 7}, false, 2},   // the frame it took the place of decodes anew
      {5, {6, 6, 7}, {6, 7}, false, 0},   // a frame asked for twice is read once
      {11, {12, 13}, {12, 13}, true, 2},  // forced reads decode anew
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.held << " " << c.ahead.back() << " " << c.read[0]);
    const std::uint8_t* bits = seq.ReadFrame(c.held)->Bits();
    for (const int n : c.ahead) seq.StartReadAhead(n);
    EXPECT_TRUE(seq.IsCurrentFrame(c.held));
    EXPECT_EQ(seq.ReadFrame(c.held), &seq.FrameBitmap());
    EXPECT_EQ(seq.FrameBitmap().Bits(), bits);
    EXPECT_EQ(HashBits(seq.FrameBitmap()), frames[c.held]);
    const long converted = seq.Video().Stats().framesConverted;
    for (const int n : c.read) {
      const CDIB* read = seq.ReadFrame(n, c.force);
      ASSERT_NE(read, nullptr) << n;
      EXPECT_EQ(HashBits(*read), frames[n]) << n;
      EXPECT_TRUE(seq.IsCurrentFrame(n)) << n;
    }
    // Reads that decode anew may decode frames on the way; one is counted at least.
    if (c.decoded == 0)
      EXPECT_EQ(seq.Video().Stats().framesConverted, converted);
    else
      EXPECT_GE(seq.Video().Stats().framesConverted, converted + c.decoded);
  }
  EXPECT_TRUE(messages.shown.empty());
}

// Closing or destroying the sequence while a frame is read ahead waits for the read: nothing runs
// on after the file is closed (the sanitizer build checks the memory), and the sequence opens
// again to the right frames.
TEST(AviFrameSequenceTest, ClosingOrDestroyingWhileReadingAheadIsSafe) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string clip = videotest::MakeClip(dir, "close.avi", "-c:v libx264 -bf 2 -g 12");
  ASSERT_FALSE(clip.empty());
  platform::RecordingMessageService messages;
  std::vector<std::uint64_t> frames;
  {
    AviFrameSequence seq(clip, nullptr);
    ASSERT_TRUE(seq.Open());
    frames = HashesOfFrames(seq);
  }
  for (int n = 1; n < 40; n += 7) {
    SCOPED_TRACE(n);
    auto seq = std::make_unique<AviFrameSequence>(clip, nullptr);
    ASSERT_TRUE(seq->Open());
    ASSERT_NE(seq->ReadFrame(n), nullptr);
    seq->StartReadAhead(n + 1);
    seq->StartReadAhead(n + 2);
    seq.reset();  // destroyed with the reads running

    seq = std::make_unique<AviFrameSequence>(clip, nullptr);
    ASSERT_TRUE(seq->Open());
    ASSERT_NE(seq->ReadFrame(n), nullptr);
    seq->StartReadAhead(n + 1);
    seq->StartReadAhead(n + 2);
    seq->Close();
    EXPECT_FALSE(seq->IsCurrentFrame(n));
    EXPECT_FALSE(seq->Video().IsOpen());
    ASSERT_TRUE(seq->Open());
    const CDIB* next = seq->ReadFrame(n + 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(HashBits(*next), frames[n + 1]);
  }
  EXPECT_TRUE(messages.shown.empty());
}

// A damaged frame cannot be read: no picture of another frame is handed out in its place. It is
// reported once, naming the file; the picture before it stays in the working bitmap. Work that
// names the frame itself reads it without that message.
TEST(AviFrameSequenceTest, UndecodableFrameCannotBeReadAndIsReportedOnce) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string clip = videotest::MakeClip(dir, "bad.avi", "-c:v mjpeg -q:v 3", 12);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(videotest::BlankAviPicture(clip, 5));  // the sequence's frame 6

  platform::RecordingMessageService messages;
  AviFrameSequence seq(clip, nullptr);
  ASSERT_TRUE(seq.Open());
  const std::uint64_t fifth = HashBits(*seq.ReadFrame(5));
  // Reading the damaged frame ahead, alone or before another, reports nothing and leaves the
  // frame held.
  seq.StartReadAhead(6);
  seq.StartReadAhead(7);
  EXPECT_TRUE(seq.FrameReady(6));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(seq.IsCurrentFrame(5));
  seq.reportsUnreadableFrames = false;
  EXPECT_EQ(seq.ReadFrame(6), nullptr);
  EXPECT_TRUE(messages.shown.empty());
  seq.reportsUnreadableFrames = true;
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(seq.ReadFrame(6, pass == 0), nullptr);
    EXPECT_FALSE(seq.IsCurrentFrame(6));
    EXPECT_EQ(HashBits(seq.FrameBitmap()), fifth);
  }
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Internal Error:");
  EXPECT_EQ(messages.shown[0].text,
            "AVI-file: " + clip + "\n\nCould not read frame from avi stream!");
  const CDIB* seventh = seq.ReadFrame(7);  // the next frame decodes again
  ASSERT_NE(seventh, nullptr);
  EXPECT_NE(HashBits(*seventh), fifth);
  EXPECT_TRUE(seq.IsCurrentFrame(7));
}

// The same in field mode, where a stream frame gives two sequence frames.
TEST(AviFrameSequenceTest, UndecodableStreamFrameLeavesBothFieldsUnread) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string clip = videotest::MakeClip(dir, "badfields.avi", "-c:v mjpeg -q:v 3", 12);
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(videotest::BlankAviPicture(clip, 5));  // fields 11 and 12
  Choices choices([](AviPropertiesModel& m) { m.halfFrameMode = kHalfFrameSimple; });
  platform::RecordingMessageService messages;
  AviFrameSequence seq(clip, nullptr);
  ASSERT_TRUE(seq.Open());
  ASSERT_NE(seq.ReadFrame(10), nullptr);
  EXPECT_EQ(seq.ReadFrame(11), nullptr);
  EXPECT_EQ(seq.ReadFrame(12), nullptr);
  EXPECT_NE(seq.ReadFrame(13), nullptr);
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(AviFrameSequenceTest, PaletteClipBecomesColoursOfItsTable) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string clip = videotest::MakeClip(dir, "pal.avi", "-c:v rawvideo -pix_fmt pal8", 8);
  ASSERT_FALSE(clip.empty());
  AviFrameSequence seq(clip, nullptr);
  ASSERT_TRUE(seq.Open());
  platform::VideoFile video;
  ASSERT_EQ(video.Open(clip), platform::VideoError::kNone);
  platform::VideoPicture p;
  ASSERT_TRUE(video.ReadFrame(2, p));
  ASSERT_EQ(p.bitCount, 8);
  const CDIB& dib = *seq.ReadFrame(3);
  ASSERT_EQ(dib.BitCount(), 24);
  // Every pixel of the working bitmap is its index's colour, rows turned bottom-up.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t* entry = p.colorTable.data() + 4 * p.pixels[y * p.stride + x];
      const std::uint8_t* px = dib.Bits() + (47 - y) * dib.RowBytes() + 3 * x;
      ASSERT_EQ(std::memcmp(entry, px, 3), 0) << x << "," << y;
    }
}

// Stream frames whose even stored rows are 200 + frame and odd stored rows 50 + frame (the
// bitmap's first stored row is the picture's bottom line, line 47).
std::string InterlacedClip(const seqtest::TempDir& dir) {
  return videotest::MakeClip(
      dir, "fields.avi", "-pix_fmt bgr24 -c:v rawvideo", 6,
      "color=c=black:s=64x48:r=25,format=gray,geq=lum=if(mod(Y\\,2)\\,200\\,50)+N");
}

int StoredRowValue(const CDIB& dib, int row) { return dib.Bits()[row * dib.RowBytes()]; }

TEST(AviFrameSequenceTest, FieldModesTakeTheRightRows) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string clip = InterlacedClip(dir);
  ASSERT_FALSE(clip.empty());
  struct Case {
    int mode;
    bool oddFirst;
    int width, height;
  };
  for (const Case& c :
       {Case{kHalfFrameSimple, false, 64, 24}, Case{kHalfFrameAspect, true, 32, 24},
        Case{kHalfFrameCorrect, false, 32, 24}, Case{kHalfFrameInterpolate, true, 64, 48}}) {
    SCOPED_TRACE(c.mode);
    Choices choices([&](AviPropertiesModel& m) {
      m.trueColour = false;
      m.halfFrameMode = c.mode;
      m.oddFieldFirst = c.oddFirst;
    });
    AviFrameSequence seq(clip, nullptr);
    ASSERT_TRUE(seq.Open());
    EXPECT_EQ(seq.Frames(), 12);
    EXPECT_FLOAT_EQ(seq.FramesPerSecond(), 50.0f);
    ASSERT_EQ(seq.FrameBitmap().BitCount(), 8);
    EXPECT_EQ(seq.Width(), c.width);
    EXPECT_EQ(seq.Height(), c.height);
    for (int n : {1, 2, 5, 12, 3}) {
      const int stream = (n - 1) / 2;
      const int field = c.oddFirst ? (n & 1) : ((n - 1) & 1);
      const int want = (field == 0 ? 200 : 50) + stream;
      const long decodedBefore = seq.Video().Stats().framesConverted;
      const CDIB& dib = *seq.ReadFrame(n);
      // The second field of a stream frame comes from the frame already decoded.
      if (n == 2) {
        EXPECT_EQ(seq.Video().Stats().framesConverted, decodedBefore);
      }
      for (int r = 0; r < dib.Height(); ++r)
        ASSERT_EQ(StoredRowValue(dib, r), want) << n << "/" << r;
    }
  }
}

TEST(AviFrameSequenceTest, StartPositionSkipsStreamFrames) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  std::string clip = InterlacedClip(dir);
  ASSERT_FALSE(clip.empty());
  Choices choices([](AviPropertiesModel& m) {
    m.trueColour = false;
    m.useStartPosition = true;
    m.previewPosition = 3;
  });
  AviFrameSequence seq(clip, nullptr);
  ASSERT_TRUE(seq.Open());
  EXPECT_EQ(seq.Frames(), 4);
  EXPECT_EQ(StoredRowValue(*seq.ReadFrame(1), 0), 202);
  EXPECT_EQ(StoredRowValue(*seq.ReadFrame(4), 0), 205);
}

TEST(AviFrameSequenceTest, FrameServerScript) {
  EXPECT_EQ(FrameServerScriptLine("/v/Clip.MOV"), "QTInput(\"/v/Clip.MOV\").ConvertToRGB24()");
  EXPECT_EQ(FrameServerScriptLine("/v/clip.mpg"),
            "DirectShowSource(\"/v/clip.mpg\", video=true, audio=false, "
            "seekzero=true).ConvertToRGB24()");
  seqtest::TempDir dir;
  setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  const std::string garbage(3000, '\x5a');
  const std::string video = dir.Write("odd.zzq", garbage);
  EXPECT_EQ(FrameServerScriptPath(video), dir.File("config/Harvelund/Zorvatrack/odd.avs"));

  // Without the frame server's library the file fails by its own reason, and no script is made.
  {
    platform::RecordingMessageService messages;
    AviFrameSequence seq(video, nullptr);
    EXPECT_FALSE(seq.Open());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("does not have a handler"), std::string::npos);
    EXPECT_TRUE(seq.ScriptName().empty());
  }
  // With a library of that name present, the script is written and opened in the video's place.
  {
    platform::RecordingMessageService messages;
    AviFrameSequence seq(video, nullptr);
    seq.frameServerLibrary = "libz.so.1";
    EXPECT_FALSE(seq.Open());
    EXPECT_EQ(seq.ScriptName(), FrameServerScriptPath(video));
    EXPECT_EQ(ReadAll(seq.ScriptName()), FrameServerScriptLine(video));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error in AVI-File");
  }
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

namespace {

// An AVI of one 64 x 48 frame (raw video unless `codec` says otherwise) whose format claims
// `width` x `height`.
std::string ClipClaimingSize(const seqtest::TempDir& dir, std::uint32_t width, std::uint32_t height,
                             const std::string& codec = "-c:v rawvideo -pix_fmt bgr24") {
  const std::string clip = videotest::MakeClip(dir, "claims.avi", codec, 1);
  if (clip.empty()) return {};
  std::string bytes = ReadAll(clip);
  const auto strf = bytes.find("strf");
  if (strf == std::string::npos) return {};
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(strf + 12, width);  // the bitmap header's width and height follow its size field
  put(strf + 16, height);
  return dir.Write("claims.avi", bytes);
}

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key)
    if (key == "VmHWM:" && status >> value) return value;
  return 0;
}

// A header may claim any frame size: the open is refused with a message naming the file (and,
// beyond the reader's limit, the size and the limit, whatever the codec), and nothing of the
// claimed size is allocated before a frame decodes.
TEST(AviFrameSequenceTest, ClaimedHugeFramesAreRefusedWithAMessage) {
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string undecodable =
      "AVI-file: %s\n\nThe pictures of this video cannot be decoded: the %s decoder shows no "
      "picture for its first frame (a feature of the format the decoder does not support, or a "
      "damaged picture).";
  const std::string tooLarge =
      "AVI-file: %s\n\nThe video declares frames of %u x %u pixels; at most 67108864 pixels a "
      "frame can be read.";
  struct Case {
    std::uint32_t width, height;
    std::string codec;
    std::string text;  // formatted with the file (and the codec)
  };
  const std::string raw = "-c:v rawvideo -pix_fmt bgr24";
  for (const Case& c :
       {Case{16000, 16000, raw, tooLarge}, Case{16000, 16000, "-c:v mjpeg", tooLarge},
        Case{8000, 8000, raw, undecodable}, Case{100000, 100000, raw, tooLarge}}) {
    SCOPED_TRACE(c.codec + " " + std::to_string(c.width));
    const std::string clip = ClipClaimingSize(dir, c.width, c.height, c.codec);
    ASSERT_FALSE(clip.empty());
    platform::RecordingMessageService messages;
    const long peakBefore = PeakResidentKiB();
    AviFrameSequence seq(clip, nullptr);
    EXPECT_FALSE(seq.Open());
    EXPECT_LT(PeakResidentKiB() - peakBefore, 100 * 1024) << "KiB allocated while opening";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error in AVI-File");
    const std::string expected = c.text == undecodable
                                     ? platform::Format(c.text, clip, "rawvideo")
                                     : platform::Format(c.text, clip, c.width, c.height);
    EXPECT_EQ(messages.shown[0].text, expected);
    EXPECT_FALSE(seq.IsOpened());
  }
}

}  // namespace
