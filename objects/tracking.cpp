#include "objects/tracking.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "base/defaults.h"
#include "base/document.h"
#include "base/messages.h"
#include "objects/docaccess.h"
#include "objects/match.h"
#include "objects/parallel.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "objects/workframe.h"
#include "sequences/frame.h"
#include "sequences/framesequence.h"

namespace {

// What the matching step keeps of each template between frames. A run's first step restarts
// every object, so the store is emptied when a run begins.
std::unordered_map<const Template*, match::TrackState>& States() {
  static std::unordered_map<const Template*, match::TrackState> states;
  return states;
}

// How long each template's last matching step took, seconds: the longest are started first.
std::unordered_map<const Template*, double>& StepSeconds() {
  static std::unordered_map<const Template*, double> seconds;
  return seconds;
}

bool IsTracked(const ResObjectSequence& s) {
  return (s.flags & seqflag::kTracked) && !(s.flags & seqflag::kHidden);
}

// Copies the template's pixels into its planes, where the template panel shows them.
void StoreTemplatePixels(SubObjectSequence& t, const match::Image& image, float x, float y) {
  const int ox = static_cast<int>(std::lround(double(x) + t.xOffset)) - (t.width - 1) / 2;
  const int oy = static_cast<int>(std::lround(double(y) + t.yOffset)) - (t.height - 1) / 2;
  if (ox < 0 || oy < 0 || ox + t.width > image.width || oy + t.height > image.height) return;
  match::NeedPixels(image, ox, oy, t.width, t.height);
  std::uint8_t* planes[3] = {image.count == 1 ? t.GreyPlane() : t.RedPlane(),
                             image.count == 1 ? nullptr : t.GreenPlane(),
                             image.count == 1 ? nullptr : t.BluePlane()};
  for (int k = 0; k < image.count; ++k) {
    if (!planes[k]) continue;
    for (int row = 0; row < t.height; ++row)
      std::copy_n(image.planes[k] + static_cast<std::size_t>(oy + row) * image.width + ox, t.width,
                  planes[k] + static_cast<std::size_t>(row) * t.width);
  }
}

// One object's matching step of a frame pair: what it is given, and what it found.
struct Job {
  SubObjectSequence* seq = nullptr;
  match::Request request;
  match::TrackState* state = nullptr;
  bool renewed = false;  // the template is taken from this frame
  int frameNext = 0;
  match::Outcome outcome;
  double seconds = 0;  // how long the matching took
};

// Sets up the job; 0 or the message id when the call itself is wrong.
int Prepare(Job& job, SubObjectSequence& seq, int algorithm, int frameN, const match::Image& imageN,
            int frameNext, const match::Image& imageNext, int restart) {
  const ObjectBase* p = PointWithValue(&seq, frameN);
  if (!p || !imageN.planes[0] || !imageNext.planes[0] || imageN.width <= 0 || imageN.height <= 0)
    return match::kGeneralError;
  match::Request& r = job.request;
  switch (algorithm) {
    case algorithm::kSSD:
      r.method = match::Method::kSSD;
      break;
    case algorithm::kCrossCorrelation:
      r.method = match::Method::kCross;
      break;
    case algorithm::kTextureTracking:
      r.method = match::Method::kTexture;
      break;
    default:
      return match::kGeneralError;
  }
  r.thisFrame = imageN;
  r.nextFrame = imageNext;
  r.x = p->x;
  r.y = p->y;
  const int step = frameNext - frameN;
  if (const ObjectBase* before = PointWithValue(&seq, frameN - step); before && !restart) {
    r.hasVelocity = true;
    r.vx = p->x - before->x;
    r.vy = p->y - before->y;
  }
  r.geometry = {seq.width, seq.height, seq.shape, seq.xOffset, seq.yOffset};
  r.horizontalLimit = seq.HorizontalLimit();
  r.verticalLimit = seq.VerticalLimit();
  r.restart = restart != 0;
  const TrackingOptions& o = objdoc::Defaults().tracking;
  r.settings = {o.thresholdSSD, o.thresholdCross, o.adaptTemplate, o.breakOnBadMatch};
  job.seq = &seq;
  job.state = &States()[&seq];
  job.renewed = r.restart || !job.state->valid;
  job.frameNext = frameNext;
  return 0;
}

void Run(Job& job) {
  const auto start = std::chrono::steady_clock::now();
  job.outcome = match::MatchStep(job.request, *job.state);
  job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Stores what the step found; 0 or the message id.
int Apply(const Job& job) {
  const match::Outcome& out = job.outcome;
  if (out.message) return out.message;
  SubObjectSequence& seq = *job.seq;
  if (job.renewed) StoreTemplatePixels(seq, job.request.thisFrame, job.request.x, job.request.y);
  seq.AddPoint(job.frameNext, out.x, out.y, 0);
  if (job.state->adapted && !out.badMatch)
    StoreTemplatePixels(seq, job.request.nextFrame, out.x, out.y);
  return 0;
}

// Planes of width x height bytes one after the other, as the matching step takes them.
match::Image PlanesOf(const std::uint8_t* buffer, int width, int height, int planes) {
  match::Image image;
  image.count = planes;
  image.width = width;
  image.height = height;
  const std::size_t plane = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0);
  for (int k = 0; buffer && k < planes; ++k) image.planes[k] = buffer + k * plane;
  return image;
}

int Match(SubObjectSequence& seq, int algorithm, int frameN, const std::uint8_t* bufN,
          int frameNext, const std::uint8_t* bufNext, int restart, int width, int height,
          int planes) {
  Job job;
  if (int m = Prepare(job, seq, algorithm, frameN, PlanesOf(bufN, width, height, planes), frameNext,
                      PlanesOf(bufNext, width, height, planes), restart))
    return m;
  Run(job);
  return Apply(job);
}

// The jobs' indices, the one whose template took longest last time first: a long job started
// last would keep the others waiting. The order of the results does not change.
std::vector<std::size_t> LongestFirst(const std::vector<Job>& jobs) {
  std::vector<double> expected(jobs.size(), 0.0);
  for (std::size_t j = 0; j < jobs.size(); ++j)
    if (jobs[j].seq)
      if (const auto found = StepSeconds().find(jobs[j].seq); found != StepSeconds().end())
        expected[j] = found->second;
  std::vector<std::size_t> order(jobs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return expected[a] > expected[b]; });
  return order;
}

