/*
 * Connects the calibration window and the files dialog to a Resource document, with each image
 * sequence acting as a camera. Cameras are numbered from 1, while the document indexes sequences
 * from 0. A calibration frame is read by a reader chosen from its file kind and checked against
 * the video's resolution. It is then stored as calibrationFrame, and PrepareCalibrationImage turns
 * it into a corrected and filtered displayFrame. Picture and the image dialogs use that display
 * copy first, then the frame the sequence's view shows. Each command builds a host, runs its
 * dialog or window, then calls RecalcObjectSequences(0) and updates the views.
 */
#include "app/calibrationhost.h"

#include <QMainWindow>

#include <cstring>
#include <memory>

#include "app/documentfiles.h"
#include "app/mydocmanager.h"
#include "app/resource.h"
#include "app/sequencelist.h"
#include "base/filesnapshot.h"
#include "base/messages.h"
#include "calibration/calibframefile.h"
#include "calibration/calibrat.h"
#include "calibration/ui/calibfilesdlg.h"
#include "calibration/ui/calibrationwindow.h"
#include "objects/ui/bildview.h"
#include "platform/strings.h"
#include "platform/ui/choosers.h"
#include "platform/ui/modeless.h"
#include "sequences/avisequence.h"
#include "sequences/bldsequence.h"
#include "sequences/frame.h"
#include "sequences/framesequence.h"
#include "sequences/ui/dibpaint.h"
#include "sequences/ui/filterdlg.h"
#include "sequences/ui/gammadlg.h"
#include "sequences/ui/playercontrols.h"
#include "sequences/vr2sequence.h"
#include "sequences/vrawsequence.h"

namespace {

constexpr int kUsageError = 31102, kResolutionMismatch = 31115;
constexpr int kMissingTitle = 31110, kMissingFiles = 31112;
constexpr int kManagerMessage = 32500, kAlreadyInDocument = 32502;

// Any kind other than a frame file, Vraw or Vr2 is opened as an AVI sequence.
std::unique_ptr<FrameSequence> CalibrationFrameReader(const std::string& image) {
  const CalibrationFrameFile file = ResolveCalibrationFrame(image);
  switch (file.kind) {
    case CalibrationFrameKind::kFrameFile:
      return std::make_unique<BldFrameSequence>(file.path, nullptr);
    case CalibrationFrameKind::kVraw:
      return std::make_unique<VrawFrameSequence>(file.path, nullptr);
    case CalibrationFrameKind::kVr2:
      return std::make_unique<Vr2FrameSequence>(file.path, nullptr);
    default:
      return std::make_unique<AviFrameSequence>(file.path, nullptr);
  }
}

// Null when the sequence has no view or its view is not a BildView.
BildView* ViewOf(FrameSequence& s) { return qobject_cast<BildView*>(s.view.data()); }

constexpr int kCalibrationFilter = 32509, kSaveCalibrationTitle = 32520;

// The save dialog for a calibration data file a camera has no name for.
std::optional<std::string> AskCalibrationFileName(int, const std::string& suggestion) {
  const std::string_view title = platform::LoadString(kSaveCalibrationTitle);
  platform::FileChoice choice{
      QString::fromUtf8(title.data(), static_cast<int>(title.size())),
      platform::QtFileFilter(platform::LoadString(kCalibrationFilter)),
      QString::fromStdString(suggestion), "CDC"};
  std::optional<QString> chosen = platform::GetChoosers().SaveFileName(nullptr, choice);
  if (!chosen || !AcceptChosenName(chosen->toStdString())) return std::nullopt;
  return FileName(chosen->toStdString()).Path();
}

// Closing a document may ask for such a name; the dialog is this floor's.
const bool g_calibrationAskerInstalled = (SetCalibrationFileAsker(AskCalibrationFileName), true);

}  // namespace

// LoadCalibrationFrame drops the display copy before each new load, so an existing copy was made
// from this loaded frame and has its size; only the pixel bytes are copied over it. The copy keeps
// its own palette and correction: 8-bit images are corrected with the loaded frame's palette,
// others build their correction tables. The filter is then applied to the display copy, and the
// copy is marked as a new image.
void PrepareCalibrationImage(Calibration& c) {
  if (!c.calibrationFrame) return;
  const CDIB& loaded = *c.calibrationFrame;
  if (!c.displayFrame) {
    c.displayFrame = std::make_shared<CDIB>(loaded);
  } else {
    std::memcpy(c.displayFrame->Bits(), loaded.Bits(), loaded.ImageSize());
  }
  CDIB& image = *c.displayFrame;
  if (image.BitCount() == 8) {
    const std::vector<PaletteEntry> table = loaded.Palette();
    image.CorrectPalette(table.data(), static_cast<int>(table.size()));
  } else {
    image.BuildCorrectionTables();
  }
  FilterShownImage(image, true);
  image.MarkNewImage();
}

