/*
 * Tests for BldFrameSequence, which opens a raw frame file together with a text description beside
 * it and hands out frames as bottom-up bitmaps. Each test writes both files into a temporary
 * directory, opens the sequence, and checks the frames it reads, the read and seek counters, the
 * messages shown, the defaults stored in the profile, and the palette. Open has to come first:
 * before it, or after it fails, ReadFrame returns null. A RecordingMessageService set up before
 * the sequence collects each message shown.
 */
#include "sequences/bldsequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/profile.h"
#include "platform/message_service.h"
#include "platform/strings.h"
#include "seq_test_util.h"
#include "sequences/sequences_ids.h"

namespace {

// A grey frame file of `frames` frames of 3 x 2 pixels; pixel value = frame * 10 + index.
std::string GreyFrames(int frames) {
  // Frames are numbered from 1, so frame 2 holds bytes 20 to 25, and its first pixel tells which
  // frame was read.
  std::string s;
  for (int f = 1; f <= frames; ++f)
    for (int i = 0; i < 6; ++i) s += static_cast<char>(f * 10 + i);
  return s;
}

// Lines end in CR LF. Its UNITS of 0.5 is what the ReadsFramesByNumber test expects to find in
// lengthScale.
const char kGreyDsc[] = "RESOLUTION:3x2\r\nFRAMES/S:25\r\nUNITS:0.5\r\nASPECT:2\r\n";

TEST(BldFrameSequence, ColourFrameBecomesBottomUpBgrRows) {
  seqtest::TempDir dir;
  dir.Write("c.dsc", "RESOLUTION:2x2\nFRAMES/S:25\nCOLORSPACE:RGB\n");
  // Colour data comes as three 4-byte planes: red 1..4, green 5..8 and blue 9..12.
  dir.Write("c.bld", std::string("\1\2\3\4\5\6\7\10\11\12\13\14", 12));
  // The sequence is given the description's path here, not the frame file's, and still finds
  // c.bld.
  BldFrameSequence seq(dir.File("c.dsc"), nullptr);
  ASSERT_TRUE(seq.Open());
  EXPECT_EQ(seq.Frames(), 1);
  const CDIB* dib = seq.ReadFrame(1);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->BitCount(), 24);
  // Each 2-pixel row is 6 bytes padded to 8, and the bottom row comes first. The bottom-left pixel
  // is the third one, so it reads blue 11, green 7, red 3.
  const std::uint8_t expected[] = {11, 7, 3, 12, 8, 4, 0, 0, 9, 5, 1, 10, 6, 2, 0, 0};
  ASSERT_EQ(dib->ImageSize(), sizeof expected);
  EXPECT_EQ(0, std::memcmp(dib->Bits(), expected, sizeof expected));
}

TEST(BldFrameSequence, ReadsFramesByNumberSeekingOnlyWhenItMust) {
  seqtest::TempDir dir;
  dir.Write("G.DSC", kGreyDsc);
  // The description is named in upper case while the frame file is in lower case, yet Open finds
  // it. The 21-byte file holds 3 whole frames of 6 bytes.
  dir.Write("g.bld", GreyFrames(3) + "\1\2\3");  // the incomplete tail is ignored
  BldFrameSequence seq(dir.File("g.bld"), nullptr);
  EXPECT_EQ(seq.ReadFrame(1), nullptr);  // not open yet
  ASSERT_TRUE(seq.Open());
  EXPECT_EQ(seq.Frames(), 3);
  EXPECT_DOUBLE_EQ(seq.lengthScale, 0.5);  // the camera model is sized from the description
  EXPECT_DOUBLE_EQ(seq.imageWidth, 3.0);

  // A 3-pixel grey row is padded to 4 bytes, and with 2 rows the second stored row is the top one.
  auto topLeft = [](const CDIB* d) { return d->Bits()[d->RowBytes()]; };  // top row is stored last
  auto bottomRight = [](const CDIB* d) { return d->Bits()[2]; };
  struct Step {
    int number;
    bool force;
    int frame;  // expected frame shown
    int reads, seeks;
  };
  // reads and seeks are running totals. A frame number outside 1..3 keeps frame 1 without a read,
  // unless it is forced; forced, -7 reads frame 1 again, seeking back over it.
  const Step steps[] = {
      {1, false, 1, 1, 0}, {2, false, 2, 2, 0}, {3, false, 3, 3, 0},  // in order: no seek
      {3, false, 3, 3, 0},                                            // held: no read
      {3, true, 3, 4, 1},                                             // forced: read again
      {1, false, 1, 5, 2},                                            // backwards: seek
      {0, false, 1, 5, 2}, {4, false, 1, 5, 2},                       // out of range: frame 1
      {-7, true, 1, 6, 3},
  };
  for (const Step& s : steps) {
    const CDIB* d = seq.ReadFrame(s.number, s.force);
    ASSERT_NE(d, nullptr) << s.number;
    EXPECT_EQ(topLeft(d), s.frame * 10) << s.number;
    EXPECT_EQ(bottomRight(d), s.frame * 10 + 5) << s.number;
    EXPECT_TRUE(seq.IsCurrentFrame(s.frame));
    EXPECT_EQ(seq.Reads(), s.reads) << s.number;
    EXPECT_EQ(seq.Seeks(), s.seeks) << s.number;
  }
}

