#include "sequences/avisequence.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include "base/application.h"
#include "base/document.h"
#include "base/filelookup.h"
#include "base/messages.h"
#include "base/profile.h"
#include "platform/files.h"
#include "platform/library.h"
#include "sequences/avi_ids.h"
#include "sequences/frameconvert.h"

namespace {

AviPropertiesRunner& Runner() {
  static AviPropertiesRunner runner;
  return runner;
}

// The hook is set on the program's thread and run on the reading threads.
std::mutex g_hookLock;
ReadAheadHook g_readAheadHook;

ReadAheadHook CurrentReadAheadHook() {
  const std::lock_guard lock(g_hookLock);
  return g_readAheadHook;
}

DibSource SourceOf(const platform::VideoPicture& p) {
  DibSource s;
  s.width = p.width;
  s.height = -p.height;  // decoded rows come top line first
  s.bitCount = p.bitCount;
  s.colorsUsed = p.bitCount == 8 ? 256 : 0;
  s.colorTable = p.colorTable.data();
  s.bits = p.pixels.data();
  return s;
}

bool PaletteDisplay() {
  const auto& services = GetFrameSequenceServices();
  return services.isPaletteDisplay && services.isPaletteDisplay();
}

// How often the progress of the frame count is shown.
constexpr int kCountPollMs = 250;

void ShowStatus(const std::string& text) {
  if (Application* app = TheApplication()) app->SetStatusText(QString::fromStdString(text));
}

}  // namespace

void SetAviPropertiesRunner(AviPropertiesRunner runner) { Runner() = std::move(runner); }

void SetReadAheadHook(ReadAheadHook hook) {
  const std::lock_guard lock(g_hookLock);
  g_readAheadHook = std::move(hook);
}

std::string FrameServerScriptLine(const std::string& videoPath) {
  std::string ext = FileName(videoPath).Ext();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".mov") return platform::Format("QTInput(\"%s\").ConvertToRGB24()", videoPath);
  return platform::Format(
      "DirectShowSource(\"%s\", video=true, audio=false, seekzero=true).ConvertToRGB24()",
      videoPath);
}

std::string FrameServerScriptPath(const std::string& videoPath) {
  std::string folder = SettingsFolder();
  if (folder.empty()) folder = std::filesystem::temp_directory_path().string();
  return (std::filesystem::path(folder) / (FileName(videoPath).Name() + ".avs")).string();
}

AviFrameSequence::AviFrameSequence(std::string_view name, Document* document)
    : FrameSequence(document) {
  fileName = FileName(name);
}

AviFrameSequence::~AviFrameSequence() { Close(); }

void AviFrameSequence::Close() {
  AbandonReadAhead();
  if (countTimer_) {
    countTimer_.reset();
    ShowStatus({});
  }
  video_.Close();
  promisedFrames_ = 0;
  framesPromised_ = false;
  held_ = 0;
  unreadable_ = 0;
  decodedPosition_ = -1;
  for (AheadFrame& frame : ahead_) frame.position = -1;
}

bool AviFrameSequence::NeedsColorReduction() const {
  FinishReadAhead();
  return IsColour() && PaletteDisplay() && video_.Info().bitsPerPixel > 8;
}

bool AviFrameSequence::OpenVideo() {
  // Running out of memory while opening ends the open with a message, never the program.
  try {
    return OpenVideoChecked();
  } catch (const std::bad_alloc&) {
    Close();
    ErrorMessage(aviid::kErrorCaption, aviid::kNoMemory, fileName.Path());
    return false;
  }
}

bool AviFrameSequence::CreateBitmaps() {
  const int bits = IsColour() ? 24 : 8;
  const platform::VideoStreamInfo& info = video_.Info();
  if (frameDib.Create(fsData.width, fsData.height, bits) &&
      (fields.halfFrameMode == kHalfFrameNone || fullFrame_.Create(info.width, info.height, bits)))
    return true;
  ErrorMessage(aviid::kErrorCaption, aviid::kTooLarge, fileName.Path(), info.width, info.height);
  return false;
}

