#include "platform/video/sample_table.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

namespace {

using Type = std::array<char, 4>;

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// The type of a box by its name; "" for none (the top of the file).
Type Named(const char* name) {
  Type type{};
  std::memcpy(type.data(), name, std::strlen(name));
  return type;
}

bool Is(const Type& type, const char* name) { return type == Named(name); }

// Boxes an ISO file may begin with.
bool OpensIsoFile(const Type& type) {
  for (const char* name : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "styp", "sidx",
                           "moof", "uuid", "junk", "pdin", "meta"})
    if (Is(type, name)) return true;
  return false;
}

// The boxes on the way to the counts, each inside the one before it in its row.
bool ContainsCounts(const Type& parent, const Type& child) {
  static const char* const kPaths[][2] = {
      {"", "moov"},     {"moov", "trak"}, {"trak", "mdia"}, {"mdia", "minf"},
      {"minf", "stbl"}, {"", "moof"},     {"moof", "traf"}, {"trak", "edts"},
  };
  for (const auto& [outer, inner] : kPaths)
    if (parent == Named(outer) && child == Named(inner)) return true;
  return false;
}

std::uint64_t BigEndian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

class BoxWalk {
 public:
  BoxWalk(std::FILE* file, DeclaredSamples& result) : file_(file), result_(result) {}

  // Walks the boxes between `begin` and `end` inside a box of type `parent` ("" at the top).
  void Walk(std::int64_t begin, std::int64_t end, const Type& parent) {
    std::int64_t at = begin;
    while (at + 8 <= end && result_.Fit()) {
      unsigned char header[16];
      if (!ReadAt(at, header, 8)) return;
      Type type;
      std::memcpy(type.data(), header + 4, 4);
      std::int64_t size = static_cast<std::int64_t>(BigEndian(header, 4));
      std::int64_t headerBytes = 8;
      if (size == 1) {
        if (at + 16 > end || !ReadAt(at + 8, header + 8, 8)) return;
        const std::uint64_t large = BigEndian(header + 8, 8);
        size = large > static_cast<std::uint64_t>(end - at) ? end - at
                                                            : static_cast<std::int64_t>(large);
        headerBytes = 16;
      } else if (size == 0) {
        size = end - at;  // to the end of the file
      }
      if (size < headerBytes) return;        // no box: the rest is not ours to read
      if (size > end - at) size = end - at;  // cut short, as the last box of a cut file is
      Visit(type, parent, at + headerBytes, at + size);
      at += size;
    }
  }

 private:
  void Visit(const Type& type, const Type& parent, std::int64_t body, std::int64_t end) {
    if (ContainsCounts(parent, type)) {
      Walk(body, end, type);
      return;
    }
    // The count follows the version and flags; a compact table has its field size before it.
    if (Is(parent, "stbl") && Is(type, "stsz")) Add(body + 8, end);
    if (Is(parent, "stbl") && Is(type, "stz2")) Add(body + 8, end);
    if (Is(parent, "traf") && Is(type, "trun")) Add(body + 4, end);
    if (Is(parent, "stbl") || Is(parent, "edts")) AddTable(type, body, end);
  }

  void Add(std::int64_t countAt, std::int64_t end) { result_.samples += CountAt(countAt, end); }

  // A table's entries: the count after the version and flags (a sample group's after its type
  // too, and a parameter of that type in version 1), each entry of a size of its own.
  void AddTable(const Type& type, std::int64_t body, std::int64_t end) {
    static const struct {
      const char* name;
      int entryBytes;
    } kTables[] = {{"stts", 8}, {"ctts", 8}, {"stsc", 12}, {"stco", 4}, {"co64", 8},
                   {"stss", 4}, {"stps", 4}, {"sbgp", 8},  {"elst", 12}};
    for (const auto& table : kTables) {
      if (!Is(type, table.name)) continue;
      unsigned char version = 0;
      if (body >= end || !ReadAt(body, &version, 1)) return;
      std::int64_t countAt = body + 4;
      int entryBytes = table.entryBytes;
      if (Is(type, "sbgp")) countAt += version == 1 ? 8 : 4;
      if (Is(type, "elst") && version == 1) entryBytes = 20;
      result_.tableBytes += CountAt(countAt, end) * entryBytes;
    }
  }

  std::int64_t CountAt(std::int64_t countAt, std::int64_t end) {
    unsigned char count[4];
    if (countAt + 4 <= end && ReadAt(countAt, count, 4))
      return static_cast<std::int64_t>(BigEndian(count, 4));
    return 0;
  }

  bool ReadAt(std::int64_t at, unsigned char* into, std::size_t bytes) {
    return fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0 &&
           std::fread(into, 1, bytes, file_) == bytes;
  }

  std::FILE* file_;
  DeclaredSamples& result_;
};

}  // namespace

DeclaredSamples CountDeclaredSamples(const std::string& path) {
  DeclaredSamples result;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file || fseeko(file.get(), 0, SEEK_END) != 0) return result;
  result.fileBytes = ftello(file.get());
  unsigned char first[8];
  if (result.fileBytes < 8 || fseeko(file.get(), 0, SEEK_SET) != 0 ||
      std::fread(first, 1, 8, file.get()) != 8)
    return result;
  Type type;
  std::memcpy(type.data(), first + 4, 4);
  if (!OpensIsoFile(type)) return result;
  result.isoFile = true;
  BoxWalk(file.get(), result).Walk(0, result.fileBytes, Type{});
  return result;
}

}  // namespace platform
