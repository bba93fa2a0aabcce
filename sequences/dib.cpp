/*
 * CDIB keeps a bitmap as one shared block: the information header, the colour table, then the
 * rows, stored bottom line first and each padded to 4 bytes. Copies of a CDIB share the block.
 * Writes go through Own or BitsToOverwrite, which copy the block only while another holder still
 * shares it. Rows still to be made (block_.pending) are made before their bytes are read or
 * copied. File input and output put a file header before the same block. Gamma correction changes
 * the palette for 8-bit bitmaps and uses lookup tables for 24-bit ones, and plane helpers convert
 * between red, green and blue planes and the interleaved rows.
 */
#include "sequences/dib.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/files.h"

namespace {

// Set through SetGammaDefaults; every CDIB constructed while it is not null takes its gamma from
// it.
GammaDefaults* g_gammaDefaults = nullptr;

// Offsets of the information header's fields.
constexpr int kOffSize = 0;
// Offsets within the 40-byte information header, which the block begins with.
constexpr int kOffWidth = 4;
constexpr int kOffHeight = 8;
constexpr int kOffPlanes = 12;
constexpr int kOffBitCount = 14;
constexpr int kOffCompression = 16;
constexpr int kOffImageSize = 20;
constexpr int kOffColorsUsed = 32;

// Offsets of the file header's fields.
constexpr int kOffFileSize = 2;
constexpr int kOffBitsOffset = 10;

// Fields are stored little-endian, lowest byte first, as the bitmap format lays them out.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Reads little-endian fields back; widening before shifting keeps the high bytes from being lost
// in a narrow int.
std::uint32_t Get16(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// Rows are padded to whole 32-bit words: width 5 at 24 bits gives (120 + 31) / 32 = 4 words, 16
// bytes, 15 of them pixels and 1 padding; width 3 at 1 bit gives 4 bytes.
std::uint64_t RowBytesFor(std::uint64_t width, int bitCount) {
  return ((width * static_cast<std::uint64_t>(bitCount) + 31) / 32) * 4;
}

// Two entries for 1 bit, 256 for 8 bits; 24-bit bitmaps carry no table.
int TableEntriesFor(int bitCount) { return bitCount == 1 ? 2 : bitCount == 8 ? 256 : 0; }

// Interleaving the colour planes is most of the cost of showing a colour frame; where the
// compiler can, it builds these two loops also for processors with byte shuffles.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ZORVAT_ROW_KERNEL \
  __attribute__((noinline, target_clones("default", "arch=x86-64-v2"), optimize("O3")))
#else
#define ZORVAT_ROW_KERNEL
#endif

// Stored 24-bit pixels are blue, green, red; r, g and b point at the same row in each of the three
// planes.
ZORVAT_ROW_KERNEL void PlanesToRow(std::uint8_t* dst, const std::uint8_t* r, const std::uint8_t* g,
                                   const std::uint8_t* b, std::size_t w) {
  for (std::size_t x = 0; x < w; ++x, dst += 3) {
    dst[0] = b[x];
    dst[1] = g[x];
    dst[2] = r[x];
  }
}

// The inverse of PlanesToRow: one stored row is split into the same row of each plane.
ZORVAT_ROW_KERNEL void RowToPlanes(const std::uint8_t* src, std::uint8_t* r, std::uint8_t* g,
                                   std::uint8_t* b, std::size_t w) {
  for (std::size_t x = 0; x < w; ++x, src += 3) {
    b[x] = src[0];
    g[x] = src[1];
    r[x] = src[2];
  }
}

}  // namespace

// Returns the previous defaults so that a caller can put them back.
GammaDefaults* SetGammaDefaults(GammaDefaults* defaults) {
  GammaDefaults* old = g_gammaDefaults;
  g_gammaDefaults = defaults;
  return old;
}

GammaDefaults* GetGammaDefaults() { return g_gammaDefaults; }

// Linear: c times f, so 100 at 1.5 gives 150 and 200 at 1.5 gives 300, clamped to 255. Otherwise
// 255 * (c / 255)^f, so 64 at f = 2 gives 16.06, floored to 16, while 0 and 255 stay fixed. A
// factor of exactly 1 returns c unchanged.
std::uint8_t CorrectComponent(int c, double f, bool linear) {
  if (f == 1.0) return static_cast<std::uint8_t>(c);
  double v;
  if (linear) {
    v = c * f;
  } else {
    v = 255.0 / std::pow(255.0, f) * std::pow(static_cast<double>(c), f);
  }
  // The small allowance keeps exact results such as 255 from truncating to 254 through rounding.
  v = std::floor(v + 1e-9);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Sides must fit in int32 and the padded image in kMaxImageBytes. A height of 0 passes without
// dividing, and a width of 0 gives rows of 0 bytes.
bool CDIB::CanHold(std::int64_t width, std::int64_t height, int bitCount) {
  constexpr std::int64_t kMaxSide = std::numeric_limits<std::int32_t>::max();
  if (width < 0 || height < 0 || bitCount < 1 || width > kMaxSide || height > kMaxSide) {
    return false;
  }
  // Below 2^31 x 24 bits the row fits in 64 bits, and a product beyond the limit is caught by
  // dividing instead of multiplying.
  const std::uint64_t row = RowBytesFor(static_cast<std::uint64_t>(width), bitCount);
  return height == 0 || row <= kMaxImageBytes / static_cast<std::uint64_t>(height);
}

// Only the gamma is taken from the defaults; the bitmap stays empty until Create or FromFileBytes.
CDIB::CDIB() {
  if (g_gammaDefaults) gamma_ = g_gammaDefaults->Get();
}

// A copy of Storage is a deep copy, not a share: the source's pending rows are made first, so the
// copy holds every pixel and has nothing pending.
CDIB::Storage::Storage(const Storage& other) { *this = other; }

CDIB::Storage& CDIB::Storage::operator=(const Storage& other) {
  if (this == &other) return *this;
  pending.reset();
  if (!other.bytes) {
    bytes.reset();
    size = 0;
    return *this;
  }
  if (other.pending) other.pending->MakeAll();
  bytes = std::make_shared_for_overwrite<std::uint8_t[]>(other.size);
  size = other.size;
  std::memcpy(bytes.get(), other.bytes.get(), size);
  return *this;
}

// Replaces the block and drops what was pending. `zeroed` chooses value-initialised bytes over
// bytes left for the caller to overwrite.
void CDIB::NewBlock(std::size_t size, bool zeroed) {
  block_.pending.reset();
  block_.bytes = zeroed ? std::make_shared<std::uint8_t[]>(size)
                        : std::make_shared_for_overwrite<std::uint8_t[]>(size);
  block_.size = size;
}

// Copy on write. Returns the start of the block, header included, or null for an empty bitmap.
// Pending rows are made before the copy, so the new block gets full pixels.
std::uint8_t* CDIB::Own() {
  if (!block_.bytes) return nullptr;
  // Written rows are the bitmap's own: what is still to be made is made first.
  MakePendingRows();
  block_.pending.reset();
  if (block_.bytes.use_count() > 1) {
    const std::shared_ptr<std::uint8_t[]> shared = block_.bytes;
    NewBlock(block_.size, false);
    std::memcpy(block_.bytes.get(), shared.get(), block_.size);
  } else {
    // The other holder, perhaps on another thread, let go: its reads come before these writes.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return block_.bytes.get();
}

// For callers that write every pixel. Pending is dropped first so no rows are made only to be
// overwritten. A shared block is replaced by one with only the header and table copied.
std::uint8_t* CDIB::BitsToOverwrite() {
  if (!block_.bytes) return nullptr;
  // Every pixel is written anew: nothing still to be made is wanted.
  block_.pending.reset();
  if (block_.bytes.use_count() == 1) return Bits();
  const std::size_t head = kHeaderSize + 4 * static_cast<std::size_t>(ColorsUsed());
  const std::shared_ptr<std::uint8_t[]> shared = block_.bytes;
  NewBlock(block_.size, false);
  std::memcpy(block_.bytes.get(), shared.get(), head);
  // The rows' padding is never a pixel: it stays zero, as in every bitmap, for files and hashes.
  const std::size_t used = (static_cast<std::size_t>(Width()) * BitCount() + 7) / 8;
  const std::size_t row = RowBytes();
  if (used < row) {
    std::uint8_t* bits = block_.bytes.get() + head;
    for (int y = 0; y < Height(); ++y) std::memset(bits + y * row + used, 0, row - used);
  }
  return block_.bytes.get() + head;
}

// An empty bitmap reads 0 in every field, so its width, height and depth are 0.
std::uint32_t CDIB::HeaderField(int offset) const {
  return block_.bytes ? Get32(block_.bytes.get() + offset) : 0;
}

int CDIB::Width() const { return static_cast<int>(HeaderField(kOffWidth)); }
int CDIB::Height() const { return static_cast<int>(HeaderField(kOffHeight)); }
int CDIB::BitCount() const {
  return block_.bytes ? static_cast<int>(Get16(block_.bytes.get() + kOffBitCount)) : 0;
}
int CDIB::RowBytes() const { return static_cast<int>(RowBytesFor(Width(), BitCount())); }
int CDIB::ColorsUsed() const { return static_cast<int>(HeaderField(kOffColorsUsed)); }

// Goes through Own, so even a read through this pointer copies a shared block. The const version
// below makes pending rows without copying.
std::uint8_t* CDIB::Bits() {
  return block_.bytes ? Own() + kHeaderSize + 4 * ColorsUsed() : nullptr;
}
const std::uint8_t* CDIB::Bits() const {
  MakePendingRows();
  return block_.bytes ? block_.bytes.get() + kHeaderSize + 4 * ColorsUsed() : nullptr;
}

// Only the rectangle asked for is made from pending rows; pixels outside it may not be made yet.
const std::uint8_t* CDIB::BitsOf(int x0, int y0, int width, int height) const {
  if (block_.pending) block_.pending->Make(x0, y0, width, height);
  return block_.bytes ? block_.bytes.get() + kHeaderSize + 4 * ColorsUsed() : nullptr;
}

// Needs a block of at least kHeaderSize bytes: Own gives null without one, so callers make the
// block with NewBlock first.
void CDIB::SetHeader(int width, int height, int bitCount, int colours) {
  std::uint8_t* h = Own();
  std::memset(h, 0, kHeaderSize);
  Put32(h + kOffSize, kHeaderSize);
  Put32(h + kOffWidth, static_cast<std::uint32_t>(width));
  Put32(h + kOffHeight, static_cast<std::uint32_t>(height));
  Put16(h + kOffPlanes, 1);
  Put16(h + kOffBitCount, static_cast<std::uint32_t>(bitCount));
  Put32(h + kOffCompression, 0);
  Put32(h + kOffImageSize, static_cast<std::uint32_t>(RowBytesFor(width, bitCount) * height));
  Put32(h + kOffColorsUsed, static_cast<std::uint32_t>(colours));
}

// Only 1, 8 and 24 bits. The block is zeroed, so every pixel starts at 0. A given table fills up
// to the table's size, and missing entries stay zero. Without one, 1 bit gets entries 0 and 255
// and 8 bits a grey ramp from 0 to 255.
bool CDIB::Create(int width, int height, int bitCount, const PaletteEntry* table, int tableSize) {
  if (bitCount != 1 && bitCount != 8 && bitCount != 24) return false;
  if (!CanHold(width, height, bitCount)) return false;
  const std::uint64_t image = RowBytesFor(width, bitCount) * static_cast<std::uint64_t>(height);
  const int colours = TableEntriesFor(bitCount);
  NewBlock(kHeaderSize + 4 * colours + image, true);
  SetHeader(width, height, bitCount, colours);
  std::uint8_t* t = ColorTable();
  if (colours > 0 && table && tableSize > 0) {
    for (int i = 0; i < std::min(colours, tableSize); ++i) {
      t[4 * i] = table[i].blue;
      t[4 * i + 1] = table[i].green;
      t[4 * i + 2] = table[i].red;
      t[4 * i + 3] = table[i].flags;
    }
  } else if (colours > 0) {
    const int step = colours == 2 ? 255 : 1;
    for (int i = 0; i < colours; ++i) {
      t[4 * i] = t[4 * i + 1] = t[4 * i + 2] = static_cast<std::uint8_t>(i * step);
    }
  }
  UpdateGreyFlag();
  return true;
}

// A 1-bit table is never grey, nor an 8-bit one with any entry off the ramp, such as entry 7
// reading 8.
void CDIB::UpdateGreyFlag() {
  // Only a full 256-entry ramp makes the table grey; the filters then work on the indices.
  grey_ = ColorsUsed() == 256;
  const std::uint8_t* t = std::as_const(*this).ColorTable();
  for (int i = 0; grey_ && i < 256; ++i) {
    grey_ = t[4 * i] == i && t[4 * i + 1] == i && t[4 * i + 2] == i;
  }
}

// Each entry is turned back from the stored blue, green, red, flags byte order.
std::vector<PaletteEntry> CDIB::Palette() const {
  std::vector<PaletteEntry> out;
  if (!block_.bytes) return out;
  const std::uint8_t* t = ColorTable();
  for (int i = 0; i < ColorsUsed(); ++i) {
    out.push_back({t[4 * i + 2], t[4 * i + 1], t[4 * i], t[4 * i + 3]});
  }
  return out;
}

// An index outside the table, or an empty bitmap, changes nothing.
void CDIB::SetColorTableEntry(int index, const PaletteEntry& e) {
  if (!block_.bytes || index < 0 || index >= ColorsUsed()) return;
  std::uint8_t* t = ColorTable() + 4 * index;
  t[0] = e.blue;
  t[1] = e.green;
  t[2] = e.red;
  t[3] = e.flags;
  UpdateGreyFlag();
}

// Pending rows are made first, so the file holds every pixel. The pixel offset is the file header,
// information header and table, as the block lays them out.
std::string CDIB::FileBytes() const {
  std::string out;
  if (!block_.bytes) return out;
  MakePendingRows();
  const std::size_t total = kFileHeaderSize + block_.size;
  out.assign(kFileHeaderSize, '\0');
  auto* h = reinterpret_cast<std::uint8_t*>(out.data());
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + kOffFileSize, static_cast<std::uint32_t>(total));
  Put32(h + kOffBitsOffset,
        static_cast<std::uint32_t>(kFileHeaderSize + kHeaderSize + 4 * ColorsUsed()));
  out.append(reinterpret_cast<const char*>(block_.bytes.get()), block_.size);
  return out;
}

// An empty bitmap fails with the message "empty bitmap" instead of writing a file of no pixels.
bool CDIB::WriteFile(const std::string& path, std::string* error) const {
  if (!block_.bytes) {
    if (error) *error = "empty bitmap";
    return false;
  }
  return platform::WriteFileAtomically(path, FileBytes(), error);
}

bool CDIB::ReadFile(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  return FromFileBytes(bytes);
}

// Every check runs before NewBlock, so a rejected file leaves the bitmap as it was. A height of 0
// or less, which includes top-down files, is rejected.
bool CDIB::FromFileBytes(const std::string& bytes) {
  const auto* f = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::uint64_t size = bytes.size();
  if (size < kFileHeaderSize + kHeaderSize || f[0] != 'B' || f[1] != 'M') return false;
  const std::uint8_t* h = f + kFileHeaderSize;
  // Only the plain 40-byte header of uncompressed bottom-up bitmaps is taken.
  const std::uint32_t headerSize = Get32(h + kOffSize);
  const auto width = static_cast<std::int32_t>(Get32(h + kOffWidth));
  const auto height = static_cast<std::int32_t>(Get32(h + kOffHeight));
  const std::uint32_t planes = Get16(h + kOffPlanes);
  const int bitCount = static_cast<int>(Get16(h + kOffBitCount));
  const std::uint32_t compression = Get32(h + kOffCompression);
  const std::uint32_t colorsUsed = Get32(h + kOffColorsUsed);
  if (headerSize != kHeaderSize || planes != 1 || compression != 0) return false;
  if (bitCount != 1 && bitCount != 8 && bitCount != 24) return false;
  // An image without pixels shows nothing, and its row count alone could make every later pass
  // over the rows run for seconds.
  if (width <= 0 || height <= 0 || !CanHold(width, height, bitCount)) return false;
  const int maxColours = TableEntriesFor(bitCount);
  // A count of 0 means the full table. An 8-bit file with 16 entries copies those 16, and the
  // other 240 stay zero from the zeroed block.
  const std::uint64_t fileColours = colorsUsed == 0 ? maxColours : colorsUsed;
  if (fileColours > static_cast<std::uint64_t>(maxColours) && bitCount != 24) return false;
  // A 24-bit file may still carry colorsUsed entries: they are counted so that the pixel offset is
  // checked past them, but they are never copied.
  const std::uint64_t tableBytes = bitCount == 24 ? 4ull * colorsUsed : 4 * fileColours;
  const std::uint64_t image = RowBytesFor(width, bitCount) * static_cast<std::uint64_t>(height);
  const std::uint64_t tableStart = kFileHeaderSize + kHeaderSize;
  std::uint64_t bitsOffset = Get32(f + kOffBitsOffset);
  // A pixel offset of 0 is taken to mean right after the table.
  if (bitsOffset == 0) bitsOffset = tableStart + tableBytes;
  if (tableStart + tableBytes > size || bitsOffset < tableStart + tableBytes || bitsOffset > size ||
      size - bitsOffset < image) {
    return false;
  }

  // The block is rebuilt in this program's own layout: a full table for 1 and 8 bits, none for
  // 24, the rows right after it.
  const int colours = maxColours;
  NewBlock(kHeaderSize + 4 * colours + image, true);
  SetHeader(width, height, bitCount, colours);
  if (bitCount != 24) {
    std::memcpy(ColorTable(), f + tableStart, static_cast<std::size_t>(4 * fileColours));
  }
  std::memcpy(Bits(), f + bitsOffset, static_cast<std::size_t>(image));
  UpdateGreyFlag();
  return true;
}

// Marks the change so that the next BuildCorrectionTables or CorrectPalette call works from the
// new factors.
void CDIB::SetGamma(double red, double green, double blue, bool linear) {
  gamma_ = {red, green, blue, linear};
  gammaChanged_ = true;
}

// Works from `source`, the uncorrected palette, not from the current table, so correcting again
// does not compound. Entries past `n` are kept as they are.
void CDIB::CorrectPalette(const PaletteEntry* source, int size) {
  if (!block_.bytes || BitCount() != 8 || !source) return;
  const int n = std::min(size, ColorsUsed());
  const std::uint8_t* table = std::as_const(*this).ColorTable();
  const std::size_t bytes = 4 * static_cast<std::size_t>(ColorsUsed());  // 256 entries at most
  std::array<std::uint8_t, 4 * 256> corrected;
  std::copy_n(table, bytes, corrected.begin());
  for (int i = 0; i < n; ++i) {
    corrected[4 * i] = CorrectComponent(source[i].blue, gamma_.blue, gamma_.linear);
    corrected[4 * i + 1] = CorrectComponent(source[i].green, gamma_.green, gamma_.linear);
    corrected[4 * i + 2] = CorrectComponent(source[i].red, gamma_.red, gamma_.linear);
  }
  // A table that stays as it is leaves shared rows shared.
  if (!std::equal(corrected.begin(), corrected.begin() + bytes, table))
    std::copy_n(corrected.begin(), bytes, ColorTable());
  gammaChanged_ = false;
  UpdateGreyFlag();
}

// Nothing is done while every factor is 1. The tables are rebuilt only after SetGamma, and each
// call runs every current pixel through them in place, blue through tables_[2] and red through
// tables_[0].
void CDIB::BuildCorrectionTables() {
  if (!block_.bytes || BitCount() != 24) return;
  if (gamma_.red == 1.0 && gamma_.green == 1.0 && gamma_.blue == 1.0) return;
  if (gammaChanged_) {
    const double f[3] = {gamma_.red, gamma_.green, gamma_.blue};
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 256; ++c) tables_[k][c] = CorrectComponent(c, f[k], gamma_.linear);
    }
    gammaChanged_ = false;
  }
  const int w = Width();
  const int h = Height();
  const int row = RowBytes();
  std::uint8_t* bits = Bits();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = bits + static_cast<std::size_t>(y) * row;
    for (int x = 0; x < w; ++x, p += 3) {
      p[0] = tables_[2][p[0]];
      p[1] = tables_[1][p[1]];
      p[2] = tables_[0][p[2]];
    }
  }
}

