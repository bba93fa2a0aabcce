/*
 * Shows the printout's pages in a window of their own. A toolbar holds previous, next, a
 * page-number label, print, printer setup and exit, and a status bar takes the buttons' hints. The
 * workspace below holds the page-setup panel on the left and a PreviewPage that draws one page
 * scaled to its own size. Run blocks in the window's own event loop until CmExit ends it with 2;
 * closing the window takes the same path and does not close it. A print or printer setup ends with
 * Relayout, which places the page again, refreshes the panel and repaints.
 */
#include "app/ui/preview.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include "app/pagesetup.h"
#include "app/printersettings.h"
#include "app/ui/pagesetupdlg.h"
#include "app/ui/printer.h"
#include "app/ui/printout.h"
#include "base/application.h"
#include "base/ownloops.h"
#include "base/ui/bitmaps.h"
#include "base/ui/devcapsdlg.h"
#include "base/ui/gadgets.h"
#include "platform/strings.h"

namespace {
// Each id names its action, is stored as its data, and picks its icon and strings.
constexpr int kPrevious = 24500, kNext = 24501, kPageNumber = 24504, kExit = 24505;
constexpr int kPrint = 24337, kPrinterSetup = 24338, kDevCaps = 25078, kPageWord = 24503;
constexpr int kBarFontPoints = 10;

// Tip keeps what follows the first newline of the loaded string, and Hint keeps what precedes it;
// a string with no newline serves both whole. For example "A\nB" gives the tip "B" and the hint
// "A".
QString Tip(int id) {
  const QString text = QString::fromUtf8(platform::LoadString(id).data());
  const int cut = text.indexOf('\n');
  return cut < 0 ? text : text.mid(cut + 1);
}
QString Hint(int id) {
  const QString text = QString::fromUtf8(platform::LoadString(id).data());
  const int cut = text.indexOf('\n');
  return cut < 0 ? text : text.left(cut);
}

// Puts the preview back in order however a print or setup ends.
class Relayout {
 public:
  explicit Relayout(PreviewWindow& preview) : preview_(preview) {}
  // The destructor runs on every way out of CmPrint and CmPrinterSetup. The page is placed first
  // because the paper may have changed; then the panel shows the new values and the window
  // repaints.
  ~Relayout() {
    preview_.LayoutPage();
    preview_.Panel()->ShowValues();
    preview_.update();
  }
  Relayout(const Relayout&) = delete;
  Relayout& operator=(const Relayout&) = delete;

 private:
  PreviewWindow& preview_;
};
}  // namespace

PreviewPage::PreviewPage(const TApxPrintout& printout, QWidget* parent)
    : QWidget(parent), printout_(printout) {}

void PreviewPage::SetPage(int page) {
  page_ = page;
  update();
}

void PreviewPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const PrinterSettings& s = ThePrinterSettings();
  // No page size is known yet, so nothing is scaled; this also avoids dividing by zero.
  if (s.PageWidthPx <= 0 || s.PageHeightPx <= 0) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Maps page pixels onto the widget. For example, a 400-pixel-wide widget showing a 4000-pixel
  // page scales by 0.1.
  painter.scale(double(width()) / s.PageWidthPx, double(height()) / s.PageHeightPx);
  printout_.PrintPage(painter, page_, s);
}

