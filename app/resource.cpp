/*
 * Implements the document. It owns its image sequences, numbered from 1 as AddFrameSequence takes
 * them, and holds the current frame. Every shown frame change goes through ShowStep, which moves
 * the analysis links, starts a joint read of all cameras, forwards the frame to each view and sets
 * the window's frame display. Frame requests are clamped to the shortest sequence. The ReadingStep
 * made in the constructor handles the user's slow steps, and the destructor abandons it before the
 * sequences go. ResourceList keeps open documents newest first without owning them.
 */
#include "app/resource.h"

#include <QObject>

#include <algorithm>
#include <cmath>

#include "app/documentwindow.h"
#include "app/player.h"
#include "app/readingstep.h"
#include "app/sequencelist.h"
#include "base/analysislinks.h"
#include "base/defaults.h"
#include "base/messages.h"
#include "platform/events.h"
#include "sequences/framesequence.h"
#include "sequences/stepread.h"

ResourceList g_ResourceList;

namespace {

constexpr int kRateTitle = 31113, kRateQuestion = 31114;
// Each Resource takes the next serial, starting at 1; the serial selects its analysis links.
unsigned g_nextSerial = 1;

}  // namespace

QObject* Resource::WindowObject() const { return dynamic_cast<QObject*>(window_); }

bool Resource::IsWindowMinimised() const { return window_ && window_->IsMinimised(); }

Resource::Resource(const FileName& fileName, bool isResourceFile)
    : serial_(g_nextSerial++), documentName_(fileName), modelFileName_(fileName) {
  if (!isResourceFile) documentName_.SetExtension("RSC");
  modelFileName_.SetExtension("abm");
  caption_ = documentName_.Name();
  CreateObjectSequences();
  // Entry 0 reads the description into the caption; no sequence exists yet, so no calibration
  // entry is read here.
  ReadResourceEntry(0);
  stepping_ = std::make_unique<ReadingStep>(
      // A count that ended meanwhile may have shortened the document.
      *this, [this](int frame) { ShowStep(player::ClampFrame(frame, MinFrameCount())); },
      [this] {
        // Shows currentFrame_ again, so the slider and the field return to the frame still shown;
        // the window is looked up at each call.
        if (window_) window_->ShowFrame(currentFrame_, 1, -1);
      },
      [this] { return window_; });
}

Resource::~Resource() {
  // The cameras' reads end before the cameras go.
  stepping_->Abandon();
  ForEachAnalysisLink(serial_, [](AnalysisLink& link) { link.CloseWindow(); });
  ReleaseObjectModel();
  objectSequences_.reset();
  sequences_.clear();
  g_ResourceList.Detach(this);
}

FrameSequence* Resource::Sequence(int index) const {
  return index >= 0 && index < SequenceCount() ? sequences_[index].get() : nullptr;
}

void Resource::AddFrameSequence(FrameSequence* sequence) {
  if (!sequence) return;
  // The number follows the array position, so Sequence(number - 1) finds it, and its calibration
  // entry is read under that same number.
  sequence->number = SequenceCount() + 1;
  sequence->document = this;
  sequences_.emplace_back(sequence);
  ReadResourceEntry(SequenceCount());
}

bool Resource::ReadResourceEntry(int n) {
  if (n == 0) {
    auto description = ReadDocumentDescription(documentName_);
    if (description) {
      caption_ = *description;
      if (window_) window_->SetCaption(caption_);
    }
    return true;
  }
  // Entry n belongs to the sequence at position n - 1. With no sequence or no data name nothing
  // happens; a data file the sequence does not take is kept in unreadCalibrations_.
  FrameSequence* sequence = Sequence(n - 1);
  auto data = ReadCalibrationDataName(documentName_, n);
  // The data file's own names are resolved against its folder by its reader, so the process's
  // current directory is never changed.
  if (sequence && data && !sequence->TakeCalibrationFile(data->Path()))
    unreadCalibrations_.push_back(*data);
  return true;
}

bool Resource::ReduceColors() {
  for (auto& s : sequences_) s->PreparePalette();
  return true;
}

void Resource::SetupRate() {
  if (sequences_.empty()) return;
  // The document's rate is the lowest: rates 25 and 30 give 25, unless the user answers Yes and
  // the window's rate dialog, given 30, changes it.
  float lowest = sequences_.front()->FramesPerSecond();
  float highest = lowest;
  for (auto& s : sequences_) {
    lowest = std::min(lowest, s->FramesPerSecond());
    highest = std::max(highest, s->FramesPerSecond());
  }
  framesPerSecond_ = lowest;
  if (lowest != highest &&
      QuestionMessage(kRateTitle, kRateQuestion, lowest, highest) == platform::kIdYes && window_)
    window_->AskFrameRate(&framesPerSecond_, highest);
  // Set whenever at least one sequence exists, whether or not the user was asked.
  rateKnown_ = true;
}

