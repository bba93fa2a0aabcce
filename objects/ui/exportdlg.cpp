/*
 * Exports a document's object sequences for one video as ASCII into a chosen folder. It builds on
 * SequenceExportDialog, adding an Export button and showing the video's name. The export starts in
 * the video file's directory. Export keeps the row names, then passes the folder and items to
 * ascii::Export; Close and Help go to the base class.
 */
#include "objects/ui/exportdlg.h"

#include "base/document.h"
#include "objects/ui/objeditor.h"
#include "platform/message_service.h"
#include "sequences/framesequence.h"

namespace {

using platform::ControlKind;
using D = SequenceExportDialog;

constexpr int kExport = 20539;
constexpr int kHelpContext = 35009;

const std::vector<platform::ControlSpec> kControls = D::WithSharedControls(
    2, {
           {kExport, ControlKind::kDefPushButton, "&Export", 9, 2},
           {platform::kIdCancel, ControlKind::kPushButton, "Close"},
           {platform::kIdHelp, ControlKind::kPushButton, "Help"},
       });

}  // namespace

ObjectExport::ObjectExport(QWidget* parent, Document& doc, FrameSequence& video)
    : SequenceExportDialog(parent, "Export Object Sequences", kControls, ascii::ExportList(doc),
                           QString::fromStdString(video.GetFileName().Dir()),
                           new SequenceRowDelegate(doc, nullptr, false)),
      video_(video) {
  SetHelpContext(kHelpContext);
  ShowVideoName(video.GetFileName().NameExt());
}

// KeepNames runs before the export, so the names edited in the rows are kept. The result is
// whatever ascii::Export reports.
bool ObjectExport::ExportNow() {
  KeepNames();
  return ascii::Export(video_, Folder().toStdString(), Items());
}

void ObjectExport::OnCommand(int id) {
  if (id == kExport)
    ExportNow();
  else
    SequenceExportDialog::OnCommand(id);
}