// Runs every job that was set up; the jobs share only the frames, which they read. While the
// sequence reads the following frames ahead, a quarter of the processors is left to the decoder's
// own threads: matching on every one of them slows the decoding more than it gains.
void RunAll(std::vector<Job>& jobs, bool readingAhead) {
  const std::vector<std::size_t> order = LongestFirst(jobs);
  const int threads = readingAhead ? ParallelThreads() - ParallelThreads() / 4 : ParallelThreads();
  ParallelFor(
      jobs.size(),
      [&](std::size_t i) {
        if (Job& job = jobs[order[i]]; !job.outcome.message) Run(job);
      },
      threads);
  for (const Job& job : jobs)
    if (job.seq && !job.outcome.message) StepSeconds()[job.seq] = job.seconds;
}

// Has the sequence read, beside the matching of frames n and n + step, the two frames the run's
// next steps take after them: decoding then waits neither for the matching nor the matching for
// it, and a frame slow to decode is caught up while the next one is matched. The reads leave the
// working bitmap, which the matching reads, alone. Whether a frame is read ahead.
bool ReadAheadOfStep(FrameSequence& video, int n, int step, int end) {
  const auto taken = [&](int frame) { return step > 0 ? frame <= end : frame >= end; };
  bool reading = false;
  for (const int frame : {n + 2 * step, n + 3 * step}) {
    if (!taken(frame) || frame < 1) break;
    video.StartReadAhead(frame, FrameSequence::AheadPixels::kWhereRead);
    reading = true;
  }
  return reading;
}