int Resource::MinFrameCount() const {
  if (sequences_.empty()) return 0;
  // The shortest sequence bounds the frames every camera has: 100 and 80 frames give 80.
  int n = sequences_.front()->Frames();
  for (auto& s : sequences_) n = std::min(n, s->Frames());
  return n;
}

int Resource::MaxFrameCount() const {
  int n = 0;
  for (auto& s : sequences_) n = std::max(n, s->Frames());
  return n;
}

int Resource::MaxFrameWidth() const {
  int n = 0;
  for (auto& s : sequences_) n = std::max(n, s->Width());
  return n;
}

int Resource::MaxFrameHeight() const {
  int n = 0;
  for (auto& s : sequences_) n = std::max(n, s->Height());
  return n;
}

int Resource::CountCalibrated() const {
  return static_cast<int>(std::count_if(sequences_.begin(), sequences_.end(),
                                        [](auto& s) { return s->IsCalibrated(); }));
}

bool Resource::IsPlanar() const {
  // Planar needs exactly one sequence, sized linearly or not calibrated.
  if (SequenceCount() != 1) return false;
  const FrameSequence& s = *sequences_.front();
  return s.UsesLinearSizing() || !s.IsCalibrated();
}

int Resource::FirstIncompleteCalibration() const {
  // With one or no sequence nothing is incomplete. Otherwise this is the 1-based number of the
  // first sequence not ready, e.g. 2 when the second camera is not.
  if (SequenceCount() <= 1) return 0;
  for (int i = 0; i < SequenceCount(); ++i)
    if (!sequences_[i]->IsReady()) return i + 1;
  return 0;
}

void Resource::GetDivergence3D(double& mean, double& sd) const {
  double sum = 0, sumSquares = 0;
  std::int64_t count = 0;
  // Each pair of calibrated sequences is matched once (i < j), and each successful match adds its
  // sums and its point count.
  for (int i = 0; i < SequenceCount(); ++i) {
    if (!sequences_[i]->IsCalibrated()) continue;
    for (int j = i + 1; j < SequenceCount(); ++j) {
      if (!sequences_[j]->IsCalibrated()) continue;
      double s = 0, sq = 0;
      std::int32_t n = 0;
      if (sequences_[i]->MatchModelPoints(s, sq, n, *sequences_[j])) {
        sum += s;
        sumSquares += sq;
        count += n;
      }
    }
  }
  mean = sd = 0;
  // This is the sample deviation. Divergences 1 and 3 give sum 4 and squares 10, so the mean is 2
  // and the variance (10 - 16/2)/1 is 2.
  if (count < 2) return;
  mean = sum / count;
  // Rounding can make the variance slightly negative when all divergences are equal.
  sd = std::sqrt(std::max(0.0, (sumSquares - sum * sum / count) / (count - 1)));
}

FrameSequence* Resource::GetActiveFrameSequence() {
  // Falls back to the first sequence when none was chosen; null only without sequences.
  if (!active_ && !sequences_.empty()) active_ = sequences_.front().get();
  return active_;
}

int Resource::EvGoToFrame(int frame) {
  frame = player::ClampFrame(frame, MinFrameCount());
  // The program's own change of frame comes before a step the user waits for; the frame shown
  // asked for again (a count that ended) leaves that step alone.
  if (frame != currentFrame_) stepping_->Abandon();
  ShowStep(frame);
  return 1;
}

void Resource::GoToFrameAnswering(int frame) {
  if (stepping_->Frame()) {
    // The slider or the field may have moved meanwhile: they show the document's frame again.
    if (window_) window_->ShowFrame(currentFrame_, 1, -1);
    return;
  }
  frame = player::ClampFrame(frame, MinFrameCount());
  // Stepping in place, having no window, or having a minimised one shows the frame at once; only a
  // visible window reads while it answers.
  if (frame == currentFrame_ || !window_ || window_->IsMinimised())
    ShowStep(frame);
  else
    stepping_->Start(frame);
}

int Resource::FrameBeingRead() const { return stepping_->Frame(); }

bool Resource::AbandonStep() { return stepping_->Abandon(); }

void Resource::ShowStep(int frame) {
  ForEachAnalysisLink(serial_, [frame](AnalysisLink& link) { link.GoToFrame(frame); });
  // Analysis links get every request, even for the current frame; the views and the window get
  // only a change.
  if (frame != currentFrame_) {
    currentFrame_ = frame;
    // A minimised window skips the read and the view updates, but its frame display is still set
    // below.
    if (!window_ || !window_->IsMinimised()) {
      // Every camera reads at once; each view then takes its camera's frame.
      StepRead read;
      read.Begin(*this, frame);
      ForwardCommand(vnShowFrame, frame);
      UpdateDialogs();
    }
    if (window_) window_->ShowFrame(frame, 1, -1);
  }
}

