/*
 * Shared base for the docked object panels. It puts a block of page buttons before each panel's
 * own controls and disables the button for the panel's own page. Page commands become docking
 * calls on the document, and every other command goes to the panel's OnPanelCommand. Enter, Return
 * and Escape send focus back to the active image view. MarkerDelegate paints list and combo items
 * as coloured markers from the roles the panels store.
 */
#include "objects/ui/panelbase.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include "base/document.h"
#include "objects/colordescr.h"
#include "objects/ui/panelmnemonics.h"
#include "objects/ui/qtcanvas.h"
#include "sequences/framesequence.h"

namespace panel {
namespace {

using platform::ControlKind;

// The page buttons fill rows 0 and 1, which is why each panel's own controls start at row 2.
constexpr platform::ControlSpec kPages[] = {
    {kObjectsPage, ControlKind::kPushButton, "Objekte", 0, 0},
    {kTemplatesPage, ControlKind::kPushButton, "Templates", 0, 1},
    {kConnectionsPage, ControlKind::kPushButton, "Verbindungen", 0, 2},
    {kPositionPage, ControlKind::kPushButton, "Position", 1, 0},
    {kClosePage, ControlKind::kPushButton, "Schließen", 1, 2},
};

// Each item is 15 pixels high and 30 wide (3 × 10), with its marker drawn at 10,7 from the item's
// top-left.
constexpr int kItemHeight = 15;
constexpr int kMarkerX = 10, kMarkerY = 7;

}  // namespace

// Returns a new vector with the page buttons first, followed by the panel's own controls.
std::vector<platform::ControlSpec> WithPageButtons(std::span<const platform::ControlSpec> own) {
  std::vector<platform::ControlSpec> all(std::begin(kPages), std::end(kPages));
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

}  // namespace panel

ObjectPanelBase::ObjectPanelBase(Document& doc, QWidget* parent, const QString& caption,
                                 std::span<const platform::ControlSpec> own, int ownPage)
    : platform::TableDialog(parent, caption, panel::WithPageButtons(own)), doc_(doc) {
  // The button for the panel's own page is disabled, since that page is already showing.
  if (auto* own = ControlAs<QPushButton>(ownPage)) own->setEnabled(false);
  // Qt::Widget makes the panel an embedded widget rather than its own window.
  setWindowFlags(Qt::Widget);
  PanelMnemonics::MarkPanel(this);
}

// Gives focus to the active video's view when there is one and it is a QWidget.
void ObjectPanelBase::FocusView() const {
  FrameSequence* active = doc_.GetActiveFrameSequence();
  if (auto* view = active ? qobject_cast<QWidget*>(active->view.data()) : nullptr) view->setFocus();
}

namespace {
bool IsEnterOrEsc(const QKeyEvent* key) {
  return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
         key->key() == Qt::Key_Enter;
}
}  // namespace

// Accepting ShortcutOverride for Enter, Return, Escape and Delete keeps these keys from being
// taken as shortcuts, so they arrive as key presses.
bool ObjectPanelBase::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnterOrEsc(key) || key->key() == Qt::Key_Delete) {
      key->accept();
      return true;
    }
  }
  return platform::TableDialog::event(event);
}

// Enter, Return and Escape are accepted here and only move focus to the view, so they never reach
// TableDialog's key handling.
void ObjectPanelBase::keyPressEvent(QKeyEvent* event) {
  if (!IsEnterOrEsc(event)) return platform::TableDialog::keyPressEvent(event);
  event->accept();
  FocusView();
}

void ObjectPanelBase::OnCommand(int id) {
  switch (id) {
    case panel::kObjectsPage:
      doc_.DockObjectSequenceDlg();
      return;
    case panel::kTemplatesPage:
      doc_.DockObjectTemplateDlg();
      return;
    case panel::kConnectionsPage:
      doc_.DockConnectDlg();
      return;
    case panel::kPositionPage:
      doc_.ToggleDockPosition();
      return;
    case panel::kClosePage:
      // For Close, the panel's own handling runs with the close page id before the document
      // undocks it.
      OnPanelCommand(id);  // the panel lets go of what it holds first
      doc_.UndockDialog();
      return;
    default:
      OnPanelCommand(id);
  }
}

// Fills the cell with the highlight or base brush, then draws a marker only when the item has a
// colour role; items without one stay blank.
void MarkerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect,
                    option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  const QVariant colour = index.data(panel::kColorRole);
  if (!colour.isValid()) return;
  const int side = index.data(panel::kSideRole).toInt();
  const ColorDescr marker(colour.toUInt(), side, side, index.data(panel::kStyleRole).toInt());
  QtCanvas canvas(*painter);
  marker.DrawMarker(canvas, option.rect.left() + panel::kMarkerX,
                    option.rect.top() + panel::kMarkerY);
}

// Every item gets the same size, whatever its text.
QSize MarkerDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {3 * panel::kMarkerX, panel::kItemHeight};
}