// Starts every image sequence's reads of frames n and n + step before any of them is taken: the
// cameras then read side by side, and a step waits for its slowest camera rather than for all of
// them in turn. Frames held or already being read are left as they are.
void StartPairReads(Document& doc, int n, int step) {
  for (int i = 0; i < doc.SequenceCount(); ++i)
    for (const int frame : {n, n + step})
      doc.Sequence(i)->StartReadAhead(frame, FrameSequence::AheadPixels::kWhereRead);
}

// Reads a frame through the sequence and attaches work to the image the run tracks: the
// sequence's bitmap itself, corrected as the shown image is, unless the shown image is filtered
// (a filter needs the whole frame: the shown image is prepared as it is for the view). The
// depth, 0 when the frame cannot be read.
int LoadFrame(FrameSequence& video, Frame& shown, int number, bool grey, WorkFrame& work) {
  const CDIB* dib = video.ReadFrame(number, false);
  if (!dib) return 0;
  if (shown.Image().filterId == CDIB::kFilterOriginal) {
    const GammaSettings gamma = shown.Image().Gamma();
    work.Attach(*dib, number, grey, &gamma);
  } else {
    if (shown.Image().IsEmpty() || shown.Image().Width() != dib->Width() ||
        shown.Image().BitCount() != dib->BitCount())
      shown.SetupImage();
    const CDIB* image = shown.PrepareImage(dib);
    if (!image) return 0;
    work.Attach(*image, number, grey, nullptr);
  }
  return work.Attached() ? work.Depth() : 0;
}

// One image sequence's pair of work frames during a run. The next frame of one step is this
// frame of the following one: it is read once.
struct WorkFrames {
  std::unique_ptr<WorkFrame> thisFrame = std::make_unique<WorkFrame>();
  std::unique_ptr<WorkFrame> nextFrame = std::make_unique<WorkFrame>();
};

// Makes the pixels of frame n a step may read of it (the templates of the objects that have a
// point there) while the sequence still holds it, and lets it go.
void KeepTemplateAreas(FrameSequence& video, SequenceIterator& it, int n, WorkFrame& work) {
  if (video.subObjectSequences) {
    for (ResObjectSequence* s = it.Restart(); s; s = it.Next()) {
      if (!IsTracked(*s)) continue;
      const SubObjectSequence* sub = video.subObjectSequences->Find(s->number);
      const ObjectBase* p = sub ? PointWithValue(sub, n) : nullptr;
      if (!p) continue;
      const auto [x0, y0, w, h] = match::TemplateArea(
          {sub->width, sub->height, sub->shape, sub->xOffset, sub->yOffset}, p->x, p->y);
      work.Need(x0, y0, w, h);
    }
  }
  work.Detach();
}

// Reads frames n and n + step into the work frames (frame n from the last step when the sequence
// still holds it); false after the message that names the frame that cannot be read and its
// file.
bool LoadPair(FrameSequence& video, Frame& shown, int n, int step, bool grey, SequenceIterator& it,
              WorkFrames& w) {
  int bits = 0;
  if (w.nextFrame->Attached() && w.nextFrame->Number() == n && video.IsCurrentFrame(n)) {
    std::swap(w.thisFrame, w.nextFrame);
    bits = w.thisFrame->Depth();
  } else {
    bits = LoadFrame(video, shown, n, grey, *w.thisFrame);
  }
  if (bits) KeepTemplateAreas(video, it, n, *w.thisFrame);
  const int bitsNext = bits ? LoadFrame(video, shown, n + step, grey, *w.nextFrame) : 0;
  if (!bitsNext) w.nextFrame->Detach();
  if (!bits || !bitsNext) {
    ErrorMessage(track::kErrorCaption, track::kFrameUnreadable, bits ? n + step : n,
                 video.GetFileName().c_str());
    return false;
  }
  return true;
}

// The shown image of sequence i: its view's, or one of the run's own for a sequence without one.
Frame* ShownFrame(Document& doc, int i, TrackingHost& host,
                  std::vector<std::unique_ptr<Frame>>& ownFrames) {
  if (Frame* shown = host.DisplayFrame(*doc.Sequence(i))) return shown;
  if (!ownFrames[i]) ownFrames[i] = std::make_unique<Frame>(doc.Sequence(i));
  return ownFrames[i].get();
}