bool Resource::ForwardCommand(int code, int argument) {
  // While zoomed, only the active sequence's view is told. SendMessage is called before the AND,
  // so one zero answer makes the result false while the other views are still sent the code.
  const bool zoomed = window_ && window_->IsLayoutZoomed();
  bool result = true;
  for (auto& s : sequences_) {
    if (zoomed && s.get() != GetActiveFrameSequence()) continue;
    if (!s->view) continue;
    result = platform::SendMessage(s->view, WM_VNNOTIFY, code, argument) != 0 && result;
  }
  return result;
}

int Resource::EvViewNotify(int code, const float* point, FrameSequence* sequence) {
  switch (code) {
    case DN_ACTIVEVIEW:
      if (sequence) active_ = sequence;
      return 1;
    case DN_TOGGLEZOOM:
      if (window_) window_->ToggleZoom();
      return 1;
    case DN_CURRENTOBJECTCHANGED:
      if (window_) window_->UpdatePanels();
      return 1;
    default:
      // Codes in the panel range go to the window, 0 without one; every other code answers 0.
      if (code >= DN_PANELSVISIBLE && code <= DN_CANCELDRAG)
        return window_ ? window_->PanelNotify(code, point) : 0;
      return 0;
  }
}

void Resource::UpdateViews() {
  InvalidateViews();
  UpdateDialogs();
}

void Resource::InvalidateViews() {
  // Every view is repainted at the current frame regardless of zoom, then the analysis curves are
  // rebuilt for it.
  for (auto& s : sequences_)
    if (s->view) platform::SendMessage(s->view, WM_VNNOTIFY, vnRepaintFrame, currentFrame_);
  ForEachAnalysisLink(serial_,
                      [this](AnalysisLink& link) { link.RebuildCurves(currentFrame_, serial_); });
}

void Resource::UpdateDialogs() {
  // A minimised window skips both the repaint and the panel update.
  if (window_ && window_->IsMinimised()) return;
  ForwardCommand(vnRepaintFrame, currentFrame_);
  if (window_) window_->UpdatePanels();
}

void Resource::DockObjectSequenceDlg() {
  if (window_) window_->DockPanel(kObjectPanel);
}

void Resource::DockObjectTemplateDlg() {
  if (window_) window_->DockPanel(kTemplatePanel);
}

void Resource::DockConnectDlg() {
  if (window_) window_->DockPanel(kConnectPanel);
}

void Resource::ToggleDockPosition() {
  if (window_) window_->ToggleDockPosition();
}

void Resource::UndockDialog() {
  if (window_) window_->UndockPanel();
}

void Resource::UpdateAnalysisWindows(ResObjectSequence* sequence) {
  ForEachAnalysisLink(serial_,
                      [sequence](AnalysisLink& link) { link.AddObjectSequence(sequence); });
}

void Resource::RemoveFromAnalysisWindows(ResObjectSequence* sequence) {
  ForEachAnalysisLink(serial_,
                      [sequence](AnalysisLink& link) { link.RemoveObjectSequence(sequence); });
}

void Resource::SetPaletteEntry(int index, std::uint32_t colour) {
  // colour is 0x00BBGGRR: red in the low byte, then green, then blue.
  for (auto& s : sequences_)
    s->displayPalette.SetEntry(index, static_cast<std::uint8_t>(colour & 0xFF),
                               static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                               static_cast<std::uint8_t>((colour >> 16) & 0xFF));
}

std::uint32_t Resource::SetObjectColor(int index) {
  MapColor c = BuiltInColor(0);
  if (g_Defaults && g_Defaults->colorCount > 0) {
    int count = g_Defaults->colorCount;
    // The remainder is made non-negative: index -1 with 8 colours gives ((-1 % 8) + 8) % 8 = 7.
    c = g_Defaults->colors[((index % count) + count) % count];
  } else {
    c = BuiltInColor(((index % kBuiltInColors) + kBuiltInColors) % kBuiltInColors);
  }
  // Packs the colour in the layout SetPaletteEntry unpacks.
  std::uint32_t colour = c.red | (c.green << 8) | (static_cast<std::uint32_t>(c.blue) << 16);
  SetPaletteEntry(index, colour);
  return colour;
}

void ResourceList::Add(Resource* document) {
  // Inserted at the front so the newest comes first; a document already listed is inserted again.
  if (document) documents_.insert(documents_.begin(), document);
}

void ResourceList::Detach(Resource* document) {
  // Removes every occurrence; an unlisted document leaves the list unchanged.
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

Resource* ResourceList::Next(Resource* document) const {
  if (!document) return documents_.empty() ? nullptr : documents_.front();
  auto it = std::find(documents_.begin(), documents_.end(), document);
  if (it == documents_.end() || ++it == documents_.end()) return nullptr;
  return *it;
}

void Resource::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (window_) window_->SetCaption(caption_);
}
