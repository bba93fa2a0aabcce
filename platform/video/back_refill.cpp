#include "platform/video/back_refill.h"

#include <algorithm>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/video/decoder_run.h"
#include "platform/video/picture_cache.h"

namespace platform {

namespace {

// The pictures the user stepped over last stay kept, up to this share of the budget: he may turn
// round, and stepping forward over them again costs nothing.
constexpr int kTurnRoundShare = 4;

}  // namespace

BackRefill::BackRefill(VideoIndex& index) : index_(index) {}

BackRefill::~BackRefill() {
  Drop();
  thread_.Wait();
}

void BackRefill::HandOver(int frame, PictureCache& kept) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A pass on its way to the frame from the reader's own key frame is ahead of any decode the
  // reader would start now.
  if (running_ && !Dropped(pass_) && frame >= pass_.start && frame <= pass_.end &&
      reached_ < frame && !kept.Find(frame) &&
      index_.KeyFrame(index_.StartKey(frame)) == pass_.keyFrame) {
    user_ = frame;
    changed_.wait(lock, [&] { return !running_ || Dropped(pass_) || reached_ >= frame; });
  }
  std::vector<Picked> picked = std::move(picked_);
  picked_.clear();
  const int near = frame + reserve_;
  lock.unlock();
  // Pictures the user has stepped past are of no use; and the count may have numbered the frames
  // otherwise since they were decoded.
  for (const Picked& p : picked)
    if (p.frame <= frame && Exact(p.frame, p.serial)) kept.Keep(p.frame, *p.picture, near);
}

void BackRefill::Steer(int frame, bool found, const PictureCache& kept) {
  if (!found) {
    Drop();
    return;
  }
  const AVFrame* here = kept.Find(frame);
  if (!here) return;  // nothing kept behind the user, nothing to add to
  int edge = frame;
  while (edge > 0 && kept.Find(edge - 1)) --edge;
  int ahead = 0;
  while (kept.Find(frame + ahead + 1)) ++ahead;
  const int reserve = std::min(ahead, kept.Room(*here) / kTurnRoundShare);
  const int room = kept.Room(*here) - reserve;

  std::lock_guard<std::mutex> lock(mutex_);
  user_ = frame;
  room_ = room;
  reserve_ = reserve;
  if (running_) {
    // Stepped past the pass: what it keeps would lie ahead of the user.
    if (!Dropped(pass_) && frame < pass_.start) {
      ++generation_;
      picked_.clear();
    }
    return;
  }
  Pass pass{};
  if (failed_ || !PlanPass(frame, edge, room, pass)) return;
  thread_.Wait();  // the last pass has ended; its thread only has to say so
  pass_ = pass;
  reached_ = pass.start - 1;
  running_ = thread_.Start([this, pass] { RunPass(pass); });
}

bool BackRefill::PlanPass(int frame, int edge, int room, Pass& pass) const {
  if (edge <= 0 || frame - edge + 1 >= room) return false;
  int key = index_.StartKey(edge - 1);
  int keyFrame = index_.KeyFrame(key);
  if (keyFrame == edge - 1) {
    // A group's key frame at the edge is reached from the group before, with the frames before it.
    if (edge < 2) return false;
    key = index_.StartKey(edge - 2);
    keyFrame = index_.KeyFrame(key);
    // Key frame after key frame: each decodes alone, as quickly as a refill would give it.
    if (keyFrame == edge - 2) return false;
  }
  pass = {key, keyFrame, std::max(edge - room, keyFrame), edge - 1, generation_.load()};
  return true;
}

void BackRefill::Drop() {
  std::unique_ptr<DecoderRun> idle;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    picked_.clear();
    failed_ = false;
    // With no pass under way the decoder is the reader's thread's to close; a pass under way
    // closes it when it ends.
    if (!running_) idle = std::move(run_);
  }
  changed_.notify_all();
}

void BackRefill::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !running_; });
}