// The run names an unreadable frame in its own message: the readers keep theirs meanwhile.
class QuietReads {
 public:
  explicit QuietReads(Document& doc) : doc_(doc) {
    for (int i = 0; i < doc_.SequenceCount(); ++i) {
      was_.push_back(doc_.Sequence(i)->reportsUnreadableFrames);
      doc_.Sequence(i)->reportsUnreadableFrames = false;
    }
  }
  ~QuietReads() {
    for (int i = 0; i < doc_.SequenceCount() && i < static_cast<int>(was_.size()); ++i)
      doc_.Sequence(i)->reportsUnreadableFrames = was_[i];
  }
  QuietReads(const QuietReads&) = delete;
  QuietReads& operator=(const QuietReads&) = delete;

 private:
  Document& doc_;
  std::vector<bool> was_;
};

}  // namespace

int MatchObjectGrey(SubObjectSequence& sequence, int algorithm, int frameN,
                    const std::uint8_t* bufN, int frameNext, const std::uint8_t* bufNext,
                    int restart, int width, int height) {
  return Match(sequence, algorithm, frameN, bufN, frameNext, bufNext, restart, width, height, 1);
}

int MatchObjectColour(SubObjectSequence& sequence, int algorithm, int frameN,
                      const std::uint8_t* bufN, int frameNext, const std::uint8_t* bufNext,
                      int restart, int width, int height) {
  return Match(sequence, algorithm, frameN, bufN, frameNext, bufNext, restart, width, height, 3);
}

bool CeTracking(const Document& doc) {
  const ResObjectSequences* all = doc.ObjectSequences();
  if (!all) return false;
  const int frame = doc.CurrentFrame();
  for (SequenceIterator it(*all, seqmask::kOrdinary); ResObjectSequence* s = it.Current();
       it.Next()) {
    if (!IsTracked(*s)) continue;
    for (int i = 0; i < doc.SequenceCount(); ++i) {
      const auto& subs = doc.Sequence(i)->subObjectSequences;
      if (subs && PointWithValue(subs->Find(s->number), frame)) return true;
    }
  }
  return false;
}