TEST(BldFrameSequence, RefusesMissingAndShortFilesWithAMessage) {
  struct Case {
    const char* what;
    const char* dsc;  // null: none
    const char* bld;  // null: none
    int message;
  };
  const Case cases[] = {
      {"no description", nullptr, "123456", seqid::kDscCannotOpen},
      {"no frame file", kGreyDsc, nullptr, seqid::kFrameFileCannotOpen},
      {"empty frame file", kGreyDsc, "", seqid::kFrameFileTooShort},
      {"shorter than one frame", kGreyDsc, "12345", seqid::kFrameFileTooShort},
      {"bad description", "RESOLUTION:3x2\n", "123456", seqid::kDscMissingRate},
  };
  for (const Case& c : cases) {
    seqtest::TempDir dir;
    if (c.dsc) dir.Write("s.dsc", c.dsc);
    if (c.bld) dir.Write("s.bld", c.bld);
    platform::RecordingMessageService messages;
    BldFrameSequence seq(dir.File("s.bld"), nullptr);
    EXPECT_FALSE(seq.Open()) << c.what;
    EXPECT_FALSE(seq.IsOpened()) << c.what;
    EXPECT_EQ(seq.ReadFrame(1), nullptr) << c.what;
    ASSERT_EQ(messages.shown.size(), 1u) << c.what;
    // Message ids at or above kFrameFileErrorCaption take the frame-file caption, and all lower
    // ids take the description caption.
    const int caption = c.message >= seqid::kFrameFileErrorCaption ? seqid::kFrameFileErrorCaption
                                                                   : seqid::kDscErrorCaption;
    EXPECT_EQ(messages.shown[0].caption, platform::LoadString(caption)) << c.what;
    // Only the first ten characters are compared, so the check holds however the rest of the shown
    // text is filled in.
    const std::string head = std::string(platform::LoadString(c.message)).substr(0, 10);
    EXPECT_EQ(messages.shown[0].text.substr(0, 10), head) << c.what;
  }
}

TEST(BldFrameSequence, AFileThatShrinksAfterOpeningGivesNoImage) {
  seqtest::TempDir dir;
  dir.Write("s.dsc", kGreyDsc);
  std::string bld = dir.Write("s.bld", GreyFrames(3));
  BldFrameSequence seq(bld, nullptr);
  ASSERT_TRUE(seq.Open());
  // This leaves 15 bytes: frame 2 (bytes 6..11) is still whole, but frame 3 is cut down to 3
  // bytes.
  std::filesystem::resize_file(bld, 6 * 2 + 3);
  EXPECT_NE(seq.ReadFrame(2), nullptr);
  EXPECT_EQ(seq.ReadFrame(3), nullptr);
  EXPECT_FALSE(seq.IsCurrentFrame(3));
  // The failed read of frame 3 has already written into the bitmap, so the sequence no longer
  // counts it as frame 2 either.
  EXPECT_FALSE(seq.IsCurrentFrame(2));  // the bitmap was partly overwritten
  const CDIB* again = seq.ReadFrame(2);
  ASSERT_NE(again, nullptr);
  // With rows of 4 bytes, index 4 is where the second stored row starts, which is the top line.
  EXPECT_EQ(again->Bits()[4], 20);  // top line, first pixel of frame 2
}