void BackRefill::RunPass(const Pass& pass) {
  Outcome outcome = Outcome::kFailed;
  if (OpenInput()) {
    outcome = Outcome::kLost;
    // Only ways that start at the pass's own key frame: a search from further back is the
    // reader's, should it need the frames.
    for (const Attempt& a : run_->AttemptsFor(pass.key)) {
      if (a.key != pass.key || Dropped(pass) || !run_->Begin(a)) continue;
      run_->LeaveOutBefore(pass.start);
      outcome = DecodePass(pass);
      if (outcome != Outcome::kLost) break;
    }
  }
  std::unique_ptr<DecoderRun> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    if (!Dropped(pass)) {
      failed_ = outcome != Outcome::kDone;
    } else {
      // The user stopped stepping back: the decoder and the pictures its threads hold go.
      dropped = std::move(run_);
    }
  }
  changed_.notify_all();
}

bool BackRefill::OpenInput() {
  if (run_) return true;
  if (inputFailed_) return false;
  inputFailed_ = true;
  StreamFile file;
  if (!source_.codec || !file.Reopen(source_.path, source_.stream)) return false;
  const AVStream* st = file.Format()->streams[source_.stream];
  if (st->codecpar->codec_id != source_.codec->id) return false;
  AVCodecContext* decoder = OpenDecoder(source_.codec, st, DecoderUse::kReading, source_.threads);
  if (!decoder) return false;
  auto run = std::make_unique<DecoderRun>(index_);
  // The run frees the decoder, whether it is adopted or not.
  DecoderMaker fresh = FreshDecoders(source_.codec, st, source_.threads);
  if (!run->Adopt(std::move(file), source_.stream, source_.path, decoder, source_.palette,
                  std::move(fresh), KeepsStateBetweenPictures(*st->codecpar)))
    return false;
  run_ = std::move(run);
  inputFailed_ = false;
  return true;
}

BackRefill::Outcome BackRefill::DecodePass(const Pass& pass) {
  for (;;) {
    if (Dropped(pass)) return Outcome::kDone;
    const DecodeStep step = run_->Take(false);
    packets_ += step.packets;
    if (step.kind == DecodeStep::kLost) return Outcome::kLost;
    // The file ended before the pass's last frame came out: some frame is missing.
    if (step.kind == DecodeStep::kEnd) return run_->Started() ? Outcome::kFailed : Outcome::kLost;
    AVFrame* picture = run_->Picture();
    if (run_->AgainstPromise()) {
      // As the reader does: no picture under a number the promise gave wrongly, and the reader
      // drops what was kept by it.
      av_frame_unref(picture);
      index_.BreakPromise();
      return Outcome::kFailed;
    }
    // The run's pictures from a patched one on depend on it: the reader reads them its own way.
    if (run_->PicturePatched()) {
      av_frame_unref(picture);
      return Outcome::kFailed;
    }
    const int frame = step.frame;
    if (frame != VideoIndex::kUnknown && frame >= pass.start)
      Offer(pass, frame, step.serial, *picture);
    av_frame_unref(picture);
    if (frame >= pass.end) return Outcome::kDone;
  }
}

bool BackRefill::Exact(int frame, int serial) const {
  if (!index_.Known(frame) || index_.SerialOf(frame) != serial || index_.IsPatched(frame))
    return false;
  // Whether a picture of the last group is patched is known once the count has ended.
  return serial < source_.tailStart || index_.Finished() || index_.Promised();
}

void BackRefill::Offer(const Pass& pass, int frame, int serial, const AVFrame& picture) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Dropped(pass)) return;
    reached_ = frame;
    // Fits the budget beside the pictures from it up to the user's; pictures before the run's key
    // frame are not the sequential decode's.
    const bool fits = user_ - frame + 1 <= room_ && frame <= pass.end && frame >= run_->KeyFrame();
    if (fits && Exact(frame, serial)) {
      FramePtr copy(av_frame_clone(&picture));
      if (copy) picked_.push_back({frame, serial, std::move(copy)});
    }
  }
  changed_.notify_all();
}

}  // namespace platform
