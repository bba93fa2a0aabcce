#pragma once

// Edits of the units inside an H.264 packet stored with unit lengths, for a fixture no byte error
// leaves by chance often enough to find: a picture whose every header reads as the standard
// writes it, in its place in the order, and which the decoder still refuses. The packet keeps
// its size, so the container needs no edit.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace videotest {

// The bits of a unit's payload with the emulation-prevention bytes taken out.
class BitReader {
 public:
  explicit BitReader(const std::string& escaped) {
    int zeros = 0;
    for (const char c : escaped) {
      const auto byte = static_cast<std::uint8_t>(c);
      if (zeros >= 2 && byte == 3) {
        zeros = 0;
        continue;
      }
      zeros = byte == 0 ? zeros + 1 : 0;
      bytes_.push_back(byte);
    }
  }
  int Bit() {
    const int bit = at_ < bytes_.size() * 8 ? (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1 : 0;
    ++at_;
    return bit;
  }
  unsigned Bits(int n) {
    unsigned v = 0;
    while (n-- > 0) v = (v << 1) | static_cast<unsigned>(Bit());
    return v;
  }
  unsigned Ue() {
    int zeros = 0;
    while (Bit() == 0 && zeros < 32) ++zeros;
    return (1u << zeros) - 1 + Bits(zeros);
  }
  int Se() {
    const unsigned k = Ue();
    return k % 2 ? static_cast<int>((k + 1) / 2) : -static_cast<int>(k / 2);
  }
  // The bits left before the stop bit that ends the payload.
  std::size_t LeftBeforeStop() const {
    std::size_t end = bytes_.size() * 8;
    while (end > at_ && !((bytes_[(end - 1) / 8] >> (7 - (end - 1) % 8)) & 1)) --end;
    return end > at_ ? end - 1 - at_ : 0;
  }
  std::size_t Left() const { return bytes_.size() * 8 > at_ ? bytes_.size() * 8 - at_ : 0; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

class BitWriter {
 public:
  void Bit(int b) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (count_ % 8));
    ++count_;
  }
  void Bits(unsigned v, int n) {
    while (n-- > 0) Bit((v >> n) & 1);
  }
  void Ue(unsigned v) {
    int length = 0;
    while ((v + 1) >> (length + 1)) ++length;
    Bits(0, length);
    Bits(v + 1, length + 1);
  }
  void Se(int v) { Ue(v > 0 ? 2u * static_cast<unsigned>(v) - 1 : 2u * static_cast<unsigned>(-v)); }
  void Copy(BitReader& from, std::size_t bits) {
    while (bits-- > 0) Bit(from.Bit());
  }
  // The stop bit and the zeros up to the byte's end.
  void Stop() {
    Bit(1);
    while (count_ % 8) Bit(0);
  }
  // The payload with the emulation-prevention bytes put back.
  std::string Escaped() const {
    std::string out;
    int zeros = 0;
    for (const std::uint8_t byte : bytes_) {
      if (zeros >= 2 && byte <= 3) {
        out.push_back(3);
        zeros = 0;
      }
      zeros = byte == 0 ? zeros + 1 : 0;
      out.push_back(static_cast<char>(byte));
    }
    return out;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t count_ = 0;
};

// The first picture parameter set (its header byte first) of an MP4 stream's decoder
// configuration; empty when there is none.
inline std::string FirstPictureParameters(const std::uint8_t* config, int size) {
  if (!config || size < 7 || config[0] != 1) return {};
  int at = 6;
  for (int sets = config[5] & 0x1f; sets > 0 && at + 2 <= size; --sets)
    at += 2 + (config[at] << 8 | config[at + 1]);
  if (at + 3 > size || (config[at] & 0x1f) == 0) return {};
  const int length = config[at + 1] << 8 | config[at + 2];
  if (at + 3 + length > size) return {};
  return std::string(reinterpret_cast<const char*>(config + at + 3), static_cast<std::size_t>(length));
}

// Rewrites the packet of `size` bytes at `packet` in `bytes` (4-byte unit lengths, one slice
// unit): a picture parameter set of id 1 whose starting quantiser is the highest the standard
// allows, 51, followed by the slice, now naming that set, cut to the bytes left. The slice's own
// quantiser step then puts it beyond 51 where it raises the quantiser: the decoder refuses the
// picture. `pps` is the stream's first parameter set (FirstPictureParameters). False when the
// packet or the set is not as expected.
inline bool RefuseByQuantiser(std::string& bytes, std::size_t packet, int size,
                              const std::string& pps) {
  if (pps.size() < 2 || size < 64) return false;
  const auto length = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
  };
  if (length(packet) + 4 != static_cast<std::uint32_t>(size)) return false;
  const std::string unit = bytes.substr(packet + 4, static_cast<std::size_t>(size) - 4);
  if ((unit[0] & 0x1f) != 1) return false;

  BitReader set(pps.substr(1));
  BitWriter newSet;
  if (set.Ue() != 0) return false;
  newSet.Ue(1);
  newSet.Ue(set.Ue());        // sequence set
  newSet.Bits(set.Bits(2), 2);  // entropy coding, field order
  if (set.Ue() != 0) return false;  // slice groups
  newSet.Ue(0);
  newSet.Ue(set.Ue());  // reference counts
  newSet.Ue(set.Ue());
  newSet.Bits(set.Bits(3), 3);  // weighted prediction
  set.Se();
  newSet.Se(25);
  newSet.Copy(set, set.LeftBeforeStop());
  newSet.Stop();
  const std::string setUnit = pps.substr(0, 1) + newSet.Escaped();

  BitReader slice(unit.substr(1));
  BitWriter newSlice;
  newSlice.Ue(slice.Ue());  // first macroblock
  newSlice.Ue(slice.Ue());  // slice type
  if (slice.Ue() != 0) return false;
  newSlice.Ue(1);
  newSlice.Copy(slice, slice.Left());
  const std::string sliceUnit = unit.substr(0, 1) + newSlice.Escaped();

  const std::size_t sliceLength = static_cast<std::size_t>(size) - 8 - setUnit.size();
  if (sliceLength < 32 || sliceLength > sliceUnit.size()) return false;
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(setUnit.size() >> (24 - 8 * i));
  out += setUnit;
  out += std::string(4, '\0');
  for (int i = 0; i < 4; ++i)
    out[out.size() - 4 + i] = static_cast<char>(sliceLength >> (24 - 8 * i));
  out += sliceUnit.substr(0, sliceLength);
  bytes.replace(packet, static_cast<std::size_t>(size), out);
  return true;
}

// The same edit of the packet at `pos` of `size` bytes in the MP4 file at `path`.
inline bool RefuseByQuantiser(const std::string& path, std::int64_t pos, int size) {
  std::string pps;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream >= 0) {
      const AVCodecParameters* par = format->streams[stream]->codecpar;
      pps = FirstPictureParameters(par->extradata, par->extradata_size);
    }
  }
  avformat_close_input(&format);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (pos < 0 || static_cast<std::size_t>(pos) + static_cast<std::size_t>(size) > bytes.size() ||
      !RefuseByQuantiser(bytes, static_cast<std::size_t>(pos), size, pps))
    return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace videotest