// `planes` must hold 3 * width * height bytes: red, green, then blue, each plane top row first.
// Bitmaps of other depths leave it untouched.
void CDIB::ToPlanes(std::uint8_t* planes) const {
  if (!block_.bytes || BitCount() != 24 || !planes) return;
  const std::size_t w = Width();
  const std::size_t h = Height();
  const std::size_t plane = w * h;
  const std::size_t row = RowBytes();
  const std::uint8_t* bits = Bits();
  for (std::size_t y = 0; y < h; ++y) {
    // The top row of the planes is the last stored row of the bitmap.
    const std::uint8_t* src = bits + (h - 1 - y) * row;
    std::uint8_t* r = planes + y * w;
    RowToPlanes(src, r, r + plane, r + 2 * plane, w);
  }
}

// Only 24-bit bitmaps are filled from whole planes; FromPlaneRows also takes 8 bits, as a single
// plane.
void CDIB::FromPlanes(const std::uint8_t* planes) {
  if (BitCount() == 24) FromPlaneRows(0, Height(), planes);
}

// `planes` holds rowCount rows per plane, so the planes lie w * rowCount bytes apart even when
// fewer rows fit. With height 100, firstRow 96 and rowCount 8, only 4 rows are written, yet green
// is still read 8 rows after red. Rows past the bottom are dropped.
void CDIB::FromPlaneRows(int firstRow, int rowCount, const std::uint8_t* planes) {
  const int depth = BitCount();
  if (!block_.bytes || (depth != 24 && depth != 8) || !planes || firstRow < 0 || rowCount <= 0) {
    return;
  }
  const std::size_t w = Width();
  const std::size_t h = Height();
  const std::size_t count =
      std::min<std::size_t>(rowCount, h > static_cast<std::size_t>(firstRow) ? h - firstRow : 0);
  const std::size_t plane = w * static_cast<std::size_t>(rowCount);
  const std::size_t row = RowBytes();
  // Rows shared with another bitmap are not copied when every one of them is written.
  std::uint8_t* bits = firstRow == 0 && count == h ? BitsToOverwrite() : Bits();
  for (std::size_t i = 0; i < count; ++i) {
    // Image row firstRow + i is stored counted from the bottom.
    std::uint8_t* dst = bits + (h - 1 - (firstRow + i)) * row;
    const std::uint8_t* r = planes + i * w;
    if (depth == 24) {
      PlanesToRow(dst, r, r + plane, r + 2 * plane, w);
    } else {
      std::memcpy(dst, r, w);
    }
  }
}

// Clamped to 0 through kMaxPaintDelayMs.
void CDIB::SetPaintDelay(int ms) { paintDelayMs_ = std::clamp(ms, 0, kMaxPaintDelayMs); }

// Keeps paints of new images at least paintDelayMs_ apart. With a delay of 40, a paint at 0 and a
// new image at 10, the wait is 30 and the next is due from 40: a new image at 45 waits until 80.
// The first paint never waits, and a call without a new image gives 0.
std::chrono::milliseconds CDIB::TakePaintWait(std::chrono::steady_clock::time_point now) {
  using std::chrono::milliseconds;
  if (!newImage_) return milliseconds(0);
  newImage_ = false;
  milliseconds wait(0);
  if (paintDelayMs_ > 0 && lastNewPaint_ != std::chrono::steady_clock::time_point{}) {
    auto due = lastNewPaint_ + milliseconds(paintDelayMs_);
    if (due > now) wait = std::chrono::duration_cast<milliseconds>(due - now);
  }
  lastNewPaint_ = now + wait;
  return wait;
}
