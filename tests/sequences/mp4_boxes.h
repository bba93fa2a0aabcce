#pragma once

// Edits of an MP4 file's boxes, for fixtures that a muxer does not write: tables that lie about
// their samples. The file is held whole as a string; its movie box must come after the media
// data, so that growing or shrinking it moves no sample.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace videotest {

inline std::uint32_t Get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

inline void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 3; i >= 0; --i, v >>= 8) b[at + i] = static_cast<char>(v & 0xff);
}

// The offsets of the boxes on `path` of box types, outermost first; shorter when one is missing.
inline std::vector<std::size_t> BoxPath(const std::string& b,
                                        const std::vector<std::string>& path) {
  std::vector<std::size_t> found;
  std::size_t begin = 0, end = b.size();
  for (const std::string& type : path) {
    std::size_t at = begin;
    while (at + 8 <= end && b.compare(at + 4, 4, type) != 0) {
      const std::size_t size = Get32(b, at);
      if (size < 8) return found;
      at += size;
    }
    if (at + 8 > end) return found;
    found.push_back(at);
    begin = at + 8;
    end = at + Get32(b, at);
  }
  return found;
}

// The offset of a box of the video track's sample table ("stsz", "ctts" ...), or npos.
inline std::size_t SampleTableBox(const std::string& b, const std::string& type) {
  const std::vector<std::string> path{"moov", "trak", "mdia", "minf", "stbl", type};
  const std::vector<std::size_t> found = BoxPath(b, path);
  return found.size() == path.size() ? found.back() : std::string::npos;
}

// Shortens the full box at `at` to `keep` bytes and turns the rest of it into a free box, so that
// nothing after it moves.
inline void Shorten(std::string& b, std::size_t at, std::uint32_t keep) {
  const std::uint32_t size = Get32(b, at);
  if (size == keep) return;
  ASSERT_GE(size, keep + 8);
  Put32(b, at, keep);
  Put32(b, at + keep, size - keep);
  b.replace(at + keep + 4, 4, "free");
}

// Inserts `bytes` at `at` inside the sample table box `type`, growing it and the boxes around it.
inline void InsertInSampleTable(std::string& b, const std::string& type, std::size_t at,
                                const std::string& bytes) {
  const std::vector<std::string> path{"moov", "trak", "mdia", "minf", "stbl", type};
  const std::vector<std::size_t> boxes = BoxPath(b, path);
  ASSERT_EQ(boxes.size(), path.size());
  for (std::size_t box : boxes)
    Put32(b, box, Get32(b, box) + static_cast<std::uint32_t>(bytes.size()));
  b.insert(at, bytes);
}

}  // namespace videotest
