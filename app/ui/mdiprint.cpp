// The MDI client's printing commands.

#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include <cstdlib>

#include "app/ui/mdiclient.h"
#include "app/ui/preview.h"
#include "app/ui/printer.h"
#include "app/ui/printout.h"
#include "app/zorvatrackapp.h"

namespace {

// The main window comes back as it was, the focus where it was, and the print counter goes down,
// however the preview ends.
class PreviewScope {
 public:
  PreviewScope(QMainWindow* main, PreviewWindow& preview)
      : main_(main),
        preview_(preview),
        focus_(QApplication::focusWidget()),
        former_(main ? main->geometry() : QRect()) {
    if (g_App) g_App->RaisePrintCounter();
  }
  ~PreviewScope() {
    if (main_) {
      // A maximised preview gives a maximised main window on its screen; a normal one its place,
      // which is the main window's own unless the user moved the preview (the window manager
      // alone shifts it by its frame).
      if (preview_.isMaximized()) {
        main_->setGeometry(former_);
        main_->showMaximized();
      } else {
        main_->setGeometry(Moved(preview_.geometry()) ? preview_.geometry() : former_);
        main_->showNormal();
      }
    }
    preview_.hide();
    if (main_) main_->activateWindow();
    if (focus_) focus_->setFocus(Qt::OtherFocusReason);
    if (g_App) g_App->LowerPrintCounter();
  }
  PreviewScope(const PreviewScope&) = delete;
  PreviewScope& operator=(const PreviewScope&) = delete;

 private:
  static constexpr int kFrameShift = 8;
  bool Moved(const QRect& place) const {
    return std::abs(place.x() - former_.x()) > kFrameShift ||
           std::abs(place.y() - former_.y()) > kFrameShift ||
           std::abs(place.width() - former_.width()) > kFrameShift ||
           std::abs(place.height() - former_.height()) > kFrameShift;
  }

  QMainWindow* main_;
  PreviewWindow& preview_;
  QPointer<QWidget> focus_;
  QRect former_;
};

QString MainCaption() {
  return g_App && g_App->MainWindow() ? g_App->MainWindow()->windowTitle() : QString();
}

}  // namespace

void ZorvatrackMDIClient::CePrint(platform::CommandEnabler& ce) {
  ce.Enable(activeSubWindow() != nullptr);
}

void ZorvatrackMDIClient::CmPrint() {
  if (!g_App) return;
  TApxPrintout printout(MainCaption(), this, false);
  g_App->Printer().Print(activeSubWindow() ? static_cast<QWidget*>(activeSubWindow()) : this,
                         printout, true);
}

void ZorvatrackMDIClient::CmPrinterSetup() {
  if (g_App) g_App->Printer().Setup(this);
}

void ZorvatrackMDIClient::CmPageSetup() {
  if (!g_App) return;
  QMainWindow* main = g_App->MainWindow();
  PreviewWindow preview(nullptr, g_App->Printer(), this, MainCaption());
  PreviewScope scope(main, preview);
  if (main) {
    preview.setGeometry(main->geometry());
    if (main->isMaximized())
      preview.showMaximized();
    else
      preview.show();
    main->hide();
  } else {
    preview.show();
  }
  preview.LayoutPage();
  preview.Run();
}