bool AviFrameSequence::OpenVideoChecked() {
  using platform::VideoError;
  Close();
  // A study copied from another system may name "CAM1.AVI" for "cam1.avi".
  const std::string found = FindFileOrTell(fileName.Path());
  const std::string path = found.empty() ? fileName.Path() : found;
  VideoError error = video_.Open(path, platform::VideoFile::Indexing::kInBackground);
  // The frame server is for files that cannot be opened; these were, and cannot be decoded, or
  // were refused for what their tables declare.
  if (error != VideoError::kNone && error != VideoError::kNoDecoder &&
      error != VideoError::kUndecodable && error != VideoError::kTooManySamples) {
    // Other files through the frame server, when it is installed.
    platform::Library server(frameServerLibrary);
    if (server.IsLoaded()) {
      scriptName_ = FrameServerScriptPath(path);
      error = platform::WriteFileAtomically(scriptName_, FrameServerScriptLine(path))
                  ? video_.Open(scriptName_)
                  : VideoError::kCannotOpen;
    }
  }
  const platform::VideoStreamInfo& info = video_.Info();
  switch (error) {
    case VideoError::kNone:
      break;
    case VideoError::kBadFormat:
      ErrorMessage(aviid::kErrorCaption, aviid::kCorrupt, path);
      return false;
    case VideoError::kNoHandler:
      ErrorMessage(aviid::kErrorCaption, aviid::kNoHandler, path);
      return false;
    case VideoError::kNoDecoder:
      ErrorMessage(aviid::kErrorCaption, aviid::kNoDecompressor, path, info.fourcc, info.name);
      return false;
    case VideoError::kUndecodable:
      ErrorMessage(aviid::kErrorCaption, aviid::kUndecodable, path, info.codecName);
      return false;
    case VideoError::kTooLarge:
      ErrorMessage(aviid::kErrorCaption, aviid::kDeclaredTooLarge, path, info.width, info.height,
                   static_cast<long long>(platform::kMaxPicturePixels));
      return false;
    case VideoError::kTooManySamples:
      if (info.declaredSamples > info.fileBytes)
        ErrorMessage(aviid::kErrorCaption, aviid::kTooManySamples, path,
                     static_cast<long long>(info.declaredSamples),
                     static_cast<long long>(info.fileBytes));
      else
        ErrorMessage(aviid::kErrorCaption, aviid::kTablesTooLarge, path,
                     static_cast<long long>(info.declaredTableBytes),
                     static_cast<long long>(info.fileBytes));
      return false;
    default:
      ErrorMessage(aviid::kErrorCaption, aviid::kCannotOpen, path);
      return false;
  }
  if (info.width <= 0 || info.height <= 0) {
    ErrorMessage(aviid::kErrorCaption, aviid::kNoFormat, path);
    Close();
    return false;
  }
  fsData.width = info.width;
  fsData.height = info.height;
  // A stream without a usable rate gets 1 frame per second, never 0.
  const double rate = info.Rate();
  fsData.framesPerSecond = rate > 0.0 ? static_cast<float>(rate) : 1.0f;
  fsData.sequenceName = info.name.substr(0, FS_Data::kNameSize - 1);
  fsData.frames = info.frames;
  fsData.firstFrame = static_cast<float>(info.startSeconds * fsData.framesPerSecond);
  fsData.colour = 1;
  fsData.colours = FS_Data::kTrueColours;
  ReadDSCPartial(fsData, path);
  SetScale(fsData.units, fsData.aspect);

  // A header may declare any size: the first frame must decode before a bitmap of that size is
  // made.
  if (!video_.ReadFrame(0, picture_)) {
    ErrorMessage(aviid::kErrorCaption, aviid::kUndecodable, path, info.codecName);
    Close();
    return false;
  }

  AviPropertiesModel model(fsData, rate, info.bitsPerPixel);
  model.trueColour = IsColour();
  fields = {};
  if (Runner() && Runner()(*this, model) == 1) model.Apply(fsData, fields);
  if (fsData.frames < 1) fsData.frames = 1;
  SetScale(fsData.units, fsData.aspect);
  if (!CreateBitmaps()) {
    Close();
    return false;
  }
  decodedPosition_ = -1;
  held_ = 0;
  decodeFailureShown_ = false;
  promisedFrames_ = fsData.frames;
  framesPromised_ = video_.FramesPromised();
  MarkOpened();
  PreparePalette();
  ReadFrame(1, true);
  // The count may have ended while the opening ran, after the file took what it had: the timer
  // still takes it then.
  const bool counted = video_.IndexComplete() && video_.BackgroundDone();
  if (!counted && QCoreApplication::instance()) {
    countTimer_ = std::make_unique<QTimer>();
    QObject::connect(countTimer_.get(), &QTimer::timeout, [this] { PollFrameCount(); });
    // The count is taken from the event loop only, never while the opening still runs.
    countTimer_->start(kCountPollMs);
  }
  return true;
}

