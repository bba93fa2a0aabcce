#pragma once

// What the reader opens besides the index: the file once more at the same stream (a run that must
// start from a fresh opening, and the count's and the patched pictures' file of their own), the
// stream's packets from it, and the stream's decoder for each use, with the threads that use may
// take. Also what a packet or a decoded picture tells of its own soundness, which the opening
// pass, the count and the run all ask.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/video_index.h"

struct AVCodec;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace platform {

// What a decoder is opened for. kReading and kCounting decode on every thread (as many as the
// library picks for the machine), kCounting leaving out the pixel work that does not decide
// which pictures are shown, kReading writing into recycled buffers (see picture_buffers.h);
// kConfirming counts on a few threads, beside reading that does not wait for it; kPlain is the
// library's default, one thread, so the pictures it patches come out the same on every run.
enum class DecoderUse { kReading, kCounting, kConfirming, kPlain };

// The decoder of stream `st` for `use`; null when it cannot be opened. `threads` above 0 puts
// every use but kPlain on that many threads instead of the use's own choice.
AVCodecContext* OpenDecoder(const AVCodec* codec, const AVStream* st, DecoderUse use,
                            int threads = 0);
// A copy of a stream's parameters; null when there is no room for it.
std::shared_ptr<const AVCodecParameters> KeptParameters(const AVCodecParameters& par);
// A maker of reading decoders for stream `st`, each opened afresh (null when there is no room for
// one). A decoder keeps more than pictures from what it decoded (parameters read from a damaged
// unit, modes a picture switched on), which a seek does not clear: a reader starts afresh where
// that may differ from what a decode from the start has.
using DecoderMaker = std::function<AVCodecContext*()>;
DecoderMaker FreshDecoders(const AVCodec* codec, const AVStream* st, int threads);
// Whether the stream's decoder keeps what one picture set for the pictures after it though each
// packet is a whole picture (motion JPEG: tables, and modes its markers switch on): each picture
// is then decoded on a decoder of its own, and reads the same whatever was read before it.
// Pictures that do take what others left are read as patched ones are (see
// LeansOnOtherPictures).
bool KeepsStateBetweenPictures(const AVCodecParameters& par);
// The decoder's next picture into `picture`; false once it wants a packet or has shown all. A
// decoder on frame threads reports a packet it refused (a cut or damaged one) here, and still
// holds the pictures decoded after it: those come out as a one-thread decode shows them.
bool ReceivePicture(AVCodecContext* decoder, AVFrame* picture);

// A file opened for reading one of its streams; closed with the object.
class StreamFile {
 public:
  StreamFile() = default;
  ~StreamFile();
  StreamFile(StreamFile&& other) noexcept;
  StreamFile& operator=(StreamFile&& other) noexcept;
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  // Opens `path` without reading on; the library's error code (negative) on failure.
  int Open(const std::string& path);
  // Closes the file and opens `path` once more with its streams' parameters read: the streams are
  // numbered as at the first opening. False when it cannot be read or holds no stream `stream`.
  bool Reopen(const std::string& path, int stream);
  // Null after an opening that failed.
  AVFormatContext* Format() const { return format_; }
  // Reads the next packet of stream `stream` that holds bytes into `packet`; false at the end.
  bool ReadPacket(int stream, AVPacket* packet);

 private:
  AVFormatContext* format_ = nullptr;
};

// What the index keeps of a packet read from the file.
PacketEntry EntryOf(const AVPacket& p);

// Whether every packet of the stream is one picture that decodes on its own: its opening pass
// needs no decoding.
bool PacketsArePictures(const AVCodecParameters& par);
// The bytes of the length before each unit of an H.264 or HEVC packet stored as MP4 stores it
// (the decoder configuration in the extra data), 0 when the stream is not stored so.
int UnitLengthBytes(const AVCodecParameters& par);
// Whether the packet's units, each after its length, fill it exactly and each begins with a
// header the decoder takes: a packet whose bytes were overwritten or cut seldom does, and the
// decoder may show no picture for it.
bool UnitsWhole(const AVPacket& p, int lengthBytes);
// Hands `take` each unit of the packet after its length (its header byte first, never empty);
// false when the units do not fill the packet, which stops the walk at the unit that overruns.
bool ForEachUnit(const AVPacket& p, int lengthBytes,
                 const std::function<void(const std::uint8_t* unit, int size)>& take);
// The tables a JPEG picture (a motion JPEG packet) takes from the pictures decoded before it (it
// uses them before it defines them, in any of its frame and scan headers) and those it defines,
// as sets of bits: quantisation tables by number, Huffman tables by class * 4 + number. `whole`:
// a frame header and the first scan's header were read, so that what it uses is known.
// `mentionsHuffman`: the marker of Huffman tables stands anywhere in its bytes (a decoder that
// looks for markers where a segment's length does not lead may find tables there); looked for
// only where `lookForHuffman` asks. `shape`: its first frame header's precision, size and
// sampling (0 without one).
struct JpegTables {
  unsigned quantTaken = 0;
  unsigned quantDefined = 0;
  unsigned huffmanTaken = 0;
  unsigned huffmanDefined = 0;
  bool frame = false;
  bool scanned = false;
  bool whole = false;
  bool mentionsHuffman = false;
  std::uint64_t shape = 0;
};
JpegTables ReadJpegTables(const AVPacket& p, bool lookForHuffman);
// Whether the picture decodes with tables other pictures left in the decoder, in whatever order
// they were decoded: it takes a quantisation table, or a Huffman table while some picture of the
// file may define one (until then the decoder's own stand).
bool LeansOnOtherPictures(const JpegTables& t, bool huffmanInFile);
// The pictures of a motion JPEG stream, in order, that may decode otherwise after the pictures
// before them than on their own: those that lean on other pictures' tables, and every picture from
// the first whose shape is not the first picture's (the decoder tells a stream of fields by its
// first picture only, and keeps modes a picture of another precision switches on).
std::vector<bool> JpegPicturesLeaning(const std::vector<JpegTables>& pictures);
// Whether the decoder had to patch the picture: a packet cut short or damaged.
bool Patched(const AVFrame& f);

struct FrameFree {
  void operator()(AVFrame* f) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

}  // namespace platform
