#pragma once

// AviFrameSequence: an image sequence read from a video file (AVI with any codec the decoder
// library knows, and MOV, MP4, WMV, MKV). Frames are exact: frame n is the same picture however it
// is reached. Interlaced video can be read field by field: each stream frame then gives two
// sequence frames.
//
// Files the decoder cannot open go through the frame server when its library is installed: a
// one-line script that opens the video is written beside the settings and opened instead.

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/serialworker.h"
#include "platform/video/video_file.h"
#include "sequences/aviprops.h"
#include "sequences/framesequence.h"

class AviFrameSequence;
class QTimer;

// Runs the "AVI Properties" dialog on the model; returns 1 for OK. The program installs the
// dialog; without one the choices keep their defaults (24-bit colour, whole frames, no offset).
using AviPropertiesRunner = std::function<int(AviFrameSequence&, AviPropertiesModel&)>;
void SetAviPropertiesRunner(AviPropertiesRunner runner);

// For tests: runs on the reading thread before every read ahead of `position` (a stream frame,
// 0-based) of `sequence`; `abandoned` tells whether the read has been abandoned since. A hook
// that waits holds the read. Empty: none.
using ReadAheadHook = std::function<void(const AviFrameSequence& sequence, int position,
                                         const std::function<bool()>& abandoned)>;
void SetReadAheadHook(ReadAheadHook hook);

// The frame server's library, looked up by this name.
inline constexpr const char* kFrameServerLibrary = "libavisynth.so";
// The frame server's one-line script that opens the video (no line end).
std::string FrameServerScriptLine(const std::string& videoPath);
// Where that script goes: the settings folder, else the temporary folder; name of the video with
// extension "avs".
std::string FrameServerScriptPath(const std::string& videoPath);

class AviFrameSequence : public FrameSequence {
 public:
  AviFrameSequence(std::string_view name, Document* document);
  ~AviFrameSequence() override;

  bool Open() override { return OpenVideo(); }
  // Opens the video, fills the description, runs the properties dialog and reads frame 1. False
  // after a message (caption 31035: 31036, 31037, 31038 by the reason, 31039 a declared frame
  // size beyond what the reader takes, 31040 no format, 31041 no decoder or no frame decodes,
  // 31048 frames too large for a working bitmap, 31049 out of memory, 31033 and 31030 sample
  // tables that declare more than the file holds). No bitmap is made before
  // the first frame has decoded.
  //
  // A video whose pictures depend on one another opens before its frames are all counted: the
  // count goes on beside the program, shown in the status bar, and the sequence holds the frames
  // the packets promise until it ends (a frame not counted yet is read by waiting for the count).
  // Then the exact count is taken; should it differ, the document is shown the frame again. Should
  // the count find the promise broken (another picture for a frame), every frame read by it is
  // dropped and the document's frame is read again and shown, whatever the count.
  // Closing stops the count.
  bool OpenVideo();
  // Whether the frames are all counted.
  bool FramesCounted() const {
    FinishReadAhead();
    return video_.IndexComplete();
  }
  // Takes the count once it has ended and shows its progress meanwhile, then the progress of
  // decoding a cut file's damaged frames from its start; the sequence's timer calls it while
  // that work runs.
  void PollFrameCount();
  void Close() override;
  // Without an open video: "FrameSequence has not been opened!". A frame that cannot be decoded
  // (a damaged picture, a file cut or changed under the program) cannot be read (null); it is
  // reported once per sequence, naming the file ("AVI-file: %s\n\nCould not read frame from avi
  // stream!"), unless reportsUnreadableFrames is off, and the working bitmap keeps the last
  // good picture. A frame the packets promised and the count found missing cannot be read
  // either: work that took the promise for its end (a tracking run) stops there instead of
  // reading frame 1.
  const CDIB* ReadFrame(int number, bool force = false) override;
  bool IsCurrentFrame(int number) const override { return number == held_; }
  // Whole frames of a colour sequence only, on a thread of their own; see FrameSequence. Reading a
  // frame read ahead waits for that frame's read only; every other use of the sequence that
  // touches the decoder (reading, previews, the frame count, closing) first waits for them all.
  void StartReadAhead(int number, AheadPixels pixels = AheadPixels::kWhole) override;
  bool FrameReady(int number) const override;
  bool AwaitReadAhead(int number, std::chrono::milliseconds most) const override;
  void AbandonReadAhead() override;
  // The decoder's progress on its way to the frame; waits for no read.
  platform::ReadingProgress ReadProgress() const override { return video_.ReadProgress(); }
  FileName& GetFileName() override { return fileName; }
  bool CanClose() override { return true; }
  // Colour on a palette display, and a stream of more than 8 bits per pixel.
  bool NeedsColorReduction() const override;
  void PreparePalette() override { PreparePaletteDefault(); }

