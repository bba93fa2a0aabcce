/*
 * Lays out a document's image views, plus an optional docked panel, inside the document window.
 * ArrangeViews chooses the first layout row from the view count on its first run and sizes the MDI
 * subwindow so every frame fits. Place then asks ComputeLayout for rectangles and applies them,
 * hiding views that get none. Docking, undocking, switching the dock side, zooming and the layout
 * commands each change a piece of state (panel_, dockMode_, zoomed_, row_) and then rearrange.
 * BuildLayoutMenu refills the menus that hold the zoom action with one checkable item per layout
 * row for the current view count.
 */
#include "app/ui/viewlayoutwindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>

#include "app/resource.h"
#include "app/zorvatrackapp.h"
#include "objects/ui/bildview.h"
#include "objects/ui/viewcaption.h"
#include "platform/ui/drawnpicture.h"
#include "sequences/framesequence.h"

namespace {
constexpr int kZoomCommand = 25014;
}

ViewLayoutWindow::ViewLayoutWindow(Resource& document, QWidget* parent)
    : QWidget(parent), document_(document) {}

QWidget* ViewLayoutWindow::ViewOf(int index) const {
  FrameSequence* s = document_.Sequence(index);
  return s ? qobject_cast<QWidget*>(s->view.data()) : nullptr;
}

int ViewLayoutWindow::ActiveIndex() const {
  FrameSequence* active = document_.GetActiveFrameSequence();
  // Sequence numbers are 1-based, so number 3 gives index 2; with no active sequence the first
  // view counts as active.
  return active ? active->number - 1 : 0;
}

void ViewLayoutWindow::ArrangeViews() {
  // The window is sized only on the first arrangement; later calls keep the size the user chose
  // and only place the views.
  if (!laidOut_) {
    row_ = FirstLayoutRow(document_.SequenceCount());
    const LayoutRow& r = LayoutTable()[row_];
    // A panel docked before the first arrangement stands beside the views from the start.
    // Every row of views has its title bars above the pictures.
    const auto* view = qobject_cast<const BildView*>(ViewOf(0));
    const int caption = view ? ViewCaption::HeightFor(*view) : 0;
    // Example: 2 columns by 1 row of 320x240 frames with 20-pixel captions and a docked 200x300
    // panel gives 2*320+200 = 840 by max(240+20, 300) = 300.
    QSize client(r.columns * document_.MaxFrameWidth() + (panel_ ? panel_->width() : 0),
                 std::max(r.rows * (document_.MaxFrameHeight() + caption),
                          panel_ ? panel_->height() : 0));
    // The document window shows every frame whole, as far as the main window's client allows.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget() ? parentWidget()->parentWidget()
                                                                : nullptr)) {
      // The subwindow's frame and title bar are the difference between its size and its widget's
      // size.
      const QSize wanted = client + (sub->size() - sub->widget()->size());
      const QSize area = sub->mdiArea() ? sub->mdiArea()->viewport()->size() : QSize();
      // With no usable viewport size the subwindow just takes the wanted size; otherwise
      // FitInsideClient keeps it inside the viewport, starting from where it stands now.
      if (area.isEmpty()) {
        sub->resize(wanted);
      } else {
        const QPoint at = sub->pos();
        const LayoutRect r =
            FitInsideClient({at.x(), at.y(), at.x() + wanted.width(), at.y() + wanted.height()},
                            area.width(), area.height());
        sub->setGeometry(r.left, r.top, r.Width(), r.Height());
      }
    } else {
      resize(client);
    }
  }
  Place();
  // Set after Place, so resizeEvent places views only once the first arrangement has run.
  laidOut_ = true;
  document_.UpdateDialogs();
  if (QWidget* active = ViewOf(ActiveIndex())) active->setFocus();
}

void ViewLayoutWindow::Place() {
  LayoutInput in;
  in.row = row_;
  in.viewCount = document_.SequenceCount();
  in.activeView = ActiveIndex();
  in.zoomed = zoomed_;
  in.width = width();
  in.height = height();
  in.panelDocked = panel_ != nullptr;
  in.dockMode = dockMode_;
  in.panelWidth = panel_ ? panel_->width() : 0;
  geometry_ = ComputeLayout(in);
  if (panel_ && geometry_.panel) {
    const LayoutRect& p = *geometry_.panel;
    panel_->setGeometry(p.left, p.top, p.Width(), p.Height());
    panel_->show();
  }
  for (int i = 0; i < document_.SequenceCount(); ++i) {
    QWidget* view = ViewOf(i);
    if (!view) continue;
    // Entries follow the sequence indices; an empty entry hides that view.
    const auto& place = geometry_.views[i];
    if (place) {
      view->setGeometry(place->left, place->top, place->Width(), place->Height());
      view->show();
    } else {
      view->hide();
    }
  }
}