int AviFrameSequence::SequenceFrames(int streamFrames) const {
  const int frames = streamFrames - fields.startOffset;
  return std::max(fields.halfFrameMode == kHalfFrameNone ? frames : 2 * frames, 1);
}

int AviFrameSequence::StreamPosition(int number) const {
  return fields.startOffset +
         (fields.halfFrameMode == kHalfFrameNone ? number - 1 : (number - 1) / 2);
}

bool AviFrameSequence::FrameReady(int number) const {
  if (HoldsFrame(number)) return true;
  // A frame read ahead was ready when its read began, which ends by itself.
  if (AheadFor(number)) return true;
  // Numbers ReadFrame does not decode (out of range, or promised beyond the count) never wait.
  FinishReadAhead();
  if (!video_.IsOpen() || number < 1 || number > fsData.frames) return true;
  return video_.FrameReady(StreamPosition(number));
}

bool AviFrameSequence::AwaitReadAhead(int number, std::chrono::milliseconds most) const {
  const AheadFrame* frame = AheadFor(number);
  return !frame || !frame->Reading() || frame->read.wait_for(most) == std::future_status::ready;
}

void AviFrameSequence::AbandonReadAhead() {
  video_.AbandonReading();
  FinishReadAhead();
  video_.ResumeReading();
  // A frame whose read ended before is kept: it is the frame's picture.
  for (AheadFrame& frame : ahead_)
    if (!frame.decoded) frame.position = -1;
}

void AviFrameSequence::PollFrameCount() {
  // The count is taken between reads: a long read beside the program is never waited for here.
  if (ReadingAhead()) return;
  if (!video_.IsOpen()) return;
  // The count found the container's promise broken: what was read by it may be another frame's.
  const bool promiseBroken = framesPromised_ && !video_.FramesPromised();
  if (promiseBroken) ForgetFramesRead();
  if (video_.TakeFinishedIndex() || promiseBroken) TakeFrameCount(promiseBroken);
  // The file's name without its folders: a long path would push the figure out of sight.
  const std::string file = std::filesystem::path(fileName.Path()).filename().string();
  if (!video_.IndexComplete()) {
    ShowStatus(platform::FormatString(aviid::kCounting, file,
                                      static_cast<int>(video_.IndexProgress() * 100.0)));
  } else if (!video_.BackgroundDone()) {
    ShowStatus(platform::FormatString(aviid::kReadingDamaged, file,
                                      static_cast<int>(video_.PatchProgress() * 100.0)));
  } else if (countTimer_) {
    countTimer_.reset();
    ShowStatus({});
  }
}

void AviFrameSequence::ForgetFramesRead() {
  framesPromised_ = false;
  held_ = 0;
  unreadable_ = 0;
  decodedPosition_ = -1;
  for (AheadFrame& frame : ahead_) {
    frame.position = -1;
    frame.decoded = false;
  }
}

void AviFrameSequence::TakeFrameCount(bool readAgain) {
  const int frames = SequenceFrames(video_.Info().frames);
  if (frames == fsData.frames && !readAgain) return;
  // The packets promised another number of frames than the decoder shows, or other pictures: the
  // players, sliders and tracking take the document's count anew, the current frame is clamped
  // to it and read again, and the views show it.
  fsData.frames = frames;
  if (document) {
    document->EvGoToFrame(document->CurrentFrame());
    // The frame stays the same number: the views are told to read it anew.
    if (readAgain) document->ForwardCommand(vnShowFrame, document->CurrentFrame());
    document->UpdateDialogs();
  }
}

void AviFrameSequence::ReportDecodeFailure() {
  if (decodeFailureShown_ || !reportsUnreadableFrames) return;
  decodeFailureShown_ = true;
  ShowErrorMessage(
      kInternalErrorCaption,
      platform::Format("AVI-file: %s\n\nCould not read frame from avi stream!", fileName.Path()));
}

bool AviFrameSequence::Decode(int position) {
  bool decoded = false;
  try {
    decoded = video_.ReadFrame(position, picture_);
  } catch (const std::bad_alloc&) {
    decoded = false;
  }
  if (decoded) {
    if (IsColour() && picture_.bitCount <= 8 && PaletteDisplay()) {
      for (int i = 0; i < kPaletteSize; ++i) {
        const std::uint8_t* e = picture_.colorTable.data() + 4 * i;
        colorTable[i] = PaletteEntry{e[2], e[1], e[0], 0};
      }
      colorTableIsGrey = false;
      displayPalette.SetEntries(colorTable, true);
    }
    return true;
  }
  ReportDecodeFailure();
  return false;
}

