#include "platform/video/video_file.h"

// The reader and its parts. VideoFile opens the file, makes the opening pass over its packets
// (the index, see video_index.h) and reads each frame: from the pictures kept for steps back (see
// picture_cache.h), by decoding on, or by starting a run of the decoder from a key frame. The
// parts, each a file of its own:
// - decoder_run.h: the decoder's run from a key frame, the ways of positioning the file for it,
//   and decoding ahead while reading in order;
// - back_refill.h: pictures for steps back decoded ahead of the user, by a decoder of its own;
// - background_count.h: the count of pictures beside the reading, its holding for tests, and the
//   pictures of a cut file's patched frames, decoded from the start;
// - video_promise.h: the container's promise of the frames, and its undoing once the count
//   contradicts it;
// - decoder_open.h: the file opened again, its packets, and its decoders for each use;
// - sample_table.h: the samples an MP4's tables declare, counted before the demuxer indexes them;
// - header_check.h: each packet's headers read by the library's parser at the opening pass;
// - library_log.h: what the library tells only in its log (headers it cannot read, pictures it
//   concealed), heard for one decoder or parser;
// - picture_convert.h and picture_shape.h: a picture into the rows the program works with,
//   upright and at the first picture's size.
// The parts do not know one another: the reader hands each what it needs.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/video/back_refill.h"
#include "platform/video/background_count.h"
#include "platform/video/decode_ahead.h"
#include "platform/video/decoder_open.h"
#include "platform/video/decoder_run.h"
#include "platform/video/header_check.h"
#include "platform/video/picture_cache.h"
#include "platform/video/picture_shape.h"
#include "platform/video/sample_table.h"
#include "platform/video/video_index.h"
#include "platform/video/video_promise.h"