ResourceCalibrationHost::ResourceCalibrationHost(Resource& document) : document_(document) {}
ResourceCalibrationHost::~ResourceCalibrationHost() = default;

int ResourceCalibrationHost::CameraCount() const { return document_.SequenceCount(); }

// Camera 1 is sequence 0; the number is not range-checked here.
Calibration& ResourceCalibrationHost::Camera(int number) {
  return *document_.Sequence(number - 1);
}

std::string ResourceCalibrationHost::SequenceFile(int number) const {
  return document_.Sequence(number - 1)->GetFileName().Path();
}

// Returns false without the calibration-image flag, and true at once when a frame is already
// loaded. A frame of another size is refused with a message, for example a 720x576 image for a
// 640x480 video. Only frame 1 is read, and an empty frame counts as failure.
bool ResourceCalibrationHost::LoadCalibrationFrame(int number, QWidget*) {
  FrameSequence& video = *document_.Sequence(number - 1);
  if (!video.Has(kFlagCalibrationImage)) return false;
  if (video.calibrationFrame) return true;
  video.displayFrame.reset();
  std::unique_ptr<FrameSequence> reader = CalibrationFrameReader(video.calibrationImage.Path());
  if (!reader->Open()) return false;
  if (reader->Width() != video.Width() || reader->Height() != video.Height()) {
    ErrorMessage(kUsageError, kResolutionMismatch, video.Width(), video.Height(), reader->Width(),
                 reader->Height());
    return false;
  }
  const CDIB* frame = reader->ReadFrame(1);
  if (!frame || frame->IsEmpty()) return false;
  // The palette is prepared before the colour table is copied, so 8-bit frames get the reader's
  // prepared entries.
  reader->PreparePalette();
  auto loaded = std::make_shared<CDIB>(*frame);
  if (loaded->BitCount() == 8) {
    for (int i = 0; i < FrameSequence::kPaletteSize; ++i)
      loaded->SetColorTableEntry(i, reader->colorTable[i]);
  }
  video.calibrationFrame = std::move(loaded);
  PrepareCalibrationImage(video);
  return true;
}

// Falls back in order to the display copy, the view's shown frame, then the frame at the
// document's current frame; it returns an empty QImage when that read fails.
QImage ResourceCalibrationHost::Picture(int number) {
  FrameSequence& video = *document_.Sequence(number - 1);
  if (video.displayFrame) return DibToQImage(*video.displayFrame);
  if (BildView* view = ViewOf(video)) return DibToQImage(view->DisplayFrame().Image());
  const CDIB* frame = video.ReadFrame(document_.CurrentFrame());
  return frame ? DibToQImage(*frame) : QImage();
}

// Rebuilds whichever source Picture would use; with neither a display copy nor a view, nothing
// happens.
void ResourceCalibrationHost::RebuildPicture(int number) {
  FrameSequence& video = *document_.Sequence(number - 1);
  if (video.displayFrame)
    PrepareCalibrationImage(video);
  else if (BildView* view = ViewOf(video))
    view->UpdateImage();
}

void ResourceCalibrationHost::OpenFilterDialog(int number, QWidget* parent) {
  OpenImageDialog<FilterDlg>(number, parent);
}

void ResourceCalibrationHost::OpenGammaDialog(int number, QWidget* parent) {
  OpenImageDialog<GammaDialog>(number, parent);
}

// The dialog on the bitmap the picture shows: the calibration frame's display copy, else the
// frame of the video's view. It stays open beside parent, which it asks to rebuild the picture
// after each change.
template <class Dialog>
void ResourceCalibrationHost::OpenImageDialog(int number, QWidget* parent) {
  FrameSequence& video = *document_.Sequence(number - 1);
  BildView* view = ViewOf(video);
  // Held as a shared_ptr so the connection below can keep the display copy alive as long as the
  // dialog exists.
  std::shared_ptr<CDIB> display = video.displayFrame;
  CDIB* bitmap = display ? display.get() : view ? &view->DisplayFrame().Image() : nullptr;
  if (!bitmap) return;
  bool created = false;
  Dialog* dialog = platform::ShowModeless<Dialog>(parent, &created, *bitmap);
  // New calibration files drop the display copy while the dialog may still be open: it keeps
  // its bitmap until it is gone.
  if (created && display) QObject::connect(dialog, &QObject::destroyed, [display] {});
}

