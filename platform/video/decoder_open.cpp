#include "platform/video/decoder_open.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/video/cleared_pictures.h"
#include "platform/video/picture_buffers.h"

namespace platform {

namespace {

// Threads of a count that only confirms: each holds pictures of its own (48 MB at 4K).
constexpr int kConfirmingThreads = 2;

// Errors a decoder may report one after another before a picture or its end.
constexpr int kErrorsInARow = 1024;

}  // namespace

namespace {

AVCodecContext* OpenDecoder(const AVCodec* codec, const AVCodecParameters& par, AVRational timeBase,
                            DecoderUse use, int threads) {
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c || avcodec_parameters_to_context(c, &par) < 0) {
    avcodec_free_context(&c);
    return nullptr;
  }
  if (use != DecoderUse::kPlain) {
    c->thread_count = threads > 0                      ? threads
                      : use == DecoderUse::kConfirming ? kConfirmingThreads
                                                       : 0;
    c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  }
  c->pkt_timebase = timeBase;
  // Pictures shown start cleared where the decoder may leave areas unwritten (a count shows
  // none). The reading decoder's pictures of dependent codecs are kept for steps back: recycled
  // buffers, not a fresh one each.
  const bool clear = use != DecoderUse::kCounting && use != DecoderUse::kConfirming &&
                     MayLeaveAreasUnwritten(c->codec_id);
  if (use == DecoderUse::kReading && !DecodesAlone(c->codec_id))
    UseRecycledBuffers(c, clear);
  else if (clear)
    ClearNewPictures(*c);
  if (use == DecoderUse::kCounting || use == DecoderUse::kConfirming) {
    c->skip_idct = AVDISCARD_ALL;
    c->skip_loop_filter = AVDISCARD_ALL;
  }
  if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

}  // namespace

AVCodecContext* OpenDecoder(const AVCodec* codec, const AVStream* st, DecoderUse use, int threads) {
  return OpenDecoder(codec, *st->codecpar, st->time_base, use, threads);
}

std::shared_ptr<const AVCodecParameters> KeptParameters(const AVCodecParameters& par) {
  std::shared_ptr<AVCodecParameters> kept(
      avcodec_parameters_alloc(), [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
  if (kept && avcodec_parameters_copy(kept.get(), &par) < 0) kept.reset();
  return kept;
}

DecoderMaker FreshDecoders(const AVCodec* codec, const AVStream* st, int threads) {
  std::shared_ptr<const AVCodecParameters> par = KeptParameters(*st->codecpar);
  if (!par) return [] { return static_cast<AVCodecContext*>(nullptr); };  // no picture can be read
  const AVRational timeBase = st->time_base;
  return [codec, par, timeBase, threads] {
    return OpenDecoder(codec, *par, timeBase, DecoderUse::kReading, threads);
  };
}

bool ReceivePicture(AVCodecContext* decoder, AVFrame* picture) {
  // Each refused packet is reported once; a bound all the same, should a decoder repeat itself.
  for (int errors = 0; errors < kErrorsInARow; ++errors) {
    const int ret = avcodec_receive_frame(decoder, picture);
    if (ret == 0) return true;
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return false;
  }
  return false;
}

StreamFile::~StreamFile() { avformat_close_input(&format_); }

StreamFile::StreamFile(StreamFile&& other) noexcept
    : format_(std::exchange(other.format_, nullptr)) {}

StreamFile& StreamFile::operator=(StreamFile&& other) noexcept {
  if (this != &other) {
    avformat_close_input(&format_);
    format_ = std::exchange(other.format_, nullptr);
  }
  return *this;
}

int StreamFile::Open(const std::string& path) {
  avformat_close_input(&format_);
  return avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
}

bool StreamFile::Reopen(const std::string& path, int stream) {
  return Open(path) >= 0 && avformat_find_stream_info(format_, nullptr) >= 0 &&
         stream < static_cast<int>(format_->nb_streams);
}

bool StreamFile::ReadPacket(int stream, AVPacket* packet) {
  while (av_read_frame(format_, packet) >= 0) {
    if (packet->stream_index == stream && packet->size > 0) return true;
    av_packet_unref(packet);
  }
  return false;
}

PacketEntry EntryOf(const AVPacket& p) {
  PacketEntry e;
  e.pts = p.pts;
  e.dts = p.dts;
  e.pos = p.pos;
  e.print = PacketPrint(p.data, static_cast<std::size_t>(p.size));
  e.size = p.size;
  e.key = (p.flags & AV_PKT_FLAG_KEY) != 0;
  e.corrupt = (p.flags & AV_PKT_FLAG_CORRUPT) != 0;
  e.discard = (p.flags & AV_PKT_FLAG_DISCARD) != 0;
  return e;
}

// FFV1 is called intra-only but carries its coder state from frame to frame.
bool PacketsArePictures(const AVCodecParameters& par) {
  const AVCodecDescriptor* desc = avcodec_descriptor_get(par.codec_id);
  return desc && (desc->props & AV_CODEC_PROP_INTRA_ONLY) && par.codec_id != AV_CODEC_ID_FFV1;
}

int UnitLengthBytes(const AVCodecParameters& par) {
  const std::uint8_t* x = par.extradata;
  if (!x || x[0] != 1) return 0;
  if (par.codec_id == AV_CODEC_ID_H264 && par.extradata_size >= 7) return (x[4] & 3) + 1;
  if (par.codec_id == AV_CODEC_ID_HEVC && par.extradata_size >= 23) return (x[21] & 3) + 1;
  return 0;
}

bool ForEachUnit(const AVPacket& p, int lengthBytes,
                 const std::function<void(const std::uint8_t* unit, int size)>& take) {
  if (lengthBytes <= 0) return false;
  int at = 0;
  while (at < p.size) {
    if (p.size - at < lengthBytes + 1) return false;
    std::uint32_t length = 0;
    for (int i = 0; i < lengthBytes; ++i) length = (length << 8) | p.data[at + i];
    at += lengthBytes;
    if (length == 0 || length > static_cast<std::uint32_t>(p.size - at)) return false;
    take(p.data + at, static_cast<int>(length));
    at += static_cast<int>(length);
  }
  return true;
}

namespace {

// Markers that stand alone, without a segment's length after them.
bool StandsAlone(std::uint8_t m) {
  return m == 0xd8 || m == 0xd9 || m == 0x01 || (m >= 0xd0 && m <= 0xd7);
}

bool FrameHeader(std::uint8_t m) {
  return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
}

// A frame header's precision, size and each component's sampling: what the decoder sizes its
// picture by.
void ReadShape(const std::uint8_t* data, std::size_t size, JpegTables& t) {
  t.shape = std::uint64_t{data[0]} << 40 | std::uint64_t{data[1]} << 32 |
            std::uint64_t{data[2]} << 24 | std::uint64_t{data[3]} << 16 |
            std::uint64_t{data[4]} << 8 | 1;
  for (std::size_t c = 6; c + 3 <= size; c += 3) t.shape = t.shape * 31 + data[c + 1];
}

// What one segment of a JPEG picture defines or uses, `data` its bytes after the length. A table
// used before the picture defined it is taken from the pictures decoded before.
void ReadJpegSegment(std::uint8_t marker, const std::uint8_t* data, std::size_t size,
                     JpegTables& t) {
  constexpr std::uint8_t kQuantisation = 0xdb, kHuffman = 0xc4, kScan = 0xda;
  if (marker == kQuantisation) {
    // Each table: its precision and number, then 64 values of 1 or 2 bytes.
    for (std::size_t at = 0; at < size;) {
      t.quantDefined |= 1u << (data[at] & 3);
      at += 1 + ((data[at] >> 4) ? 128 : 64);
    }
  } else if (marker == kHuffman) {
    // Each table: its class and number, 16 counts of codes, then that many values.
    for (std::size_t at = 0; at + 17 <= size;) {
      t.huffmanDefined |= 1u << ((data[at] >> 4 & 1) * 4 + (data[at] & 3));
      std::size_t values = 0;
      for (int i = 1; i <= 16; ++i) values += data[at + i];
      at += 17 + values;
    }
  } else if (FrameHeader(marker) && size >= 6) {
    // Each component's quantisation table.
    if (t.shape == 0) ReadShape(data, size, t);
    t.frame = true;
    for (std::size_t c = 6; c + 3 <= size; c += 3)
      t.quantTaken |= 1u << (data[c + 2] & 3) & ~t.quantDefined;
  } else if (marker == kScan) {
    // Each component's DC and AC Huffman tables.
    const std::size_t components = size > 0 ? data[0] : 0;
    const bool read = t.frame && components > 0 && 1 + 2 * components <= size;
    if (!t.scanned) t.whole = read;
    t.scanned = true;
    for (std::size_t c = 0; read && c < components; ++c) {
      const std::uint8_t tables = data[2 + 2 * c];
      t.huffmanTaken |= (1u << (tables >> 4 & 3) | 1u << (4 + (tables & 3))) & ~t.huffmanDefined;
    }
  }
}

}  // namespace

JpegTables ReadJpegTables(const AVPacket& p, bool lookForHuffman) {
  JpegTables t;
  const std::size_t size = p.size > 0 ? static_cast<std::size_t>(p.size) : 0;
  // One pass over every 0xff of the picture. The segments are walked from marker to marker, the
  // coded data after a scan's header too: the decoder looks for the next marker from where it
  // stopped decoding, and in a damaged picture that may be anywhere. The mention of Huffman tables
  // is looked for inside the segments as well.
  std::size_t walk = 0;  // where the walk of the segments stands
  for (std::size_t at = 0; at + 1 < size;) {
    const auto* hit =
        static_cast<const std::uint8_t*>(std::memchr(p.data + at, 0xff, size - at - 1));
    if (!hit) break;
    at = static_cast<std::size_t>(hit - p.data);
    const std::uint8_t marker = p.data[++at];
    if (lookForHuffman && marker == 0xc4) t.mentionsHuffman = true;
    if (at - 1 < walk || marker == 0xff) continue;  // inside a segment, or fill bytes
    walk = at + 1;
    if (marker == 0x00 || StandsAlone(marker)) continue;  // a coded 0xff, or no segment
    if (walk + 2 > size) {
      walk = size;  // no segment can start any more
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(p.data[walk] << 8 | p.data[walk + 1]);
    if (length < 2 || walk + length > size) continue;  // the decoder refuses it too
    ReadJpegSegment(marker, p.data + walk + 2, length - 2, t);
    walk += length;
  }
  return t;
}

bool LeansOnOtherPictures(const JpegTables& t, bool huffmanInFile) {
  return !t.whole || t.quantTaken != 0 || (huffmanInFile && t.huffmanTaken != 0);
}

std::vector<bool> JpegPicturesLeaning(const std::vector<JpegTables>& pictures) {
  bool huffmanInFile = false;
  for (const JpegTables& t : pictures) huffmanInFile = huffmanInFile || t.mentionsHuffman;
  std::vector<bool> leaning(pictures.size());
  std::uint64_t first = 0;
  bool shapeChanged = false;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const JpegTables& t = pictures[i];
    if (first == 0) first = t.shape;
    // A picture without a frame header leaves the decoder's shape as it was.
    shapeChanged = shapeChanged || (t.shape != 0 && t.shape != first);
    leaning[i] = LeansOnOtherPictures(t, huffmanInFile) || shapeChanged;
  }
  return leaning;
}

bool KeepsStateBetweenPictures(const AVCodecParameters& par) {
  return par.codec_id == AV_CODEC_ID_MJPEG;
}

bool UnitsWhole(const AVPacket& p, int lengthBytes) {
  // A unit of no bytes, one beyond the packet, or one whose header's first bit is set.
  bool headersTaken = true;
  const bool whole = ForEachUnit(p, lengthBytes, [&](const std::uint8_t* unit, int) {
    headersTaken = headersTaken && !(unit[0] & 0x80);
  });
  return whole && headersTaken;
}

bool Patched(const AVFrame& f) { return (f.flags & AV_FRAME_FLAG_CORRUPT) || f.decode_error_flags; }

void FrameFree::operator()(AVFrame* f) const { av_frame_free(&f); }

}  // namespace platform