namespace platform {

namespace {

constexpr std::int64_t kNoTime = AV_NOPTS_VALUE;
// Pictures kept behind a frame reached by a jump, itself included: a run of thirty steps back.
constexpr int kJumpKeeps = 32;
static_assert(kNoTime == ContainerPromise::kNoTime);

bool IsPrintable4(std::uint32_t tag) {
  for (int i = 0; i < 4; ++i) {
    unsigned char c = static_cast<unsigned char>(tag >> (8 * i));
    if (c < 32 || c > 126) return false;
  }
  return true;
}

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

struct DecoderFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using DecoderPtr = std::unique_ptr<AVCodecContext, DecoderFree>;

// What the opening pass found besides the index.
struct PassFound {
  bool read = false;  // there was room to read packets
  int promised = 0;   // frames the packets promise
  int tailStart = 0;  // the last packet the container calls a key frame: the last group's start
  // Every packet holds whole units after their lengths (see UnitsWhole).
  bool unitsWhole = true;
  // Every packet's headers read and hold a picture, in the order of the timestamps (see
  // HeaderCheck).
  bool headersRead = true;
  // The colour table a palette stream sent with its first packet.
  std::vector<std::uint8_t> palette;
  // The first frame's packet of a stream counted from its packets alone, to try the decoder on.
  PacketPtr firstShown;
};

// The opening pass: every packet into the index; for codecs whose packets are pictures, the
// pictures too, which completes the index; otherwise what the container promises.
PassFound PacketPass(StreamFile& file, int stream, VideoIndex& index,
                     const ContainerPromise& promise) {
  PassFound found;
  PacketPtr packet(av_packet_alloc());
  if (!packet) return found;
  found.read = true;
  const AVCodecParameters& par = *file.Format()->streams[stream]->codecpar;
  const bool onePerPacket = PacketsArePictures(par);
  // A JPEG picture that takes tables from the pictures decoded before it shows what a decode
  // from the start shows only in that order: it is read as a patched picture is.
  const bool jpeg = par.codec_id == AV_CODEC_ID_MJPEG;
  std::vector<int> jpegSerials;
  std::vector<JpegTables> jpegTables;
  bool huffmanInFile = false;
  bool keySeen = false;
  const int lengthBytes = UnitLengthBytes(par);
  ContainerFacts facts;
  facts.sampleTable = std::strstr(file.Format()->iformat->name, "mp4") != nullptr;
  facts.showsEachPacket = par.codec_id == AV_CODEC_ID_H264 || par.codec_id == AV_CODEC_ID_HEVC;
  // The headers are read only where they can decide a promise.
  std::optional<HeaderCheck> headers;
  if (!onePerPacket && facts.sampleTable && facts.showsEachPacket)
    headers.emplace(par, lengthBytes);
  while (file.ReadPacket(stream, packet.get())) {
    std::size_t size = 0;
    const std::uint8_t* pal = av_packet_get_side_data(packet.get(), AV_PKT_DATA_PALETTE, &size);
    if (pal && size == AVPALETTE_SIZE && found.palette.empty())
      found.palette.assign(pal, pal + size);
    found.unitsWhole = found.unitsWhole && lengthBytes > 0 && UnitsWhole(*packet, lengthBytes);
    found.headersRead = found.headersRead && (!headers || headers->Reads(*packet));
    const int serial = index.AddPacket(EntryOf(*packet));
    const bool shown = !(packet->flags & AV_PKT_FLAG_DISCARD);
    keySeen = keySeen || (packet->flags & AV_PKT_FLAG_KEY);
    if (packet->flags & AV_PKT_FLAG_KEY) found.tailStart = serial;
    if (jpeg) {
      jpegSerials.push_back(serial);
      jpegTables.push_back(ReadJpegTables(*packet, !huffmanInFile));
      huffmanInFile = huffmanInFile || jpegTables.back().mentionsHuffman;
    }
    if (onePerPacket && shown) {
      index.AddPicture(serial, true);
      if (!found.firstShown) found.firstShown.reset(av_packet_clone(packet.get()));
    }
    if (keySeen && shown) ++found.promised;
    av_packet_unref(packet.get());
  }
  const std::vector<bool> leaning = JpegPicturesLeaning(jpegTables);
  for (std::size_t i = 0; i < leaning.size(); ++i)
    if (leaning[i]) index.MarkPatched(jpegSerials[i]);
  index.FinishPackets();
  if (onePerPacket) {
    index.DropDamagedTail();
    index.Finish();
  } else {
    facts.unitsWhole = found.unitsWhole;
    facts.headersRead = found.headersRead && (!headers || headers->OrderAgrees());
    promise.Make(facts, index);
  }
  return found;
}

}  // namespace

// What an open file holds; the parts reach each other only through the reader.
struct VideoFile::Parts {
  Parts() : count(index), run(index), refill(index) {}
  ~Parts() {
    run.Forget();
    count.Stop();
  }

  // Keeps the run's present picture, frame `shown`, when it lies in the window behind frame
  // `wanted` and is the picture a decode from the start shows.
  void KeepPicture(int shown, int wanted) {
    if (keepNone || shown < run.KeyFrame() || run.PicturePatched() || shown > wanted ||
        wanted - shown >= Window(PictureBytes(*run.Picture())) || index.IsPatched(shown))
      return;
    kept.Keep(shown, *run.Picture(), wanted);
  }

  // Whether the run's picture of frame `frame`, decoded after a picture the decoder patched, is
  // the one a decode from the start shows: the count has ended without finding the frame
  // patched, or (nothing ever promised) has counted it so. The count may end while the run
  // decodes; it marks patched pictures before it ends, and breaks a promise before it drops it,
  // hence the order of the questions.
  bool PatchedRunExact(int frame) const {
    const bool promiseMade = index.Promised() || index.PromiseBroken();
    const bool finished = index.Finished();
    return !index.IsPatched(frame) && (finished || !promiseMade);
  }

  // The pictures of `pictureBytes` each kept behind a frame read, itself included: as many as
  // the budget holds, fewer after a jump.
  int Window(std::size_t pictureBytes) const {
    return keepNone ? 1 : std::max(std::min(kept.Room(pictureBytes), windowMost), 1);
  }

