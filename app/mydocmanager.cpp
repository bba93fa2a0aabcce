/*
 * Opens image sequences into documents and windows, closes documents, drives the player commands,
 * and appends displayed frames to clip videos. A load runs MakeFrameSequence and AddSequence for
 * the file, or for each entry of a sequence list. Then come NoteDocumentFileRead and ReduceColors,
 * and finally OpenWindow, which hands the Resource to its window and registers it in
 * g_ResourceList. Player commands only set or clear the active document's playing flag. The Play
 * enabler and IdlePlay then call PlayOn while that flag holds. The last folder and filter chosen
 * are kept in the profile between runs.
 */
#include "app/mydocmanager.h"

#include <QDir>
#include <QMainWindow>
#include <QMdiSubWindow>

#include <filesystem>

#include "app/calibrationhost.h"
#include "app/clipvideo.h"
#include "app/documentfiles.h"
#include "app/player.h"
#include "app/resource.h"
#include "app/sequencelist.h"
#include "app/ui/mdiclient.h"
#include "app/ui/resourcewindow.h"
#include "app/zorvatrackapp.h"
#include "base/defaults.h"
#include "base/filesnapshot.h"
#include "base/messages.h"
#include "base/profile.h"
#include "base/ui/bitmaps.h"
#include "base/ui/defaultsdlg.h"
#include "objects/ui/bildview.h"
#include "platform/events.h"
#include "platform/ui/choosers.h"
#include "sequences/avisequence.h"
#include "sequences/bldsequence.h"
#include "sequences/playstep.h"
#include "sequences/vr2sequence.h"
#include "sequences/vrawsequence.h"