TEST(BldFrameSequence, OnlyASequenceThatOpenedStoresItsUnitsAsDefaults) {
  seqtest::TempDir dir;
  AnaProfile profile(dir.File("s.ini").c_str());
  g_Profile = &profile;
  // A stored value of 0.25 lets the test see whether the failed open below overwrites it.
  profile.WriteValue(key::kSection, key::kDefaultUnits, 0.25);
  {
    platform::RecordingMessageService messages;
    BldFrameSequence failed(dir.File("none.bld"), nullptr);
    EXPECT_FALSE(failed.Open());
  }
  EXPECT_FLOAT_EQ(DefaultUnits(), 0.25f);  // untouched by the sequence that failed
  dir.Write("s.dsc", "RESOLUTION:3x2\nFRAMES/S:25\nUNITS:0.75\nASPECT:1.5\n");
  dir.Write("s.bld", GreyFrames(1));
  {
    BldFrameSequence seq(dir.File("s.bld"), nullptr);
    ASSERT_TRUE(seq.Open());
  }
  EXPECT_FLOAT_EQ(DefaultUnits(), 0.75f);
  EXPECT_FLOAT_EQ(DefaultRatio(), 1.5f);
  dir.Write("t.dsc", "RESOLUTION:3x2\nFRAMES/S:25\n");
  dir.Write("t.bld", GreyFrames(1));
  BldFrameSequence next(dir.File("t.bld"), nullptr);
  ASSERT_TRUE(next.Open());
  // t.dsc gives no UNITS or ASPECT, so they come from the defaults stored when the previous
  // sequence opened.
  EXPECT_FLOAT_EQ(next.fsData.units, 0.75f);  // the closed sequence's units
  EXPECT_FLOAT_EQ(next.fsData.aspect, 1.5f);
  g_Profile = nullptr;
}

TEST(BldFrameSequence, PreparePaletteGivesTheGreyRamp) {
  seqtest::TempDir dir;
  dir.Write("s.dsc", kGreyDsc);
  dir.Write("s.bld", GreyFrames(1));
  BldFrameSequence seq(dir.File("s.bld"), nullptr);
  ASSERT_TRUE(seq.Open());
  // Spoiling entry 5 and clearing the flag shows that PreparePalette rebuilds the table instead of
  // keeping what it finds.
  seq.colorTable[5] = {1, 2, 3, 0};
  seq.colorTableIsGrey = false;
  seq.PreparePalette();
  EXPECT_TRUE(seq.colorTableIsGrey);
  EXPECT_EQ(seq.colorTable[5], (PaletteEntry{5, 5, 5, 0}));
  EXPECT_EQ(seq.displayPalette[35], (PaletteEntry{2, 2, 2, 0}));  // the ramp, spread over 212
  EXPECT_FALSE(seq.NeedsColorReduction());
}

