/*
 * Checks a bitmap kept as one block: a 40-byte header, then a colour table of 4-byte entries for 1
 * and 8 bits, then rows stored bottom up and padded to four bytes. Gamma factors belong to each
 * bitmap; correction rewrites its bits or fills its table from a source palette, and planes
 * convert the rows to top-down red, green and blue and back. A shown bitmap can share a frame's
 * rows until either one writes, and rows may be left pending, to be made by a PendingRows object
 * before any whole read. The tests then cover BMP files byte for byte, the header checks on
 * reading, the 2 GiB size limit and the paint delay.
 */
#include "sequences/dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/pending_rows.h"
#include "seq_test_util.h"

namespace {

// Writes v little-endian at offset at; the cases below use it to spoil single header fields in a
// copy of a valid file.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// Three 24-bit pixels are 9 bytes, padded to 12 per row, so two rows make 24 bytes; header bytes
// 0, 12, 14 and 20 hold the header size, planes, bit count and image size.
TEST(CDIB, CreateLaysOutHeaderTableAndPaddedRows) {
  CDIB d;
  ASSERT_TRUE(d.Create(3, 2, 24));
  EXPECT_EQ(d.RowBytes(), 12);
  EXPECT_EQ(d.ImageSize(), 24u);
  EXPECT_EQ(d.ColorsUsed(), 0);
  EXPECT_EQ(d.BlockSize(), 40u + 24u);
  const std::uint8_t* h = d.Block();
  EXPECT_EQ(h[0], 40);
  EXPECT_EQ(h[12], 1);   // planes
  EXPECT_EQ(h[14], 24);  // bit count
  EXPECT_EQ(h[20], 24);  // image size

  // Five 8-bit pixels pad to 8 bytes, and the default table of 256 entries of 4 bytes is a grey
  // ramp, so the bits start 40 + 1024 bytes into the block.
  ASSERT_TRUE(d.Create(5, 3, 8));
  EXPECT_EQ(d.RowBytes(), 8);
  EXPECT_EQ(d.ColorsUsed(), 256);
  EXPECT_TRUE(d.IsGreyRamp());
  EXPECT_EQ(d.Bits(), d.Block() + 40 + 1024);

  // 33 one-bit pixels take 5 bytes, padded to 8; entry 1 of the default 1-bit table is white.
  ASSERT_TRUE(d.Create(33, 1, 1));
  EXPECT_EQ(d.RowBytes(), 8);
  EXPECT_EQ(d.Palette()[1], (PaletteEntry{255, 255, 255, 0}));

  // A depth of 16 and a negative width are both refused before anything changes.
  EXPECT_FALSE(d.Create(4, 4, 16));
  EXPECT_FALSE(d.Create(-1, 4, 8));
  EXPECT_EQ(d.Width(), 33);  // a refused Create leaves the bitmap as it was
}

// IsGreyRamp follows the table it is given, so changing one entry (red of 7 becomes 8) clears the
// flag.
TEST(CDIB, GreyFlagFollowsTheGivenTable) {
  std::vector<PaletteEntry> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
  CDIB d;
  ASSERT_TRUE(d.Create(2, 2, 8, ramp.data(), 256));
  EXPECT_TRUE(d.IsGreyRamp());
  ramp[7].red = 8;
  ASSERT_TRUE(d.Create(2, 2, 8, ramp.data(), 256));
  EXPECT_FALSE(d.IsGreyRamp());
  // Table entries are stored blue, green, red and a reserved byte, so red of entry 7 sits at byte
  // 4*7+2.
  EXPECT_EQ(d.ColorTable()[4 * 7 + 2], 8);  // stored blue, green, red
}

TEST(CDIB, CorrectionValues) {
  struct Case {
    int c;
    double f;
    bool linear;
    int expected;
  };
  // Linear multiplies, caps at 255 and rounds down (255 x 0.5 = 127.5 gives 127); the other
  // expected values match 255·(c/255)^f rounded down, for example 128 with 2.0 gives 64.25 and 1
  // with 0.25 about 63.8.
  const Case cases[] = {{255, 2.0, false, 255},  {128, 2.0, false, 64}, {0, 2.0, false, 0},
                        {200, 1.5, true, 255},   {100, 1.5, true, 150}, {77, 1.0, false, 77},
                        {255, 0.25, false, 255}, {1, 0.25, false, 63},  {255, 0.5, true, 127}};
  for (const Case& c : cases) {
    EXPECT_EQ(CorrectComponent(c.c, c.f, c.linear), c.expected) << c.c << " " << c.f;
  }
}

// Building the tables also applies them to the bits in place, so a second call on a corrects its
// already corrected bytes once more.
TEST(CDIB, EachBitmapCorrectsWithItsOwnFactors) {
  CDIB a, b;
  ASSERT_TRUE(a.Create(2, 1, 24));
  ASSERT_TRUE(b.Create(2, 1, 24));
  std::fill(a.Bits(), a.Bits() + 6, 100);
  std::fill(b.Bits(), b.Bits() + 6, 100);
  a.SetGamma(1.5, 1.5, 1.5, true);
  // SetGamma takes red, green and blue in that order, while each stored pixel's bytes run blue,
  // green, red.
  b.SetGamma(0.5, 1.0, 2.0, true);
  a.BuildCorrectionTables();
  b.BuildCorrectionTables();
  a.BuildCorrectionTables();    // a second frame through a's unchanged tables
  EXPECT_EQ(a.Bits()[0], 225);  // 100 -> 150 -> 225
  // b: blue x2, green x1, red x0.5
  EXPECT_EQ(b.Bits()[0], 200);
  EXPECT_EQ(b.Bits()[1], 100);
  EXPECT_EQ(b.Bits()[2], 50);

  // CorrectPalette fills the table from src through the factors: green 128 x 2 and blue 200 x 1.5
  // both cap at 255, red 100 stays, and the table is no longer grey.
  CDIB p;
  ASSERT_TRUE(p.Create(1, 1, 8));
  std::vector<PaletteEntry> src(256, PaletteEntry{100, 128, 200, 0});
  p.SetGamma(1.0, 2.0, 1.5, true);
  p.CorrectPalette(src.data(), 256);
  EXPECT_EQ(p.Palette()[9], (PaletteEntry{100, 255, 255, 0}));
  EXPECT_FALSE(p.IsGreyRamp());
}

// ToPlanes writes the red plane, then green, then blue, each with the top row first: the top row
// (stored second) gives red 9 and 12, then the bottom row gives 3 and 6.
TEST(CDIB, PlanesAreTopDownRgbAndTheExactInverse) {
  CDIB d;
  ASSERT_TRUE(d.Create(2, 2, 24));
  // Stored rows bottom-up: bottom row pixels (B,G,R) = (1,2,3),(4,5,6); top row (7,8,9),(10,11,12).
  const std::uint8_t rows[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  std::memcpy(d.Bits(), rows, sizeof rows);
  std::uint8_t planes[12];
  d.ToPlanes(planes);
  const std::uint8_t expected[12] = {9, 12, 3, 6, 8, 11, 2, 5, 7, 10, 1, 4};
  EXPECT_EQ(0, std::memcmp(planes, expected, 12));
  CDIB e;
  ASSERT_TRUE(e.Create(2, 2, 24));
  e.FromPlanes(planes);
  // FromPlanes writes padding back as zero, so the round trip matches the original rows byte for
  // byte.
  EXPECT_EQ(0, std::memcmp(e.Bits(), rows, sizeof rows));
}

// A 2 x 2 colour bitmap (rows padded by 2 bytes) whose pixel bytes are 1..12.
CDIB Numbered() {
  CDIB d;
  EXPECT_TRUE(d.Create(2, 2, 24));
  const std::uint8_t rows[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  std::memcpy(d.Bits(), rows, sizeof rows);
  return d;
}

// RowsOf uses the const Bits(), and copies padding too.
std::vector<std::uint8_t> RowsOf(const CDIB& d) { return {d.Bits(), d.Bits() + d.ImageSize()}; }

// A shown image takes the frame's rows without copying them; whichever of the two writes next
// writes to rows of its own, and the other keeps the picture it had.
TEST(CDIB, ASharedPictureIsCopiedOnlyByTheBitmapThatWrites) {
  struct Case {
    const char* write;
    std::function<void(CDIB&)> apply;
  };
  const std::uint8_t planes[12] = {};
  const std::vector<Case> cases = {
      {"rows", [](CDIB& d) { d.Bits()[0] = 99; }},
      {"planes", [&](CDIB& d) { d.FromPlanes(planes); }},
      {"correction",
       [](CDIB& d) {
         d.SetGamma(2.0, 2.0, 2.0, true);
         d.BuildCorrectionTables();
       }},
      {"rows to overwrite", [](CDIB& d) { std::memset(d.BitsToOverwrite(), 0, 6); }},
      {"a new size", [](CDIB& d) { d.Create(1, 1, 24); }},
  };
  for (const Case& c : cases) {
    for (const bool writerIsTheShown : {true, false}) {
      // Each way of writing is tried from both sides of the sharing.
      SCOPED_TRACE(std::string(c.write) + (writerIsTheShown ? ", shown writes" : ", frame writes"));
      CDIB frame = Numbered();
      const std::vector<std::uint8_t> picture = RowsOf(frame);
      CDIB shown;
      shown.SharePicture(frame);
      ASSERT_TRUE(shown.SharesPictureWith(frame));
      // std::as_const picks the const accessor, since non-const Bits() is one of the writing paths
      // under test.
      EXPECT_EQ(std::as_const(shown).Bits(), std::as_const(frame).Bits()) << "no copy";
      CDIB& writer = writerIsTheShown ? shown : frame;
      const CDIB& other = writerIsTheShown ? frame : shown;
      c.apply(writer);
      EXPECT_FALSE(shown.SharesPictureWith(frame));
      // The bitmap that did not write must still hold the original 1..12 picture and a width of 2.
      EXPECT_EQ(RowsOf(other), picture);
      EXPECT_NE(RowsOf(writer), picture);
      EXPECT_EQ(other.Width(), 2);
    }
  }
  // A copied bitmap never shares: writing to it leaves the original alone.
  CDIB original = Numbered();
  // A copied bitmap gets rows of its own and does not share them with the original.
  CDIB copy = original;
  EXPECT_FALSE(copy.SharesPictureWith(original));
  copy.Bits()[0] = 99;
  EXPECT_EQ(original.Bits()[0], 1);
}

// Rows to be written whole are not copied: unshared, they are the bitmap's own as they stand;
// shared, new rows come with the same header and zero padding.
TEST(CDIB, RowsToOverwriteKeepHeaderAndPadding) {
  // Unshared, BitsToOverwrite returns the bitmap's own bytes, and the bytes it already held stay.
  CDIB frame = Numbered();
  const std::uint8_t* own = std::as_const(frame).Bits();
  EXPECT_EQ(frame.BitsToOverwrite(), own);
  EXPECT_EQ(frame.Bits()[0], 1);

  CDIB shown;
  shown.SharePicture(frame);
  // Shared, the frame gets a new buffer with the same header, while shown keeps the old rows and
  // their pointer.
  std::uint8_t* fresh = frame.BitsToOverwrite();
  EXPECT_NE(fresh, own);
  EXPECT_EQ(frame.Width(), 2);
  EXPECT_EQ(frame.Height(), 2);
  EXPECT_EQ(frame.BitCount(), 24);
  EXPECT_EQ(frame.BlockSize(), shown.BlockSize());
  EXPECT_EQ(0, std::memcmp(frame.Block(), shown.Block(), CDIB::kHeaderSize));
  for (int y = 0; y < 2; ++y) {
    // Each 2-pixel row is 6 bytes padded to 8, so bytes 6 and 7 of each row are the padding.
    EXPECT_EQ(fresh[y * 8 + 6], 0) << "padding of row " << y;
    EXPECT_EQ(fresh[y * 8 + 7], 0) << "padding of row " << y;
  }
  EXPECT_EQ(shown.Bits()[0], 1);
  EXPECT_EQ(std::as_const(shown).Bits(), own);
}

// Rows made where they are first read: each pixel made is its row number plus one, in every
// byte; a pixel not made is 0.
class RowsMadeOnRead final : public platform::PendingRows {
 public:
  RowsMadeOnRead(std::uint8_t* bits, int width, int height, int rowBytes)
      : bits_(bits), width_(width), height_(height), rowBytes_(rowBytes) {}
  // The window is given in top-down coordinates and is clipped to the bitmap; top-down row y is
  // stored at row height-1-y, and 3 bytes are filled per pixel.
  void Make(int x0, int y0, int width, int height) override {
    for (int y = std::max(0, y0); y < std::min(height_, y0 + height); ++y)
      for (int x = std::max(0, x0); x < std::min(width_, x0 + width); ++x)
        std::memset(bits_ + static_cast<std::size_t>(height_ - 1 - y) * rowBytes_ + 3 * x, y + 1,
                    3);
  }
  void MakeAll() override { Make(0, 0, width_, height_); }

 private:
  std::uint8_t* bits_;
  int width_, height_, rowBytes_;
};

// A 3 x 2 picture written through BitsToOverwrite whose rows are made on first read.
CDIB PendingPicture() {
  CDIB d;
  d.Create(3, 2, 24);
  std::uint8_t* bits = d.BitsToOverwrite();
  std::memset(bits, 0, d.ImageSize());
  d.SetPendingRows(std::make_shared<RowsMadeOnRead>(bits, 3, 2, d.RowBytes()));
  return d;
}

// Every way of reading a bitmap's rows whole has them all made first; a reader of a window has
// that window made only; rows about to be written anew are not made.
TEST(CDIB, RowsMadeOnReadAreMadeBeforeAnyWholeRead) {
  // The reference is made by calling MakeAll directly, without going through the bitmap: the
  // bottom row, stored first, holds 2 and the top row 1, with zero padding.
  const std::vector<std::uint8_t> whole = [] {
    CDIB made;
    made.Create(3, 2, 24);
    std::uint8_t* bits = made.Bits();
    std::memset(bits, 0, made.ImageSize());
    RowsMadeOnRead(bits, 3, 2, made.RowBytes()).MakeAll();
    return RowsOf(made);
  }();
  struct Case {
    const char* read;
    std::function<std::vector<std::uint8_t>(CDIB&)> rows;
  };
  // A 24-bit bitmap has no table, so its rows follow the header in the block, and a BMP file ends
  // with them.
  const Case cases[] = {
      {"Bits() const", [](CDIB& d) { return RowsOf(d); }},
      {"Bits()", [](CDIB& d) { return std::vector<std::uint8_t>(d.Bits(), d.Bits() + 24); }},
      {"Block()",
       [](CDIB& d) {
         const std::uint8_t* rows = d.Block() + CDIB::kHeaderSize;
         return std::vector<std::uint8_t>(rows, rows + 24);
       }},
      {"FileBytes()",
       [](CDIB& d) {
         const std::string file = d.FileBytes();
         return std::vector<std::uint8_t>(file.end() - 24, file.end());
       }},
      {"a copy", [](CDIB& d) { return RowsOf(CDIB(d)); }},
      {"a bitmap sharing the picture",
       [](CDIB& d) {
         CDIB shown;
         shown.SharePicture(d);
         return RowsOf(shown);
       }},
      {"a bitmap swapped with",
       [](CDIB& d) {
         CDIB other;
         other.SwapPicture(d);
         return RowsOf(other);
       }},
      {"planes",
       [](CDIB& d) {
         std::vector<std::uint8_t> planes(18);
         d.ToPlanes(planes.data());
         CDIB back;
         back.Create(3, 2, 24);
         back.FromPlanes(planes.data());
         return RowsOf(back);
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh pending picture, so a read in one case cannot make rows for
    // the next.
    CDIB d = PendingPicture();
    EXPECT_EQ(c.rows(d), whole) << c.read;
  }

  // A window: the pixel at column 1 of the top row only (stored last: rows go bottom up).
  CDIB d = PendingPicture();
  // Only the window's single pixel is made; the top row is stored second at byte 12, and column 1
  // is 3 bytes further on.
  const std::uint8_t* bits = d.BitsOf(1, 0, 1, 1);
  std::vector<std::uint8_t> window(24, 0);
  std::memset(window.data() + 12 + 3, 1, 3);
  EXPECT_EQ(std::vector<std::uint8_t>(bits, bits + 24), window);

  // Written anew: nothing is made, before or after.
  CDIB written = PendingPicture();
  // Rows fetched for overwriting are not made first, and the later read shows only the 9s written
  // here.
  std::memset(written.BitsToOverwrite(), 9, written.ImageSize());
  EXPECT_EQ(RowsOf(written), std::vector<std::uint8_t>(24, 9));
}

// At each depth the file is a 14-byte file header followed by the block, and reading it back and
// writing it again gives the same bytes.
TEST(CDIB, BmpRoundTripIsByteForByte) {
  seqtest::TempDir dir;
  for (int bits : {1, 8, 24}) {
    CDIB d;
    ASSERT_TRUE(d.Create(5, 3, bits));
    for (std::size_t i = 0; i < d.ImageSize(); ++i) d.Bits()[i] = static_cast<std::uint8_t>(i * 37);
    d.SetColorTableEntry(1, {10, 20, 30, 0});
    std::string path = dir.File("b" + std::to_string(bits) + ".bmp");
    ASSERT_TRUE(d.WriteFile(path));
    std::string first;
    ASSERT_TRUE(platform::ReadWholeFile(path, first));
    EXPECT_EQ(first.substr(0, 2), "BM");
    EXPECT_EQ(first.size(), 14 + d.BlockSize());
    CDIB r;
    ASSERT_TRUE(r.ReadFile(path));
    EXPECT_EQ(r.Width(), 5);
    EXPECT_EQ(r.BitCount(), bits);
    EXPECT_EQ(r.FileBytes(), first) << bits << " bits";
  }
}

TEST(CDIB, RefusesBitmapFilesThatDoNotHoldWhatTheirHeaderSays) {
  CDIB good;
  ASSERT_TRUE(good.Create(4, 4, 8));
  const std::string bytes = good.FileBytes();
  struct Case {
    const char* what;
    std::string bytes;
  };
  auto with32 = [&](std::size_t at, std::uint32_t v) {
    std::string s = bytes;
    Put32(s, at, v);
    return s;
  };
  // The spoiled fields are at standard BMP offsets: 10 for the bits offset, then 14 for the header
  // size, +4 width, +8 height, +16 compression and +32 colours used.
  const Case cases[] = {
      {"short file header", bytes.substr(0, 10)},
      {"no BM", "XY" + bytes.substr(2)},
      {"rows cut short", bytes.substr(0, bytes.size() - 1)},
      {"height beyond the data", with32(14 + 8, 5)},
      {"huge width", with32(14 + 4, 0x7fffffff)},
      {"compressed", with32(14 + 16, 1)},
      {"other header size", with32(14, 124)},
      {"bits offset beyond the file", with32(10, 0xffffff)},
      {"too many colours", with32(14 + 32, 300)},
      {"no columns", with32(14 + 4, 0)},
      {"no rows", with32(14 + 8, 0)},
  };
  // Every refused file must leave the 1 x 1 bitmap exactly as it was.
  for (const Case& c : cases) {
    CDIB d;
    ASSERT_TRUE(d.Create(1, 1, 24));
    EXPECT_FALSE(d.FromFileBytes(c.bytes)) << c.what;
    EXPECT_EQ(d.Width(), 1) << c.what;  // unchanged
  }
  CDIB d;
  EXPECT_TRUE(d.FromFileBytes(bytes));
}

TEST(CDIB, CanHoldStopsAtTwoGigabytesOfPaddedRowsWithoutOverflow) {
  struct Case {
    std::int64_t width, height;
    int bits;
    bool fits;
  };
  // The limit is inclusive and applies to padded rows, computed without overflow: 65536 x 32768 is
  // exactly 2^31, while 21846 x 3 = 65538 bytes pads to 65540 and goes over.
  const Case cases[] = {
      {65536, 32768, 8, true},  // exactly 2^31 bytes
      {65537, 32768, 8, false},
      {65533, 32768, 8, true},    // rows padded to 65536 bytes
      {21846, 32768, 24, false},  // 65540 bytes per row: 2^31 + 131072
      {2147483647, 2147483647, 24, false},
      {2147483647, 0, 24, true},  // no rows
      {0, 2147483647, 24, true},
      {-1, 1, 8, false},
      {2147483648, 1, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDIB::CanHold(c.width, c.height, c.bits), c.fits) << c.width << " x " << c.height;
  }
}

// SetPaintDelay caps the delay at kMaxPaintDelayMs; TakePaintWait waits only after MarkNewImage,
// for what is left of the delay since the previous paint: 200 - 50 = 150, while a repaint or a
// paint past the delay waits 0.
TEST(CDIB, PaintDelayIsBoundedAndOnlyNewImagesWait) {
  using namespace std::chrono;
  CDIB d;
  d.SetPaintDelay(100000);
  EXPECT_EQ(d.PaintDelay(), CDIB::kMaxPaintDelayMs);
  d.SetPaintDelay(200);
  auto t0 = steady_clock::now();
  d.MarkNewImage();
  EXPECT_EQ(d.TakePaintWait(t0), milliseconds(0));  // nothing painted before
  d.MarkNewImage();
  EXPECT_EQ(d.TakePaintWait(t0 + milliseconds(50)), milliseconds(150));
  EXPECT_EQ(d.TakePaintWait(t0 + milliseconds(60)), milliseconds(0));  // a repaint
  d.MarkNewImage();
  EXPECT_EQ(d.TakePaintWait(t0 + milliseconds(1000)), milliseconds(0));
}

}  // namespace