  // The first frame of the window kept behind frame `wanted`; -1 before the size of a picture is
  // known.
  int WindowStart(int wanted) const {
    const std::size_t pictureBytes = run.LastPictureBytes();
    if (pictureBytes == 0) return -1;
    return wanted - std::min(Window(pictureBytes), wanted) + 1;
  }

  // The converted picture, upright and at the first picture's size.
  bool Show(const AVFrame& f, VideoPicture& picture) {
    if (!shaper.NeedsWork(f.width, f.height)) return converter.Convert(f, picture);
    return converter.Convert(f, unshaped) && shaper.Shape(unshaped, picture);
  }

  VideoIndex index;
  int tailStart = 0;  // the last packet the container calls a key frame: the last group's start
  ContainerPromise promise;
  // Pictures decoded lately, for steps back; none where every picture decodes on its own.
  PictureCache kept;
  bool keepNone = false;
  // The most pictures kept behind the frame read now (see Window).
  int windowMost = PictureCache::kMostPictures;
  PictureConverter converter;
  PictureShaper shaper;
  VideoPicture unshaped;  // a picture before the shaper turns or scales it
  BackgroundCount count;
  DecoderRun run;
  // Pictures for steps back decoded ahead of the user, on a thread of their own.
  BackRefill refill;
};

// kUnsure: patched pictures lay on the way, and the frame is patched or, found by the container's
// promise, not known yet to be otherwise: it is read once the count has ended. kBroken: the run
// (or the count, since the read began) showed the promise wrong, which is dropped; the frame is
// read as the count says.
enum class VideoFile::Run { kFound, kMissing, kLost, kUnsure, kBroken };

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::IsOpen() const { return s_ != nullptr; }

void VideoFile::Close() {
  lastRead_ = -1;
  s_.reset();
  info_ = {};
  indexTaken_ = false;
}

bool VideoExtensionKnown(const std::string& path) {
  static const char* const kOwn = "avi,mov,mp4,wmv,mkv,asf,mpg,mpeg,m4v,dv";
  if (av_match_ext(path.c_str(), kOwn)) return true;
  void* opaque = nullptr;
  while (const AVInputFormat* f = av_demuxer_iterate(&opaque)) {
    if (f->extensions && av_match_ext(path.c_str(), f->extensions)) return true;
  }
  return false;
}

VideoError VideoFile::Open(const std::string& path, Indexing indexing) {
  Close();
  av_log_set_level(AV_LOG_QUIET);
  auto s = std::make_unique<Parts>();

  s->kept.SetBudget(pictureBudget_);
  // Before the demuxer builds an entry for each sample its tables declare.
  const DeclaredSamples samples = CountDeclaredSamples(path);
  info_.declaredSamples = samples.samples;
  info_.declaredTableBytes = samples.tableBytes;
  info_.fileBytes = samples.fileBytes;
  if (!samples.Fit()) return VideoError::kTooManySamples;
  StreamFile file;
  int ret = file.Open(path);
  if (ret < 0) {
    if (ret == AVERROR_INVALIDDATA) {
      return VideoExtensionKnown(path) ? VideoError::kBadFormat : VideoError::kNoHandler;
    }
    return VideoError::kCannotOpen;
  }
  AVFormatContext* format = file.Format();
  // The sizes the header declares, before reading the stream makes them what it decodes.
  std::vector<std::pair<int, int>> declared;
  for (unsigned i = 0; i < format->nb_streams; ++i)
    declared.emplace_back(format->streams[i]->codecpar->width,
                          format->streams[i]->codecpar->height);
  if (avformat_find_stream_info(format, nullptr) < 0) return VideoError::kBadFormat;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return VideoError::kNoStream;
  AVStream* st = format->streams[stream];
  const AVCodecParameters* par = st->codecpar;

  // What names the stream in messages, known even when it cannot be decoded.
  if (const AVDictionaryEntry* t = av_dict_get(st->metadata, "title", nullptr, 0))
    info_.name = t->value;
  info_.codecName = avcodec_get_name(par->codec_id);
  if (par->codec_tag && IsPrintable4(par->codec_tag)) {
    for (int i = 0; i < 4; ++i) info_.fourcc += static_cast<char>(par->codec_tag >> (8 * i));
  } else {
    info_.fourcc = info_.codecName;
  }

  info_.width = par->width;
  info_.height = par->height;
  if (stream < static_cast<int>(declared.size()) &&
      std::int64_t{declared[stream].first} * declared[stream].second > kMaxPicturePixels)
    std::tie(info_.width, info_.height) = declared[stream];
  if (std::int64_t{info_.width} * info_.height > kMaxPicturePixels) return VideoError::kTooLarge;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return VideoError::kNoDecoder;
  DecoderPtr decoder(OpenDecoder(codec, st, DecoderUse::kReading, decoderThreads_));
  if (!decoder) return VideoError::kNoDecoder;

  PassFound pass = PacketPass(file, stream, s->index, s->promise);
  if (!pass.read) return VideoError::kCannotOpen;
  // The run reads the file from here on (the stream and its format stay where they are).
  s->refill.SetSource({path, stream, codec, decoderThreads_, pass.palette, pass.tailStart});
  DecoderMaker fresh = FreshDecoders(codec, st, decoderThreads_);
  if (!s->run.Adopt(std::move(file), stream, path, decoder.release(), std::move(pass.palette),
                    std::move(fresh), KeepsStateBetweenPictures(*par)))
    return VideoError::kCannotOpen;
  if (s->index.Packets() == 0) return VideoError::kBadFormat;
  s->tailStart = pass.tailStart;
  s->count.SetSource({path, stream, codec, pass.tailStart, decoderThreads_, KeptParameters(*par)});
  const bool fromPackets = s->index.Finished();
  s->keepNone = fromPackets;
  if (fromPackets) {
    s->count.NothingToCount();  // pictures decoded on their own are never patched
  } else {
    // Counts on every thread, unless the container promised the frames and reading goes on
    // beside the count: it then only confirms them.
    const bool beside = indexing == Indexing::kInBackground;
    s->count.HoldAt(countHold_);
    s->count.Start(beside && s->index.Promised() ? DecoderUse::kConfirming : DecoderUse::kCounting);
    if (indexing == Indexing::kWhole) s->count.WaitUntilDone();
  }
  // The first frame must be known, and decode, before anything is shown of the file: a counted
  // one was shown by the count's decoder; one counted from its packet is tried on the decoder (a
  // container may hold pictures of a kind the decoder does not take, as animated WebP, or a first
  // picture too damaged to show).
  if (!s->index.WaitForFrame(0) || (fromPackets && !s->run.ShowsPicture(pass.firstShown.get())))
    return VideoError::kUndecodable;

  // A display matrix turns the pictures; a picture of another size is scaled to the stream's.
  const auto* matrix = reinterpret_cast<const std::int32_t*>(
      av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  s->shaper.Setup(par->width, par->height, OrientationOf(matrix));
  info_.width = s->shaper.ShownWidth();
  info_.height = s->shaper.ShownHeight();
  info_.bitsPerPixel = par->bits_per_coded_sample > 0 ? par->bits_per_coded_sample : 24;
  AVRational rate = av_guess_frame_rate(format, st, nullptr);
  if (rate.num <= 0 || rate.den <= 0) rate = {0, 1};
  info_.rateNumerator = rate.num;
  info_.rateDenominator = rate.den;
  info_.frames = s->index.Finished() ? s->index.Frames() : pass.promised;
  if (s->index.Frames() > 0) {
    const PacketEntry& first = s->index.Packet(s->index.SerialOf(0));
    const std::int64_t t = first.pts != kNoTime ? first.pts : first.dts;
    info_.startSeconds = t != kNoTime ? t * av_q2d(st->time_base) : 0.0;
  }
  info_.headerFrames = st->nb_frames;
  s_ = std::move(s);
  TakeFinishedIndex();
  if (!FirstPromisedFrameReads()) {
    Close();
    return VideoError::kUndecodable;
  }
  return VideoError::kNone;
}

bool VideoFile::FirstPromisedFrameReads() {
  Parts& s = *s_;
  if (!s.index.Promised() || s.index.Finished()) return true;
  VideoPicture first;
  if (ReadFrame(0, first)) return true;
  // Not as promised: the count decides.
  s.promise.Withdraw(s.index);
  s.kept.Clear();
  s.run.End();
  lastRead_ = -1;
  return s.index.WaitForFrame(0);
}

double VideoFile::IndexProgress() const {
  if (!s_ || s_->index.Finished()) return 1.0;
  const int packets = s_->index.Packets();
  return packets > 0 ? static_cast<double>(s_->count.PacketsCounted()) / packets : 1.0;
}

bool VideoFile::FrameReady(int index) const {
  if (!s_ || index < 0) return true;
  const VideoIndex& x = s_->index;
  // Frames of the last group wait for the count's end, patched ones for their pictures; promised
  // frames are read at once.
  if (!x.Finished()) return x.Known(index) && (x.Promised() || x.SerialOf(index) < s_->tailStart);
  return s_->count.PatchesKept() || !x.IsPatched(index);
}

void VideoFile::SetPictureBudget(std::size_t bytes) {
  pictureBudget_ = bytes;
  if (s_) s_->kept.SetBudget(bytes);
}

int VideoFile::PicturesKept() const { return s_ ? s_->kept.Size() : 0; }

bool VideoFile::FramesPromised() const { return s_ && s_->index.Promised(); }

bool VideoFile::BackgroundDone() const {
  return !s_ || (s_->index.Finished() && s_->count.PatchesKept());
}

double VideoFile::PatchProgress() const {
  if (!s_ || s_->count.PatchesKept()) return 1.0;
  const int packets = s_->index.Packets();
  return packets > 0 ? static_cast<double>(s_->count.PacketsPatched()) / packets : 1.0;
}

void VideoFile::HoldCountAt(int serial) {
  countHold_ = serial;
  if (s_) s_->count.HoldAt(serial);
}

void VideoFile::SetDecoderThreads(int threads) { decoderThreads_ = threads; }

bool VideoFile::TakeFinishedIndex() {
  if (!s_ || indexTaken_ || !s_->index.Finished()) return false;
  indexTaken_ = true;
  info_.frames = s_->index.Frames();
  info_.keyFramesFound = s_->index.KeyFramesFound();
  return true;
}

bool VideoFile::IsKeyFrame(int index) const { return s_ && s_->index.IsKeyFrame(index); }

bool VideoFile::IsPatched(int index) const { return s_ && s_->index.IsPatched(index); }

int VideoFile::LongestGroup() const { return s_ ? s_->index.LongestGroup() : 0; }

std::size_t VideoFile::IndexBytes() const { return s_ ? s_->index.Bytes() : 0; }

VideoFile::Run VideoFile::DecodeUntil(int index, VideoPicture& picture) {
  Parts& s = *s_;
  // The first picture out: the run's key frame after a seek, else the one after the last read.
  int from = -1;
  for (;;) {
    if (LeaveAbandonedRun()) return Run::kLost;
    const DecodeStep step = s.run.Take(inOrder_);
    stats_.packetsDecoded += step.packets;
    if (!s.index.Known(index)) {
      // The count found the promise wrong since the read began: the frame and those before it
      // are unknown until the count reaches them, and the frame is read as the count says.
      if (step.kind == DecodeStep::kPicture) av_frame_unref(s.run.Picture());
      return Run::kBroken;
    }
    if (step.kind == DecodeStep::kEnd || step.kind == DecodeStep::kLost) {
      s.run.End();
      return step.kind == DecodeStep::kLost || !s.run.Started() ? Run::kLost : Run::kMissing;
    }
    if (s.run.AgainstPromise()) {
      // Read by the count instead: no picture goes out under a number the promise gave wrongly.
      av_frame_unref(s.run.Picture());
      s.index.BreakPromise();
      return Run::kBroken;
    }
    if (step.frame != VideoIndex::kUnknown) {
      s.KeepPicture(step.frame, index);
      if (from < 0) from = step.frame;
      TellProgress(from, step.frame, index);
    }
    if (step.frame == VideoIndex::kUnknown || step.frame < index) {
      av_frame_unref(s.run.Picture());
      continue;
    }
    if (step.frame > index) {
      av_frame_unref(s.run.Picture());
      return Run::kMissing;
    }
    if (s.run.PicturePatched() && !s.PatchedRunExact(index)) {
      av_frame_unref(s.run.Picture());
      return Run::kUnsure;
    }
    const bool converted = Convert(picture);
    av_frame_unref(s.run.Picture());
    if (!converted) return Run::kMissing;
    ++stats_.framesConverted;
    return Run::kFound;
  }
}

void VideoFile::TellProgress(int from, int frame, int index) {
  if (from > index) return;
  const auto total = static_cast<std::uint64_t>(index - from + 1);
  const auto done = static_cast<std::uint64_t>(std::min(frame, index) - from + 1);
  progress_ = total << 32 | done;
  if (pictureHook_) pictureHook_(frame);
}

ReadingProgress VideoFile::ReadProgress() const {
  const std::uint64_t word = progress_;
  return {static_cast<int>(word & 0xffffffffu), static_cast<int>(word >> 32)};
}

bool VideoFile::LeaveAbandonedRun() {
  if (!abandoned_) return false;
  s_->run.Forget();
  return true;
}

bool VideoFile::Convert(VideoPicture& picture) {
  try {
    return s_->Show(*s_->run.Picture(), picture);
  } catch (const std::bad_alloc&) {
    return false;  // no room for the picture: a frame that cannot be read
  }
}

bool VideoFile::ReadFrame(int index, VideoPicture& picture) {
  if (!s_ || index < 0 || (indexTaken_ && index >= info_.frames)) return false;
  inOrder_ = index == lastRead_ + 1;
  const bool back = index < lastRead_;
  // Only steps back are refilled: reading on never runs beside a refill.
  if (!back) s_->refill.Drop();
  const bool found = !abandoned_ && ReadExactly(index, picture);
  ForgetProgress();
  lastRead_ = found ? index : -1;
  if (back) SteerRefill(index, found);
  return found;
}

void VideoFile::SteerRefill(int index, bool found) { s_->refill.Steer(index, found, s_->kept); }

void VideoFile::TakeRefilled(int index) {
  s_->refill.HandOver(index, s_->kept);
  stats_.packetsRefilled += s_->refill.TakePackets();
}

void VideoFile::WaitForRefill() {
  if (s_) s_->refill.WaitUntilIdle();
}

bool VideoFile::ReadExactly(int index, VideoPicture& picture) {
  Parts& s = *s_;
  if (s.promise.TakeBroken(s.index)) {
    // Forgets what was read by the broken promise: pictures kept under a frame number that may
    // be another's, and where the decoder stands.
    s.kept.Clear();
    s.run.Forget();
    s.refill.Drop();
  }
  if (!s.index.WaitForFrame(index)) return false;
  // Whether the last group holds patched pictures is known once the count has ended; a promised
  // frame is read at once, and read again after the count should patched pictures lie on its way.
  if (s.index.SerialOf(index) >= s.tailStart && !s.index.Promised()) s.index.WaitUntilFinished();
  if (s.index.IsPatched(index)) return ReadPatched(index, picture);
  TakeRefilled(index);
  if (const AVFrame* kept = s.kept.Find(index)) return ShowKept(*kept, picture);
  const int key = s.index.StartKey(index);
  // A jump keeps no more than a run of steps back: every picture kept is one more decoded and
  // one more buffer made before the frame shows. A step back past the kept pictures, by which
  // the user shows the way, keeps all the budget holds.
  const bool stepping = inOrder_ || index == lastRead_ - 1;
  s.windowMost = stepping ? PictureCache::kMostPictures : kJumpKeeps;
  // Decoding on from where the decoder stands is never more work than seeking when the frame lies
  // ahead and no key frame lies in between.
  const int skipBefore = inOrder_ ? -1 : s.WindowStart(index);
  if (s.run.Reaches(index, s.index.KeyFrame(key))) {
    if (!s.run.AheadActive()) s.run.LeaveOutBefore(skipBefore);
    const Run run = DecodeUntil(index, picture);
    if (run == Run::kFound) return true;
    if (run == Run::kUnsure) return ReadAfterCount(index, picture);
    if (run == Run::kBroken) return ReadAgain(index, picture);
  }
  s.count.SetReaderSeeking(true);
  const bool found = SeekAndRead(index, key, skipBefore, picture);
  s.count.SetReaderSeeking(false);
  return found;
}

bool VideoFile::SeekAndRead(int index, int key, int skipBefore, VideoPicture& picture) {
  Parts& s = *s_;
  bool missedOnce = false;
  int missedKey = -1;
  bool skipping = skipBefore >= 0;
  const std::vector<Attempt> attempts = s.run.AttemptsFor(key);
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    const Attempt& a = attempts[i];
    if (abandoned_) return false;
    if (a.key == missedKey) continue;
    ++stats_.seeks;
    if (!s.run.Begin(a)) continue;
    s.run.LeaveOutBefore(skipping ? skipBefore : -1);
    ForgetProgress();
    switch (DecodeUntil(index, picture)) {
      case Run::kFound:
        return true;
      case Run::kUnsure:
        return ReadAfterCount(index, picture);
      case Run::kBroken:
        return ReadAgain(index, picture);
      case Run::kMissing:
        // A decoder may show its pictures otherwise when some are left out: once more in full.
        if (skipping) {
          skipping = false;
          --i;
          break;
        }
        // Decoded from a recognised key frame and still not shown: the frame is damaged. One more
        // try from further back, no long search.
        if (missedOnce) return false;
        missedOnce = true;
        missedKey = a.key;
        break;
      case Run::kLost:
        break;
    }
  }
  return false;
}

bool VideoFile::ReadAfterCount(int index, VideoPicture& picture) {
  ForgetProgress();                   // the wait for the count has no known length
  s_->count.SetReaderSeeking(false);  // the count must not yield to a reader that waits for it
  s_->index.WaitUntilFinished();
  return ReadAgain(index, picture);
}

bool VideoFile::ReadAgain(int index, VideoPicture& picture) {
  s_->count.SetReaderSeeking(false);  // the count must not yield to a reader that waits for it
  s_->run.End();
  return ReadExactly(index, picture);
}

bool VideoFile::ReadPatched(int index, VideoPicture& picture) {
  Parts& s = *s_;
  s.count.WaitForPatches();
  const AVFrame* kept = s.count.PatchedPicture(index);
  if (!kept) {
    ++stats_.seeks;
    const long packets = s.count.DecodeFromStart(index);
    if (packets < 0) return false;
    stats_.packetsDecoded += packets;
    kept = s.count.PatchedPicture(index);
  }
  return kept && ShowKept(*kept, picture);
}

bool VideoFile::ShowKept(const AVFrame& kept, VideoPicture& picture) {
  try {
    if (!s_->Show(kept, picture)) return false;
  } catch (const std::bad_alloc&) {
    return false;  // no room for the picture: a frame that cannot be read
  }
  ++stats_.framesConverted;
  return true;
}

}  // namespace platform