// Bytes that tell their offset (modulo a prime, so no frame repeats the one before it).
std::string CountingBytes(std::size_t size) {
  std::string s(size, '\0');
  // A grey 640 x 480 frame is 307200 bytes, which is 227 mod 251, so frame 2 starts at byte value
  // 227 rather than at 0.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

// Frame `number` as the frame-file layout reads it: width x height bytes a plane from offset
// (number - 1) x frame bytes, top line first, colour as red, green and blue planes; the bitmap is
// bottom-up with blue, green, red pixels.
void ExpectFrameReadAtItsOffset(BldFrameSequence& seq, int number, const std::string& file,
                                const char* what) {
  const CDIB* dib = seq.ReadFrame(number);
  ASSERT_NE(dib, nullptr) << what << " frame " << number;
  const std::size_t w = seq.Width(), h = seq.Height();
  const std::size_t planes = seq.IsColour() ? 3 : 1;
  // For example, frame 3 of a grey 640 x 480 file starts at 2 x 307200 = 614400.
  const std::size_t start = static_cast<std::size_t>(number - 1) * w * h * planes;
  int wrong = 0;
  for (std::size_t y = 0; y < h; ++y) {
    // Line y, counted from the top, is stored as bitmap row h - 1 - y.
    const std::uint8_t* row = dib->Bits() + (h - 1 - y) * dib->RowBytes();
    for (std::size_t x = 0; x < w; ++x)
      for (std::size_t p = 0; p < planes; ++p) {
        const auto expected = static_cast<std::uint8_t>(file[start + p * w * h + y * w + x]);
        // The bitmap stores the planes in reverse order, so red, plane 0, lands in the last byte
        // of the pixel. For grey, planes is 1 and the byte is simply x.
        wrong += row[x * planes + (planes - 1 - p)] != expected;
      }
  }
  EXPECT_EQ(wrong, 0) << what << " frame " << number;
}

// Descriptions written by hand beside frame files exported by another program: each that the
// file disagrees with is told once, naming both files, and is still read as it says; one that
// agrees opens without a word.
TEST(BldFrameSequence, TellsOnceWhenTheFileDoesNotHoldTheFramesItsDescriptionGives) {
  struct Case {
    const char* what;
    std::string dsc;
    std::size_t bytes;  // the frame file's size
    int frames;         // frames opened
    float rate;
    std::vector<std::string> told;  // in the message; none: no message
  };
  const std::string kHead = "# exported\r\nresolution : 640 X 480\r\n\tFrames/s:\t25\r\n";
  // In the first case, 5 x 641 x 480 = 1538400 bytes hold 5 frames of 307200 bytes with 2400 left
  // over. In the second, 3 x 307200 + 308160 gives 4 whole frames with 960 left over. "RGB " with
  // a trailing blank is not taken as colour, so 4 colour frames are read as 12 grey ones.
  const Case cases[] = {
      {"a size typo: 5 frames 641 pixels wide",
       kHead + "FRAMES: 5\r\n",
       5 * 641 * 480,
       5,
       25.0f,
       {"1538400 bytes: 5 whole frames of 640 x 480 pixels, GREY (307200 bytes a frame), and "
        "2400 bytes more",
        "- 2400 bytes make no whole frame",
        "RESOLUTION \"640 X 480\", COLORSPACE none, FRAMES \"5\", FRAMES/S \"25\"",
        "opened with 5 frames of 640 x 480 pixels, GREY, at 25 frames/s"}},
      {"one 642 x 480 frame among 640 x 480 ones",
       kHead,
       3 * 640 * 480 + 642 * 480,
       4,
       25.0f,
       {"- 960 bytes make no whole frame", "FRAMES none"}},
      {"a frame missing in the middle",
       kHead + "FRAMES: 20\r\n",
       19 * 640 * 480,
       19,
       25.0f,
       {"- FRAMES says 20 frames, the file holds 19 whole frames"}},
      {"a blank after RGB: colour frames read as grey",
       kHead + "COLORSPACE: RGB \r\nFRAMES: 4\r\n",
       4 * 3 * 640 * 480,
       12,
       25.0f,
       {"COLORSPACE \"RGB \"", "- FRAMES says 4 frames, the file holds 12 whole frames",
        "opened with 12 frames of 640 x 480 pixels, GREY"}},
      {"a tab after RGB",
       kHead + "colorspace:RGB\t\r\nframes:4\r\n",
       4 * 3 * 640 * 480,
       12,
       25.0f,
       {"COLORSPACE \"RGB\t\"", "- FRAMES says 4 frames, the file holds 12 whole frames"}},
      {"a comma in the rate",
       "RESOLUTION:640x480\nFRAMES/S: 29,97\nFRAMES:3\nUNITS:0.5\n",
       3 * 640 * 480,
       3,
       29.0f,
       {"- FRAMES/S: \"29,97\" is not wholly a number; 29 was read.", "at 29 frames/s"}},
      {"numbers that are more than numbers",
       "RESOLUTION:640x480 px\nFRAMES/S:25\nFRAMES:3.0\nASPECT:1,5\n",
       3 * 640 * 480,
       3,
       25.0f,
       {"- RESOLUTION: \"640x480 px\" is not wholly a number; 640x480 was read.",
        "- FRAMES: \"3.0\" is not wholly a number; 3 was read.",
        "- ASPECT: \"1,5\" is not wholly a number; 1 was read."}},
      {"colour frames that agree, by hand with CR LF, tabs, a comment and any case",
       kHead + "COLORSPACE:\trgb\r\n  frames :  3 \r\n# FRAMES: 7\r\nunits: 0.25\r\n",
       3 * 3 * 640 * 480,
       3,
       25.0f,
       {}},
  };
  for (const Case& c : cases) {
    seqtest::TempDir dir;
    dir.Write("walk.dsc", c.dsc);
    const std::string file = CountingBytes(c.bytes);
    const std::string bld = dir.Write("walk.bld", file);
    platform::RecordingMessageService messages;
    BldFrameSequence seq(bld, nullptr);
    ASSERT_TRUE(seq.Open()) << c.what;
    EXPECT_EQ(seq.Frames(), c.frames) << c.what;
    EXPECT_FLOAT_EQ(seq.FramesPerSecond(), c.rate) << c.what;
    if (c.told.empty()) {
      EXPECT_TRUE(messages.shown.empty()) << c.what << ": " << messages.shown[0].text;
    } else {
      ASSERT_EQ(messages.shown.size(), 1u) << c.what;
      const std::string& text = messages.shown[0].text;
      EXPECT_EQ(messages.shown[0].caption, "Frame file and description disagree");
      // rfind from position 0 finds the text only at the start, so this checks that the message
      // begins by naming both files.
      EXPECT_EQ(text.rfind("Frame file: " + bld + "\nDescription: " + dir.File("walk.dsc"), 0), 0u)
          << c.what << ": " << text;
      for (const std::string& part : c.told)
        EXPECT_NE(text.find(part), std::string::npos) << c.what << ": " << part << "\n" << text;
    }
    // Reading the first, second and last frames at the offsets the description implies shows that
    // even a disagreeing description is read as it says: a file written 641 pixels wide is still
    // read at 640.
    for (int n : {1, 2, c.frames}) ExpectFrameReadAtItsOffset(seq, n, file, c.what);
  }
}

}  // namespace