  // The stream frame `position` (1-based, before any start offset) as a 24-bit bitmap, for the
  // preview of the properties dialog.
  bool DecodePreview(int position, CDIB& out);

  const platform::VideoStreamInfo& StreamInfo() const {
    FinishReadAhead();
    return video_.Info();
  }
  const platform::VideoFile& Video() const {
    FinishReadAhead();
    return video_;
  }
  platform::VideoFile& Video() {
    FinishReadAhead();
    return video_;
  }
  AviFieldSettings fields;
  // The script written for the frame server, empty when none.
  const std::string& ScriptName() const { return scriptName_; }
  // Overridable for tests.
  std::string frameServerLibrary = kFrameServerLibrary;

 private:
  bool OpenVideoChecked();
  // The sequence's frames from the stream's (fields and start offset applied).
  int SequenceFrames(int streamFrames) const;
  // Takes the finished count as the sequence's frames; with `readAgain` (or another count) the
  // document shows its frame anew.
  void TakeFrameCount(bool readAgain = false);
  // Drops the frame held and the frames read ahead: they were read by a promise that broke.
  void ForgetFramesRead();
  // The stream frame (0-based) sequence frame `number` comes from.
  int StreamPosition(int number) const;
  // Makes the working bitmaps for the chosen size and depth; false after message 31048.
  bool CreateBitmaps();
  // Decodes stream frame `position` (0-based) into picture_; reports the first failure.
  bool Decode(int position);
  void ReportDecodeFailure();
  // Has the decoder write a 24-bit picture straight into dib, bottom line first; rows dib shares
  // with another bitmap are left to it (new rows are written instead).
  void DecodeStraightInto(CDIB& dib);
  // Whether `number` is the frame held (never while closed).
  bool HoldsFrame(int number) const {
    return held_ != 0 && number == held_ && number <= fsData.frames;
  }
  // A frame read ahead beside the caller: the picture, the stream position it is (being) read
  // from (-1 none) and the read itself. `decoded` is the read's to write, and read only once the
  // read has ended.
  struct AheadFrame {
    CDIB picture;
    int position = -1;
    bool decoded = false;
    mutable std::shared_future<void> read;
    bool Reading() const;
  };
  // Frames read ahead at most: one to take next and one on the way, so that a read that takes
  // longer than the caller's step is caught up by the next one instead of holding the caller.
  static constexpr int kAheadFrames = 2;

  // The stream position of frame `number` when it can be read ahead and is not already, else -1.
  // Waits for no read under way.
  int AheadPosition(int number) const;
  // The frame read ahead (or being read) from stream `position`, else null.
  const AheadFrame* AheadAt(int position) const;
  // The frame read ahead (or being read) for whole frame `number`, else null.
  const AheadFrame* AheadFor(int number) const;
  AheadFrame* AheadFor(int number) {
    return const_cast<AheadFrame*>(std::as_const(*this).AheadFor(number));
  }
  // Decodes stream frame `position` into `frame`, sized width x height at 24 bits. Touches only
  // the decoder, picture_ and `frame`, so it may run on another thread.
  void DecodeAhead(AheadFrame& frame, int position, int width, int height, const FS_Data& data,
                   AheadPixels pixels);
  // Waits for every read ahead StartReadAhead began.
  void FinishReadAhead() const;
  // Whether a read ahead is still under way.
  bool ReadingAhead() const;
  // Hands frame `number` over from `frame` once its read has ended; false when it did not decode.
  bool TakeAhead(AheadFrame& frame, int number);
  // The frame to read stream `position` ahead into, its read waited for when it must be reused.
  AheadFrame& AheadFrameFor(int position);

  platform::VideoFile video_;
  platform::VideoPicture picture_;
  CDIB fullFrame_;  // the last decoded full frame, when reading fields
  std::array<AheadFrame, kAheadFrames> ahead_;
  int decodedPosition_ = -1;
  int held_ = 0;
  int unreadable_ = 0;  // the frame last found unreadable, 0 none
  bool decodeFailureShown_ = false;
  std::string scriptName_;
  std::unique_ptr<QTimer> countTimer_;
  int promisedFrames_ = 0;       // the sequence's frames as the packets promised them
  bool framesPromised_ = false;  // frames were read by the container's promise, not broken yet
  int lastAhead_ = 0;  // the frame of ahead_ asked for last: reads run in the order asked for
  // The reads ahead's thread. Last: it ends before the members its reads use.
  SerialWorker readAhead_;
};