int CmTracking(Document& doc, int command, TrackingHost& host) {
  ResObjectSequences* all = doc.ObjectSequences();
  const int current = doc.CurrentFrame();
  const int last = doc.MinFrameCount();
  if (!all || doc.SequenceCount() == 0 || last < 1) return current;
  int step = 1, end = last;
  switch (command) {
    case track::kToEnd:
      break;
    case track::kToBegin:
      step = -1;
      end = 1;
      break;
    case track::kBack:
      // Single steps stop at the first and the last frame instead of reading beyond them.
      step = -1;
      end = std::max(1, current - 1);
      break;
    case track::kNext:
      end = std::min(last, current + 1);
      break;
    default:
      return current;
  }
  const bool longRun = command == track::kToEnd || command == track::kToBegin;
  const TrackingOptions& options = objdoc::Defaults().tracking;

  std::vector<WorkFrames> work(doc.SequenceCount());
  for (int i = 0; i < doc.SequenceCount(); ++i) {
    const int width = doc.Sequence(i)->Width(), height = doc.Sequence(i)->Height();
    if (!work[i].thisFrame->Allocate(width, height) ||
        !work[i].nextFrame->Allocate(width, height)) {
      ErrorMessage(track::kErrorCaption, match::kGeneralError);
      return current;
    }
  }
  States().clear();
  StepSeconds().clear();
  const QuietReads quiet(doc);
  if (longRun) host.BeginLongRun();

  // Frames of sequences that have no view are prepared here.
  std::vector<std::unique_ptr<Frame>> ownFrames(doc.SequenceCount());
  SequenceIterator it(*all, seqmask::kOrdinary);
  std::vector<Job> jobs;
  std::vector<const ResObjectSequence*> owners;
  bool firstStep = true, stop = false, aborted = false;
  int failedFrom = 0;  // the frame the failed step started from
  int n = current;
  while (!(step > 0 ? n >= end : n <= end) && !stop) {
    // The pixels of a frame are converted where they are read, on the matching threads too: no
    // memory for that (or for the matching) stops the run with one message, as a failed step.
    FrameSequence* busy = nullptr;  // the image sequence read or matched
    bool matching = false;
    try {
      // Every image sequence's pair is read before any object is matched: a frame that cannot
      // be read in one of them leaves the step without a point in any.
      bool readable = true;
      StartPairReads(doc, n, step);
      for (int i = 0; i < doc.SequenceCount() && readable; ++i) {
        busy = doc.Sequence(i);
        Frame* shown = ShownFrame(doc, i, host, ownFrames);
        readable = LoadPair(*busy, *shown, n, step, options.alwaysTrackGrayscale, it, work[i]);
      }
      if (!readable) {
        stop = true;
        failedFrom = n;
        break;
      }
      matching = true;
      for (int i = 0; i < doc.SequenceCount(); ++i) {
        FrameSequence& video = *doc.Sequence(i);
        busy = &video;
        if (!video.subObjectSequences) continue;
        const match::Image thisImage = work[i].thisFrame->Image();
        const match::Image nextImage = work[i].nextFrame->Image();
        jobs.clear();
        owners.clear();
        for (ResObjectSequence* s = it.Restart(); s; s = it.Next()) {
          if (!IsTracked(*s)) continue;
          SubObjectSequence* sub = video.subObjectSequences->Find(s->number);
          if (!sub || !PointWithValue(sub, n)) continue;
          if (longRun) aborted = host.PollAbort();
          if (s->algorithm == static_cast<std::uint32_t>(algorithm::kManual)) continue;
          const int before = n - step;
          const int restart =
              firstStep || (before >= 1 && before <= last && !PointWithValue(sub, before)) ? 1 : 0;
          Job& job = jobs.emplace_back();
          owners.push_back(s);
          job.outcome.message =
              Prepare(job, *sub, s->algorithm, n, thisImage, n + step, nextImage, restart);
        }
        // A message let through while polling may have had the sequence read another frame (a
        // view painting): the next frame is read again before it is matched.
        if (!jobs.empty() && !video.IsCurrentFrame(n + step) &&
            !LoadFrame(video, *ShownFrame(doc, i, host, ownFrames), n + step,
                       options.alwaysTrackGrayscale, *work[i].nextFrame)) {
          ErrorMessage(track::kErrorCaption, track::kFrameUnreadable, n + step,
                       video.GetFileName().c_str());
          stop = true;
          failedFrom = n;
          continue;
        }
        // The objects are matched side by side; what they found is stored, and reported, in
        // their order.
        RunAll(jobs, !aborted && ReadAheadOfStep(video, n, step, end));
        for (std::size_t j = 0; j < jobs.size(); ++j) {
          const Job& job = jobs[j];
          if (const int result = Apply(job)) {
            ErrorMessage(track::kErrorCaption, result, owners[j]->name);
            stop = true;
            failedFrom = n;
          } else if (options.autoSingleStep && &video == doc.GetActiveFrameSequence()) {
            if (const ObjectBase* p = PointWithValue(job.seq, n + step))
              host.MoveCursorTo(video, p->x, p->y);
          }
        }
      }
    } catch (const std::exception& failure) {
      // No memory is said as such; any other failure (a conversion refused, a thread that could
      // not be made) by what failed.
      if (dynamic_cast<const std::bad_alloc*>(&failure))
        ErrorMessage(track::kErrorCaption, track::kNoMemory, n, n + step,
                     busy->GetFileName().c_str());
      else
        ErrorMessage(track::kErrorCaption, track::kStepFailed, n, n + step,
                     busy->GetFileName().c_str(), failure.what());
      stop = true;
      failedFrom = n;
      // Nothing of a frame pair not read in full is matched.
      if (!matching) break;
    }
    doc.RecalcObjectSequences(n + step);
    doc.EvGoToFrame(n + step);
    doc.InvalidateViews();
    if (aborted) break;
    firstStep = false;
    n += step;
  }
  if (longRun) host.EndLongRun();
  if (stop) doc.EvGoToFrame(failedFrom);
  doc.UpdateViews();
  return doc.CurrentFrame();
}