void ResourceCalibrationHost::SetScale(int number, float units, float aspect) {
  document_.Sequence(number - 1)->SetScale(units, aspect);
}

bool ResourceCalibrationHost::HasMultipleCalibrated() const {
  return document_.HasMultipleCalibrated();
}

void ResourceCalibrationHost::GetDivergence3D(double& mean, double& deviation) const {
  document_.GetDivergence3D(mean, deviation);
}

int ResourceCalibrationHost::FirstIncompleteCalibration() const {
  return document_.FirstIncompleteCalibration();
}

std::string ResourceCalibrationHost::DocumentFile() const {
  return document_.DocumentName().Path();
}

// The model file follows the document's path with its extension set to abm, so run.xyz gives
// run.abm.
void ResourceCalibrationHost::SetDocumentFile(const std::string& path) {
  document_.SetDocumentName(FileName(path));
  FileName model(path);
  model.SetExtension("abm");
  document_.SetModelFileName(model);
}

bool ResourceCalibrationHost::WriteDocumentFile() { return ::WriteDocumentFile(document_); }

std::string ResourceCalibrationHost::Description() const { return document_.Caption(); }

void ResourceCalibrationHost::SetDescription(const std::string& text) {
  document_.SetCaption(text);
}

// A path already in the document is refused with a message before any file is opened.
bool ResourceCalibrationHost::AddFurtherSequence(const std::string& path) {
  if (MyDocManager::IsSequenceInDocument(path, document_)) {
    ErrorMessage(kManagerMessage, kAlreadyInDocument, path);
    return false;
  }
  // Opened by what the name says, a raw camera file of either format included.
  return MyDocManager::AddSequence(document_, FileName(path), false);
}

// Replaces any earlier gadget; PollAbort reports no abort while none exists.
void ResourceCalibrationHost::BeginAbortable(QToolBar* toolbar, QWidget* window) {
  abort_ = std::make_unique<AbortGadget>(toolbar, window);
}

bool ResourceCalibrationHost::PollAbort() { return abort_ && abort_->PumpMessages(); }

void ResourceCalibrationHost::EndAbortable() { abort_.reset(); }

// Does nothing without sequences. When a camera's files are incomplete, the files dialog runs
// first, and any result other than 1 ends the command without the window.
void CmCalibration(Resource& document, QMainWindow* main) {
  if (document.SequenceCount() == 0) return;
  ResourceCalibrationHost host(document);
  if (const int incomplete = document.FirstIncompleteCalibration(); incomplete > 0) {
    ErrorMessage(kMissingTitle, kMissingFiles);
    if (CalibFilesDlg(main, host, incomplete, CalibFilesDlg::kCalibrationMode).Execute() != 1)
      return;
  }
  FrameSequence* active = document.GetActiveFrameSequence();
  // Starts at the active sequence's number when positive, else at camera 1.
  const int camera = active && active->number > 0 ? active->number : 1;
  bool leftByUser = false;
  {
    // A window of its own, not a child of the main window, which is hidden while it runs.
    CalibrationWindow window(host, camera, nullptr);
    bool maximised = false;
    if (main) {
      window.setWindowTitle(main->windowTitle());
      window.setGeometry(main->geometry());
      maximised = main->isMaximized();
      main->hide();
    }
    leftByUser = window.Run(maximised) == CalibrationWindow::kLeft;
    if (main) {
      if (window.isMaximized()) {
        main->showMaximized();
      } else {
        main->setGeometry(window.geometry());
        main->showNormal();
      }
    }
  }
  // What was calibrated lasts beyond the session. When the program ends meanwhile its closing
  // asks instead, and a No to that question holds.
  if (leftByUser && DocumentFilesToAsk(document)) SaveDocumentFiles(document);
  // Runs whether or not anything was saved, and also when the window ended other than by the user
  // leaving it.
  document.RecalcObjectSequences(0);
  document.UpdateViews();
}

// The dialog's result is ignored; the object sequences are recomputed and the views updated either
// way.
void CmDocumentFiles(Resource& document, QWidget* parent) {
  if (document.SequenceCount() == 0) return;
  ResourceCalibrationHost host(document);
  FrameSequence* active = document.GetActiveFrameSequence();
  const int number = active && active->number > 0 ? active->number : 1;
  CalibFilesDlg(parent, host, number, CalibFilesDlg::kPlainMode).Execute();
  document.RecalcObjectSequences(0);
  document.UpdateViews();
}

// A new document always starts at camera 1.
bool RunNewDocumentFiles(Resource& document, QWidget* parent) {
  ResourceCalibrationHost host(document);
  return CalibFilesDlg(parent, host, 1, CalibFilesDlg::kNewDocumentMode).Execute() == 1;
}