const CDIB* AviFrameSequence::ReadFrame(int number, bool force) {
  // The frame held is handed out as it is while a frame is read ahead: that touches neither the
  // decoder nor the bitmap read into.
  if (!force && HoldsFrame(number)) return &frameDib;
  // A frame read ahead is taken once its own read has ended; one asked for after it may still be
  // read meanwhile.
  if (AheadFrame* frame = force ? nullptr : AheadFor(number); frame && TakeAhead(*frame, number))
    return &frameDib;
  FinishReadAhead();
  if (!video_.IsOpen()) {
    ShowErrorMessage(kInternalErrorCaption, "FrameSequence has not been opened!");
    return frameDib.IsEmpty() ? nullptr : &frameDib;
  }
  if (number > fsData.frames && number <= promisedFrames_) return nullptr;
  if (number < 1 || number > fsData.frames) number = 1;
  if (!force && number == held_) return &frameDib;
  // A view repaints the frame it stands on: a picture that failed is not decoded again for that.
  if (!force && number == unreadable_) return nullptr;
  bool decoded = false;
  if (fields.halfFrameMode == kHalfFrameNone) {
    // A 24-bit picture goes straight into the colour working bitmap, bottom line first: what
    // SetupDIB's copy of 24 into 24 bits would make of it, without the copy. Rows the view shows
    // are left to it; they stay the working bitmap's too unless the picture comes out straight
    // into new ones.
    CDIB held;
    if (IsColour() && frameDib.RowsShared()) held.SharePicture(frameDib);
    if (IsColour()) DecodeStraightInto(frameDib);
    decoded = Decode(StreamPosition(number));
    if (!held.IsEmpty() && !(decoded && picture_.direct)) frameDib.SharePicture(held);
    if (decoded && !picture_.direct) SetupDIB(fsData, SourceOf(picture_), frameDib);
    picture_.directBits = nullptr;
    for (AheadFrame& frame : ahead_) frame.position = -1;
  } else {
    const int position = StreamPosition(number);
    const int field = fields.oddFieldFirst ? (number & 1) : ((number - 1) & 1);
    decoded = position == decodedPosition_ && !force;
    if (!decoded && Decode(position)) {
      SetupDIB(fsData, SourceOf(picture_), fullFrame_);
      decodedPosition_ = position;
      decoded = true;
    }
    if (decoded) SetupHalfframeDIB(fsData, fields.halfFrameMode, fullFrame_, field, frameDib);
  }
  if (!decoded) {
    // No picture of this frame: whoever reads it learns so, and never gets the picture of
    // another frame in its place. The working bitmap, and the view, keep what they showed.
    held_ = 0;
    unreadable_ = number;
    return nullptr;
  }
  held_ = number;
  unreadable_ = 0;
  frameDib.MarkNewImage();
  return &frameDib;
}

void AviFrameSequence::DecodeStraightInto(CDIB& dib) {
  picture_.directBits =
      dib.BitsToOverwrite() + static_cast<std::size_t>(dib.RowBytes()) * (dib.Height() - 1);
  picture_.directStride = -dib.RowBytes();
  picture_.directWidth = dib.Width();
  picture_.directHeight = dib.Height();
}

bool AviFrameSequence::AheadFrame::Reading() const { return read.valid(); }

int AviFrameSequence::AheadPosition(int number) const {
  // Only whole frames into the colour working bitmap: fields are cut from a frame held between
  // reads, and a palette picture changes the sequence's colour table as it is decoded.
  if (!video_.IsOpen() || fields.halfFrameMode != kHalfFrameNone || !IsColour() ||
      frameDib.BitCount() != 24 || number < 1 || number > fsData.frames || HoldsFrame(number))
    return -1;
  // The count answers beside a read under way: the index has its own lock.
  const int position = StreamPosition(number);
  if (!video_.FrameReady(position)) return -1;
  return AheadAt(position) ? -1 : position;
}

const AviFrameSequence::AheadFrame* AviFrameSequence::AheadAt(int position) const {
  for (const AheadFrame& frame : ahead_)
    if (frame.position >= 0 && frame.position == position) return &frame;
  return nullptr;
}

const AviFrameSequence::AheadFrame* AviFrameSequence::AheadFor(int number) const {
  if (fields.halfFrameMode != kHalfFrameNone || number < 1 || number > fsData.frames)
    return nullptr;
  return AheadAt(StreamPosition(number));
}