PreviewWindow::PreviewWindow(QWidget* parent, MyTPrinter& printer, QMdiArea* mdiClient,
                             const QString& title)
    : QMainWindow(parent, Qt::Window), printer_(printer) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setWindowTitle(title);
  // Closing never deletes the window; closeEvent ignores the close and ends the loop instead.
  setAttribute(Qt::WA_DeleteOnClose, false);
  printout_ = std::make_unique<TApxPrintout>(title, mdiClient, true);

  auto* bar = addToolBar(QStringLiteral("Preview"));
  bar->setMovable(false);
  QFont font = bar->font();
  font.setPointSize(kBarFontPoints);
  bar->setFont(font);
  // Each button shows its picture; its hint goes to the preview's own status bar.
  auto add = [&](int id, void (PreviewWindow::*handler)()) {
    auto* action = new QAction(bitmaps::Icon(id), Tip(id), this);
    // The object name is the id as text, which is how Action(id) finds the action again.
    action->setObjectName(QString::number(id));
    action->setData(id);
    action->setStatusTip(Hint(id));
    action->setToolTip(Tip(id));
    connect(action, &QAction::triggered, this, handler);
    bar->addWidget(new TFlatButtonGadget(action, bar));
  };
  auto separator = [bar](int size) { bar->addWidget(new TFlatSeparatorGadget(size, 0, bar)); };
  add(kPrevious, &PreviewWindow::CmPrevious);
  add(kNext, &PreviewWindow::CmNext);
  separator(6);
  pageNumber_ = new QLabel(bar);
  pageNumber_->setObjectName(QString::number(kPageNumber));
  pageNumber_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Wide enough for ten zero digits.
  pageNumber_->setMinimumWidth(pageNumber_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10);
  bar->addWidget(pageNumber_);
  separator(6);
  add(kPrint, &PreviewWindow::CmPrint);
  separator(6);
  add(kPrinterSetup, &PreviewWindow::CmPrinterSetup);
  separator(12);
  add(kExit, &PreviewWindow::CmExit);
  // Creates the status bar, so the actions' status tips have somewhere to show.
  statusBar();
  // The hidden diagnostics command: no button, only its keys.
  auto* caps = new QAction(this);
  caps->setObjectName(QString::number(kDevCaps));
  caps->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_D));
  connect(caps, &QAction::triggered, this, &PreviewWindow::CmDevCaps);
  addAction(caps);

  client_ = new QWidget(this);
  client_->setAutoFillBackground(true);
  QPalette workspace = client_->palette();
  workspace.setBrush(QPalette::Window, workspace.brush(QPalette::Dark));
  client_->setPalette(workspace);
  setCentralWidget(client_);
  panel_ = new PageSetupDialog(client_, ThePrinterSettings());
  // The lambda reads pageView_ only when the signal fires; pageView_ is set on the next line.
  connect(panel_, &PageSetupDialog::LayoutChanged, this, [this] { pageView_->update(); });
  pageView_ = new PreviewPage(*printout_, client_);
  // Needs both panel_ and pageView_, and the actions for UpdateCommands.
  LayoutPage();
  ShowPageNumber();
}

PreviewWindow::~PreviewWindow() = default;

QAction* PreviewWindow::Action(int id) const { return findChild<QAction*>(QString::number(id)); }

int PreviewWindow::Run() {
  // The desktop's end leaves the preview as its Exit does, once the dialogs in front have gone.
  const ownloops::Running running([this] { CmExit(); });
  return loop_.exec();
}

void PreviewWindow::LayoutPage() {
  const QSize client = client_->size();
  const int panelWidth = panel_->sizeHint().width();
  // The panel is never shorter than its size hint, even when the workspace is.
  panel_->setGeometry(0, 0, panelWidth, std::max(client.height(), panel_->sizeHint().height()));
  const PrinterSettings& s = ThePrinterSettings();
  pageView_->setGeometry(PreviewPageRect(client, panelWidth, s.PaperWidth, s.PaperHeight));
  pageView_->SetPage(page_);
  UpdateCommands();
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  LayoutPage();
}

void PreviewWindow::ShowPageNumber() {
  pageNumber_->setText(QStringLiteral("%1 %2")
                           .arg(QString::fromUtf8(platform::LoadString(kPageWord).data()))
                           .arg(page_));
  UpdateCommands();
}

void PreviewWindow::UpdateCommands() {
  // For example, with 3 pages on page 1, Previous is off and Next is on.
  Action(kPrevious)->setEnabled(page_ > 1);
  Action(kNext)->setEnabled(page_ < printout_->PageCount());
}

void PreviewWindow::CmPrevious() {
  // Keeps page_ within 1..PageCount. The label is refreshed even when the page did not move.
  if (page_ > 1) pageView_->SetPage(--page_);
  ShowPageNumber();
}

void PreviewWindow::CmNext() {
  if (page_ < printout_->PageCount()) pageView_->SetPage(++page_);
  ShowPageNumber();
}

void PreviewWindow::CmExit() { loop_.exit(2); }

void PreviewWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  CmExit();
}

void PreviewWindow::CmPrint() {
  Relayout relayout(*this);
  // page_ is put back to shown before Relayout's destructor lays the page out with it, since that
  // object was declared first.
  const int shown = page_;
  // The dialog's selection is the page on show.
  printout_->SetFocusPage(printout_->HasPage(shown) ? shown : 0);
  printer_.Print(this, *printout_, true);
  page_ = shown;
}

void PreviewWindow::CmPrinterSetup() {
  Relayout relayout(*this);
  printer_.Setup(this);
}

void PreviewWindow::CmDevCaps() {
  Application* app = TheApplication();
  // The dialog sits over the application's main window when there is an application, otherwise
  // over the preview.
  DevCapsDlg dialog(app ? static_cast<QWidget*>(app->MainWindow()) : this,
                    PrinterCaps(printer_.Printer()));
  dialog.Execute();
  // The keyboard goes back to the preview after the modal dialog.
  setFocus();
}