namespace {

constexpr int kManagerMessage = 32500, kAlreadyOpen = 32501;
constexpr int kLoadFilters = 32503, kLoadTitle = 32504, kMultipleFilters = 32505;
constexpr int kIoError = 31050, kClipNotWritten = 31095;
constexpr int kClipCaption = 31270, kClipTailCut = 31271;
constexpr float kRawGamma = 0.75f;
constexpr int kDocumentIcon = 1003;
constexpr int kAllSupported = 1;  // the open dialog's first filter

// Converts the UTF-8 bytes of a string resource into a QString, with an explicit length.
QString Text(int id) {
  auto s = platform::LoadString(id);
  return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// The folder of the last file opened; before the first one (the settings name the program's own
// folder then, where no recordings are) the user's home.
std::string InitialFolder() {
  std::string folder;
  if (g_Profile) g_Profile->GetString(key::kSection, key::kInitialPath, folder, 261, "");
  std::error_code error;
  // The error_code form of is_directory reports a failing check as false instead of throwing, so
  // an unreadable or vanished folder also falls back to home.
  if (folder.empty() || folder == SettingsFolder() || !std::filesystem::is_directory(folder, error))
    return QDir::homePath().toStdString();
  return folder;
}

void StoreInitialFolder(const FileName& chosen) {
  if (g_Profile) g_Profile->WriteString(key::kSection, key::kInitialPath, chosen.Folder());
}

// Null when there is no application object, so the dialogs then have no parent.
QWidget* MainWindow() { return g_App ? g_App->MainWindow() : nullptr; }

}  // namespace

// The kind comes from KindOfFile; every kind other than bld, vraw and vr2 is opened as an
// AviFrameSequence.
std::unique_ptr<FrameSequence> MakeFrameSequence(const FileName& file, bool fromList,
                                                 Resource* document) {
  switch (KindOfFile(file, fromList)) {
    case SequenceKind::kBld:
      return std::make_unique<BldFrameSequence>(file.Path(), document);
    case SequenceKind::kVraw:
      return std::make_unique<VrawFrameSequence>(file.Path(), document);
    case SequenceKind::kVr2:
      return std::make_unique<Vr2FrameSequence>(file.Path(), document);
    default:
      return std::make_unique<AviFrameSequence>(file.Path(), document);
  }
}

// Read once per manager; a missing setting gives kAllSupported.
MyDocManager::MyDocManager() {
  // Until the user chose a filter, all the files the program reads are shown.
  if (g_Profile)
    lastFilterIndex_ = g_Profile->GetInt(key::kSection, key::kLastFilterIndex, kAllSupported);
}

// Built once on the first call. Ids 24333 and 24334 are only ever disabled through CeNever. All
// player ids from player::kPlay to player::kFirst share CmPlayer and CePlayer.
const platform::CommandTable& MyDocManager::Commands() const {
  using M = MyDocManager;
  static constexpr platform::CommandEntry entries[] = {
      platform::Command<&M::CmLoadImageSequence>(24332),
      platform::Command<&M::CmLoadMultipleSequences>(24331),
      platform::Command<&M::CmClose, &M::CeClose>(24339),
      platform::Enabler<&M::CeNever>(24333),
      platform::Enabler<&M::CeNever>(24334),
      platform::Command<&M::CmPresettings>(25120),
      platform::CommandRange<&M::CmPlayer, &M::CePlayer>(player::kPlay, player::kFirst),
      platform::Command<&M::CmAddToClipVideo, &M::CeAddToClipVideo>(25095),
  };
  static const platform::CommandTable table{entries};
  return table;
}

// Searches every open document, stopping at the first match.
bool MyDocManager::IsSequenceLoaded(const std::string& path) {
  for (Resource* doc = g_ResourceList.Next(nullptr); doc; doc = g_ResourceList.Next(doc))
    if (IsSequenceInDocument(path, *doc)) return true;
  return false;
}

bool MyDocManager::IsSequenceInDocument(const std::string& path, const Resource& doc) {
  // Exact comparison: on this system names that differ in case are different files.
  for (int i = 0; i < doc.SequenceCount(); ++i)
    if (doc.Sequence(i)->GetFileName().Path() == path) return true;
  return false;
}

bool MyDocManager::AddSequence(Resource& doc, const FileName& file, bool fromList) {
  std::unique_ptr<FrameSequence> sequence = MakeFrameSequence(file, fromList, &doc);
  // A file already open elsewhere is only reported; the load goes on, so the same file can be open
  // in two documents.
  if (IsSequenceLoaded(file.Path())) ErrorMessage(kManagerMessage, kAlreadyOpen, file.Path());
  // On failure the unique_ptr still owns the sequence and deletes it.
  if (!sequence->Open()) return false;
  const SequenceKind kind = KindOfFile(file, fromList);
  // Only a raw camera file opened by itself sets all three global default gammas to kRawGamma;
  // entries of a list leave the defaults alone.
  if (!fromList && (kind == SequenceKind::kVraw || kind == SequenceKind::kVr2) && g_Defaults)
    g_Defaults->gammaRed = g_Defaults->gammaGreen = g_Defaults->gammaBlue = kRawGamma;
  // Released just before AddFrameSequence, which takes ownership; the view is created only once
  // the sequence belongs to the document.
  FrameSequence* added = sequence.release();
  doc.AddFrameSequence(added);
  added->CreateView();
  return true;
}

Resource* MyDocManager::LoadDocument(const FileName& file) {
  auto doc = std::make_unique<Resource>(file, IsDocumentFile(file));
  // Every entry of a list is added in order. The first one that fails drops the whole document,
  // and the unique_ptr deletes it along with what was added.
  if (KindOfFile(file, false) == SequenceKind::kList) {
    auto files = ReadSequenceList(file);
    if (!files) return nullptr;
    for (const FileName& f : *files)
      if (!AddSequence(*doc, f, true)) return nullptr;
  } else if (!AddSequence(*doc, file, false)) {
    return nullptr;
  }
  // The baseline is recorded before anything can change the document, so later saves compare with
  // what was loaded.
  NoteDocumentFileRead(*doc);
  ReportUnreadCalibrations(*doc);
  if (!doc->ReduceColors()) return nullptr;
  return OpenWindow(std::move(doc));
}

// The window owns the Resource from here on, and the caller gets a non-owning pointer. The
// document is registered before SetupWindow, because setup may look it up.
Resource* MyDocManager::OpenWindow(std::unique_ptr<Resource> doc) {
  Resource* document = doc.get();
  auto* window = new ResourceWindow(std::move(doc));
  g_ResourceList.Add(document);
  QMdiSubWindow* sub = nullptr;
  // Without an application or MDI area, the window is left without a sub-window.
  if (g_App && g_App->MDIClient()) {
    sub = g_App->MDIClient()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(bitmaps::Icon(kDocumentIcon));
    QObject::connect(sub, &QMdiSubWindow::aboutToActivate, window, &ResourceWindow::Activated);
    sub->show();
  }
  // On a failed setup the document is detached and the window deleted. When there is a sub-window
  // it owns the window, so deleting the sub-window deletes both.
  if (!window->SetupWindow()) {
    g_ResourceList.Detach(document);
    if (sub)
      delete sub;
    else
      delete window;
    return nullptr;
  }
  return document;
}

// A file name handed over by the application is used once and then cleared, and no dialog is
// shown.
void MyDocManager::CmLoadImageSequence() {
  FileName file;
  if (g_App && !g_App->PendingFileName().empty()) {
    file = FileName(g_App->PendingFileName());
    g_App->SetPendingFileName("");
  } else {
    // The profile stores the filter 1-based and the dialog counts from 0. A stored 3 preselects
    // the third filter, index 2, and choosing it stores 2 + 1 = 3 again.
    platform::FileChoice choice{
        Text(kLoadTitle), platform::QtFileFilter(platform::LoadString(kLoadFilters)),
        QString::fromStdString(InitialFolder()), "BLD", lastFilterIndex_ - 1};
    auto chosen = platform::GetChoosers().OpenFileName(MainWindow(), choice);
    if (!chosen) return;
    lastFilterIndex_ = choice.filterIndex + 1;
    if (g_Profile) g_Profile->WriteInt(key::kSection, key::kLastFilterIndex, lastFilterIndex_);
    file = FileName(chosen->toStdString());
    StoreInitialFolder(file);
  }
  LoadDocument(file);
}

void MyDocManager::CmLoadMultipleSequences() {
  // The first sequence makes a new document; the document-files dialog adds the further ones.
  platform::FileChoice choice{Text(kLoadTitle),
                              platform::QtFileFilter(platform::LoadString(kMultipleFilters)),
                              QString::fromStdString(InitialFolder()), "", lastFilterIndex_ - 1};
  auto chosen = platform::GetChoosers().OpenFileName(MainWindow(), choice);
  // The new document's file will name the sequence: it must be found again by that name.
  if (!chosen || !AcceptChosenName(chosen->toStdString())) return;
  FileName file(chosen->toStdString());
  StoreInitialFolder(file);
  // False: a sequence chosen here is not a document file.
  auto doc = std::make_unique<Resource>(file, false);
  // Opened by what the name says, a raw camera file of either format included.
  if (!AddSequence(*doc, file, false)) return;
  NoteDocumentFileRead(*doc);
  // If the dialog for the further sequences is cancelled or fails, the document is dropped and
  // deleted with its sequence.
  if (!RunNewDocumentFiles(*doc, MainWindow())) return;
  if (!doc->ReduceColors()) return;
  OpenWindow(std::move(doc));
}

// Closing through the sub-window lets WA_DeleteOnClose delete it, along with the window that owns
// the document.
void MyDocManager::CmClose() {
  if (!g_App) return;
  Resource* doc = g_App->GetActiveDocument();
  if (!doc || !doc->Window()) return;
  if (auto* window = dynamic_cast<ResourceWindow*>(doc->Window())) {
    if (QMdiSubWindow* sub = window->SubWindow())
      sub->close();
    else
      window->close();
  }
}

// Enabled while at least one document is registered.
void MyDocManager::CeClose(platform::CommandEnabler& ce) {
  ce.Enable(g_ResourceList.Next(nullptr) != nullptr);
}

void MyDocManager::CmPresettings() {
  if (!g_Defaults) return;
  PaletteColors palette = GreyRampPalette();
  // The dialog starts from a grey ramp, or from the active sequence's display palette when there
  // is an active sequence.
  Resource* doc = g_App ? g_App->GetActiveDocument() : nullptr;
  if (FrameSequence* active = doc ? doc->GetActiveFrameSequence() : nullptr)
    for (int i = 0; i < ColorPalette::kSize; ++i) {
      const PaletteEntry& e = active->displayPalette[i];
      palette[i] = MapColor{e.red, e.green, e.blue};
    }
  ObjectSequenceDefaultsDlg(MainWindow(), *g_Defaults, palette).Execute();
}

// A document with a MinFrameCount of 1 or less has nothing to step to, so it does not count as
// playable.
Resource* MyDocManager::PlayableDocument() const {
  Resource* doc = g_App ? g_App->GetActiveDocument() : nullptr;
  return doc && doc->MinFrameCount() > 1 ? doc : nullptr;
}

// Goes through the window when it is a QObject; otherwise the document is told directly.
void MyDocManager::StepTo(Resource& doc, int frame) {
  if (auto* window = dynamic_cast<QObject*>(doc.Window()))
    platform::SendMessage(window, WM_GOTOFRAME, frame);
  else
    doc.EvGoToFrame(frame);
}

void MyDocManager::PlayOn(Resource& doc) {
  StepPlay(doc, [this, &doc](int frame) { StepTo(doc, frame); });
}

// Play and Stop only set the flag; the stepping itself happens in CePlayer and IdlePlay.
void MyDocManager::CmPlayer(int id) {
  Resource* doc = g_App ? g_App->GetActiveDocument() : nullptr;
  if (!doc) return;
  if (id == player::kPlay) {
    doc->playing = true;
  } else if (id == player::kStop) {
    doc->playing = false;
  } else {
    // Every other id is turned into a frame by player::TargetFrame from the current frame and
    // MinFrameCount.
    StepTo(*doc, player::TargetFrame(id, doc->CurrentFrame(), doc->MinFrameCount()));
  }
}

// The enabler also drives playback. While the document plays and nothing is printing, each call on
// Play steps once through PlayOn and keeps the button disabled.
void MyDocManager::CePlayer(platform::CommandEnabler& ce) {
  Resource* doc = g_App ? g_App->GetActiveDocument() : nullptr;
  // While a frame is read, only Stop: every other player command would read another frame.
  Resource* playable = doc && doc->FrameBeingRead() ? nullptr : PlayableDocument();
  const bool printing = g_App && g_App->PrintCounter() != 0;
  // With printing under way, a playing document is not stepped here, and Play stays enabled.
  if (ce.id == player::kPlay) {
    if (playable && playable->playing && !printing) {
      PlayOn(*playable);
      ce.Enable(false);
      return;
    }
    ce.Enable(playable != nullptr);
  } else if (ce.id == player::kStop) {
    // Stop depends only on the flag, so it stays enabled while a frame is read and for a document
    // that is not playable.
    ce.Enable(doc && doc->playing);
  } else {
    ce.Enable(playable != nullptr);
  }
}

// True only when a step was started. It is false when no playable document is playing, while
// printing, and while a frame is still being read.
bool MyDocManager::IdlePlay() {
  Resource* doc = PlayableDocument();
  if (!doc || !doc->playing || (g_App && g_App->PrintCounter() != 0)) return false;
  // Play goes on once the frame being read is shown; its poll keeps the events coming.
  if (doc->FrameBeingRead()) return false;
  PlayOn(*doc);
  return true;
}

bool MyDocManager::Playing() const {
  Resource* doc = PlayableDocument();
  return doc && doc->playing;
}

// Stops only a playable active document that is playing; otherwise the result is false and nothing
// changes.
bool MyDocManager::StopPlaying() {
  if (!Playing()) return false;
  CmPlayer(player::kStop);
  return true;
}

// Enabled only when the document is playable, no frame is being read, and it is either not playing
// or printing is under way.
void MyDocManager::CeAddToClipVideo(platform::CommandEnabler& ce) {
  Resource* doc = PlayableDocument();
  const bool printing = g_App && g_App->PrintCounter() != 0;
  ce.Enable(doc && !(doc->playing && !printing) && !doc->FrameBeingRead());
}

bool MyDocManager::Reading() {
  for (Resource* doc = g_ResourceList.Next(nullptr); doc; doc = g_ResourceList.Next(doc))
    if (doc->FrameBeingRead()) return true;
  return false;
}

bool MyDocManager::AbandonReading() {
  bool abandoned = false;
  // The call comes before ||, so every document's step is abandoned, not only those up to the
  // first that reports one.
  for (Resource* doc = g_ResourceList.Next(nullptr); doc; doc = g_ResourceList.Next(doc))
    abandoned = doc->AbandonStep() || abandoned;
  return abandoned;
}

// Each sequence shown in a BildView gets its displayed frame appended to its own clip. The
// document then steps to the next frame, so repeated use records consecutive frames.
void MyDocManager::CmAddToClipVideo() {
  Resource* doc = g_App ? g_App->GetActiveDocument() : nullptr;
  if (!doc) return;
  for (int i = 0; i < doc->SequenceCount(); ++i) {
    FrameSequence* s = doc->Sequence(i);
    auto* view = qobject_cast<BildView*>(s->view.data());
    if (!view) continue;
    const CDIB& image = view->DisplayFrame().Image();
    // An 8-bit image is written as grey, one byte per pixel; any other depth as three colour
    // planes.
    const int bytesPerPixel = image.BitCount() == 8 ? 1 : 3;
    // Width is widened to size_t before multiplying, so the product cannot overflow int. For
    // example, 640 x 480 x 3 gives 921600 bytes.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(s->Width()) * s->Height() *
                                     bytesPerPixel);
    view->DisplayFrame().CopyToPlanes(buffer.data());
    ClipAppend done;
    std::string error;
    const bool added =
        AppendClipFrame(s->GetFileName(), s->FramesPerSecond(),
                        {s->Width(), s->Height(), bytesPerPixel, buffer.data()}, done, &error);
    const std::string clip = ClipVideoNames(s->GetFileName()).bld;
    // A cut tail is reported even when the frame was added, with the frame size the clip is cut
    // back to fit.
    if (done.bytesCut > 0) {
      ErrorMessage(kClipCaption, kClipTailCut, clip, static_cast<unsigned long long>(done.bytesCut),
                   s->Width(), s->Height());
    }
    // The first failure ends the command. Later sequences get no frame, and the document does not
    // step.
    if (!added) {
      // The frame stays where it is, so no picture is skipped unnoticed.
      ErrorMessage(done.refused ? kClipCaption : kIoError, kClipNotWritten, clip, error);
      return;
    }
  }
  // Reached only when every viewed sequence took its frame.
  StepTo(*doc, player::TargetFrame(player::kNext, doc->CurrentFrame(), doc->MinFrameCount()));
}