void AviFrameSequence::DecodeAhead(AheadFrame& frame, int position, int width, int height,
                                   const FS_Data& data, AheadPixels pixels) {
  if (const ReadAheadHook hook = CurrentReadAheadHook())
    hook(*this, position, [this] { return video_.ReadingAbandoned(); });
  bool decoded = false;
  try {
    CDIB& picture = frame.picture;
    if (picture.Width() != width || picture.Height() != height || picture.BitCount() != 24)
      picture.Create(width, height, 24);
    DecodeStraightInto(picture);
    picture_.mayDefer = pixels == AheadPixels::kWhereRead;
    // A picture of another size is left to the read on the program's thread, which reports it.
    decoded = video_.ReadFrame(position, picture_) && picture_.bitCount > 8 &&
              picture_.width == width && picture_.height == height;
    if (decoded && !picture_.direct) SetupDIB(data, SourceOf(picture_), picture);
    if (decoded && picture_.direct && picture_.pending)
      picture.SetPendingRows(std::move(picture_.pending));
  } catch (const std::bad_alloc&) {
    decoded = false;
  }
  picture_.directBits = nullptr;
  picture_.mayDefer = false;
  picture_.pending.reset();
  // A frame that does not decode here is decoded again when it is read, and reported then.
  frame.decoded = decoded;
}

bool AviFrameSequence::TakeAhead(AheadFrame& frame, int number) {
  if (frame.Reading()) std::exchange(frame.read, {}).get();
  if (!frame.decoded || frame.picture.Width() != frameDib.Width() ||
      frame.picture.Height() != frameDib.Height() ||
      frame.picture.BitCount() != frameDib.BitCount())
    return false;
  frameDib.SwapPicture(frame.picture);
  frame.position = -1;
  frame.decoded = false;
  held_ = number;
  unreadable_ = 0;
  frameDib.MarkNewImage();
  return true;
}

AviFrameSequence::AheadFrame& AviFrameSequence::AheadFrameFor(int position) {
  // A frame taken (or never used) first, one whose bitmap already has the size before another
  // (play then reads ahead into one bitmap only); else the frame asked for before the last one,
  // whose picture is dropped once its read has ended.
  const auto sized = [&](const AheadFrame& frame) {
    return frame.picture.Width() == frameDib.Width() &&
           frame.picture.Height() == frameDib.Height() && frame.picture.BitCount() == 24;
  };
  AheadFrame* chosen = nullptr;
  for (AheadFrame& frame : ahead_) {
    if (frame.Reading() || frame.position >= 0) continue;
    if (!chosen || (sized(frame) && !sized(*chosen))) chosen = &frame;
  }
  if (!chosen) {
    chosen = &ahead_[(lastAhead_ + 1) % kAheadFrames];
    if (chosen->Reading()) std::exchange(chosen->read, {}).get();
  }
  chosen->position = position;
  chosen->decoded = false;
  lastAhead_ = static_cast<int>(chosen - ahead_.data());
  return *chosen;
}

void AviFrameSequence::StartReadAhead(int number, AheadPixels pixels) {
  const int position = AheadPosition(number);
  if (position < 0) return;
  AheadFrame& frame = AheadFrameFor(position);
  // The reads share the decoder: the worker runs them one after the other, in the order asked
  // for. The job takes the size and the description as they are now: the sequence's own members
  // stay the calling thread's while it runs.
  frame.read = readAhead_.Post(
      [this, &frame, position, width = frameDib.Width(), height = frameDib.Height(), data = fsData,
       pixels] { DecodeAhead(frame, position, width, height, data, pixels); });
}

bool AviFrameSequence::ReadingAhead() const {
  return std::any_of(ahead_.begin(), ahead_.end(), [](const AheadFrame& frame) {
    return frame.Reading() &&
           frame.read.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  });
}

void AviFrameSequence::FinishReadAhead() const {
  // get() hands on what a read threw, as the read on this thread would have.
  for (const AheadFrame& frame : ahead_)
    if (frame.Reading()) std::exchange(frame.read, {}).get();
}

bool AviFrameSequence::DecodePreview(int position, CDIB& out) {
  FinishReadAhead();
  if (!video_.IsOpen() || !video_.ReadFrame(position - 1, picture_)) return false;
  if (out.Width() != picture_.width || out.Height() != picture_.height || out.BitCount() != 24)
    out.Create(picture_.width, picture_.height, 24);
  FS_Data colour;
  colour.colour = 1;
  SetupDIB(colour, SourceOf(picture_), out);
  // The decoder now stands elsewhere; a full-frame field must be decoded again.
  decodedPosition_ = -1;
  return true;
}
