// Which motion JPEG pictures take what the pictures decoded before them left in the decoder: the
// tables a picture uses before it defines them, in any of its headers, and every picture from the
// first of another shape on. Such pictures are read by decoding from the start.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/video/decoder_open.h"

using platform::JpegTables;

namespace {

// Segments of a picture, each its marker and its bytes after the length.
std::string Segment(std::uint8_t marker, const std::string& body) {
  const std::size_t length = body.size() + 2;
  return std::string{'\xff', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xff)} +
         body;
}
std::string Quantisation(int table) {
  return Segment(0xdb, std::string(1, char(table)) + std::string(64, '\x01'));
}
std::string Huffman(int tableClass, int table) {
  std::string body(1, static_cast<char>(tableClass << 4 | table));
  body += '\x01' + std::string(15, '\0') + '\0';  // one code of one bit
  return Segment(0xc4, body);
}
// A frame header of one component of `quant`, `height` lines high.
std::string Frame(int quant, int height = 16) {
  return Segment(0xc0, std::string{8, 0, static_cast<char>(height), 0, 16, 1, 1, 0x11,
                                   static_cast<char>(quant)});
}
// A scan of one component with DC and AC tables `table`, then coded bytes with a stuffed 0xff.
std::string Scan(int table) {
  return Segment(0xda, std::string{1, 1, static_cast<char>(table << 4 | table), 0, 63, 0}) +
         "\x12\xff\x00\x34";
}
const std::string kStart = "\xff\xd8", kEnd = "\xff\xd9";

JpegTables Read(const std::string& bytes) {
  AVPacket p{};
  p.data = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
  p.size = static_cast<int>(bytes.size());
  return platform::ReadJpegTables(p, true);
}

TEST(JpegTablesTest, APictureLeansWhereItUsesATableBeforeItDefinesIt) {
  const std::string own = Quantisation(0) + Frame(0) + Huffman(0, 0) + Huffman(1, 0);
  const struct {
    const char* what;
    std::string picture;
    bool leans;
  } cases[] = {
      {"every table its own", kStart + own + Scan(0) + kEnd, false},
      {"no quantisation table", kStart + Frame(0) + Huffman(0, 0) + Huffman(1, 0) + Scan(0) + kEnd,
       true},
      {"a quantisation table defined after the frame header",
       kStart + Frame(0) + Quantisation(0) + Huffman(0, 0) + Huffman(1, 0) + Scan(0) + kEnd, true},
      {"a second scan with tables of another picture", kStart + own + Scan(0) + Scan(1) + kEnd,
       true},
      {"a second scan with tables defined between the scans",
       kStart + own + Scan(0) + Huffman(0, 1) + Huffman(1, 1) + Scan(1) + kEnd, false},
      {"no scan", kStart + own + kEnd, true},
      {"a segment longer than the picture", kStart + own + "\xff\xda\x7f\xff", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::LeansOnOtherPictures(Read(c.picture), true), c.leans);
  }
}

TEST(JpegTablesTest, EveryPictureFromTheFirstOfAnotherShapeOnLeans) {
  const auto picture = [](int height) {
    return Read(kStart + Quantisation(0) + Frame(0, height) + Scan(0) + kEnd);
  };
  JpegTables headless = Read(kStart + Quantisation(0) + Scan(0) + kEnd);
  EXPECT_EQ(platform::JpegPicturesLeaning({picture(16), picture(16), picture(8), picture(16)}),
            (std::vector<bool>{false, false, true, true}));
  // A picture without a frame header leans itself, and changes no shape.
  EXPECT_EQ(platform::JpegPicturesLeaning({picture(16), headless, picture(16)}),
            (std::vector<bool>{false, true, false}));
}

}  // namespace