void ViewLayoutWindow::ResizeDocumentWindow(int dx, int height) {
  // The grandparent is the MDI subwindow when this sits in one; otherwise this widget itself is
  // resized.
  QWidget* target =
      parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget() : this;
  // The height only grows. Example: at 300 high, a 400-high panel adds 100, while a 200-high panel
  // adds 0.
  const int grow = std::max(0, height - this->height());
  target->resize(target->width() + dx, target->height() + grow);
}

void ViewLayoutWindow::DockWindow(QWidget* panel, int mode) {
  if (!panel) return;
  if (!panel_) {
    // Before the first arrangement the window is sized for views and panel together.
    if (laidOut_) ResizeDocumentWindow(panel->width(), panel->height());
  } else if (panel_ != panel) {
    // Swapping one panel for another hides the old one and leaves the window size unchanged.
    panel_->hide();
  }
  panel_ = panel;
  panel_->setParent(this);
  if (mode != 0) dockMode_ = mode;  // 0 keeps the side
  ArrangeViews();
}

void ViewLayoutWindow::UndockWindow() {
  if (!panel_) return;
  // Only the width shrinks back; height gained when docking is kept.
  ResizeDocumentWindow(-panel_->width(), 0);
  panel_->hide();
  panel_ = nullptr;
  ArrangeViews();
}

void ViewLayoutWindow::ToggleDockMode() {
  dockMode_ = dockMode_ == kDockLeft ? kDockRight : kDockLeft;
  ArrangeViews();
}

void ViewLayoutWindow::resizeEvent(QResizeEvent*) {
  if (laidOut_) Place();
}

void ViewLayoutWindow::ToggleZoom() {
  // With one view or none, zoom would change nothing, so the state stays as it is.
  if (document_.SequenceCount() <= 1) return;
  zoomed_ = !zoomed_;
  // Hidden views did not follow the frame changes.
  if (!zoomed_) document_.ForwardCommand(vnShowFrame, document_.CurrentFrame());
  if (g_App)
    if (QAction* zoom = g_App->Actions().Get(kZoomCommand)) {
      zoom->setCheckable(true);
      zoom->setChecked(zoomed_);
    }
  ArrangeViews();
}

void ViewLayoutWindow::CmLayout(int id) {
  if (id == kZoomCommand) {
    ToggleZoom();
    return;
  }
  // A negative row means the id is no layout for this many views, so the command is ignored.
  int row = LayoutRowForCommand(document_.SequenceCount(), id);
  if (row < 0) return;
  row_ = row;
  // The menu is rebuilt so the check mark moves to the new row.
  BuildLayoutMenu();
  ArrangeViews();
}

QIcon ViewLayoutWindow::LayoutIcon(const LayoutRow& row) {
  static constexpr QSizeF kPicture(32, 24);
  const int columns = row.columns, rows = row.rows;
  return platform::DrawnIcon(
      [columns, rows](QPainter& p, bool) {
        p.fillRect(QRectF(QPointF(0, 0), kPicture), Qt::white);
        p.setPen(Qt::black);
        // Dividing 31 and 23 rather than 32 and 24 keeps the last cell's right and bottom edges
        // inside the picture.
        const double cw = 31.0 / columns, ch = 23.0 / rows;
        for (int c = 0; c < columns; ++c)
          for (int r = 0; r < rows; ++r) {
            QRectF cell(c * cw, r * ch, cw, ch);
            p.fillRect(cell.adjusted(1, 1, -1, -1), QColor(90, 130, 200));
            p.drawRect(cell);
          }
        // The first view is marked, so the order of the views shows.
        p.fillRect(QRectF(1, 1, cw - 2, ch - 2), QColor(230, 120, 40));
      },
      kPicture);
}

void ViewLayoutWindow::BuildLayoutMenu() {
  if (!g_App) return;
  auto& actions = g_App->Actions();
  QAction* zoom = actions.Get(kZoomCommand);
  if (!zoom) return;
  // Every menu holding the zoom action keeps zoom and loses its other items before the matching
  // layouts are added.
  for (QObject* owner : zoom->associatedObjects()) {
    auto* menu = qobject_cast<QMenu*>(owner);
    if (!menu) continue;
    for (QAction* a : menu->actions())
      if (a != zoom) menu->removeAction(a);
    const int n = document_.SequenceCount();
    for (int i = 0; i < static_cast<int>(LayoutTable().size()); ++i) {
      const LayoutRow& row = LayoutTable()[i];
      // Rows for another view count, or without a command id, get no menu item.
      if (row.views != n || row.commandId == 0) continue;
      QAction* item = actions.Get(row.commandId);
      // An item is made once and reused afterwards; its icon, text and check are set anew on each
      // rebuild.
      if (!item)
        item = actions.Add(row.commandId, QString("%1 x %2").arg(row.columns).arg(row.rows));
      item->setIcon(LayoutIcon(row));
      item->setText(QString("%1 x %2").arg(row.columns).arg(row.rows));
      item->setCheckable(true);
      item->setChecked(i == row_);
      menu->addAction(item);
    }
  }
  zoom->setCheckable(true);
  zoom->setChecked(zoomed_);
}
