#include "app/ui/printer.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <cmath>

#include "app/printjob.h"
#include "app/printplan.h"
#include "app/ui/printout.h"
#include "app/zorvatrackapp.h"
#include "base/messages.h"
#include "platform/strings.h"
#include "platform/ui/printdialogs.h"

namespace {

constexpr int kPrinterError = 32742;
constexpr int kPageStatic = 104;
constexpr int kAtStatic = 21030, kConnectedStatic = 21031;
// The engine property under which Qt's print dialog keeps the queue's own options, as pairs of
// name and value.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Everything a print job changes around it, put back however it ends: the print counter and the
// wait cursor.
class PrintScope {
 public:
  PrintScope() {
    if (g_App) g_App->RaisePrintCounter();
  }
  ~PrintScope() {
    if (cursor_) QApplication::restoreOverrideCursor();
    if (g_App) g_App->LowerPrintCounter();
  }
  PrintScope(const PrintScope&) = delete;
  PrintScope& operator=(const PrintScope&) = delete;

  void WaitCursor() {
    if (cursor_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
  }

 private:
  bool cursor_ = false;
};

PrintRangeKind RangeOf(const QPrinter& printer) {
  switch (printer.printRange()) {
    case QPrinter::PageRange:
      return PrintRangeKind::kPages;
    case QPrinter::Selection:
      return PrintRangeKind::kSelection;
    default:
      return PrintRangeKind::kAll;
  }
}

PageMargins MarginsOf(const QPrinter& printer) {
  const QMarginsF mm = printer.pageLayout().margins(QPageLayout::Millimeter);
  auto h = [](double v) { return TruncToInt(v * 100.0); };
  return {h(mm.left()), h(mm.top()), h(mm.right()), h(mm.bottom())};
}

// The print system's word for the sides a job is printed on.
QString Sides(QPrinter::DuplexMode duplex, QPageLayout::Orientation orientation) {
  switch (duplex) {
    case QPrinter::DuplexNone:
      return QStringLiteral("one-sided");
    case QPrinter::DuplexAuto:
      return orientation == QPageLayout::Portrait ? QStringLiteral("two-sided-long-edge")
                                                  : QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexLongSide:
      return QStringLiteral("two-sided-long-edge");
    case QPrinter::DuplexShortSide:
      return QStringLiteral("two-sided-short-edge");
  }
  return QStringLiteral("one-sided");
}

}  // namespace

MyTPrinter::MyTPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  PrinterSettings& settings = ThePrinterSettings();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    settings.ScreenPpiX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
    settings.ScreenPpiY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
  }
  // The layout places windows on the whole sheet; its margins keep them off the edges.
  printer_->setFullPage(true);
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    // No printer on this machine: a PDF file is the printer.
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QDir::home().filePath("zorvat.pdf"));
  } else {
    queue_ = printer_->printerName();
  }
  paper_ = printer_->pageLayout().pageSize();
  orientation_ = printer_->pageLayout().orientation();
  settings.FromPrinter(Metrics(), std::nullopt);
}

MyTPrinter::~MyTPrinter() = default;

QPageLayout MyTPrinter::JobLayout() const {
  QPageLayout layout(paper_, orientation_, QMarginsF());
  layout.setMode(QPageLayout::FullPageMode);
  return layout;
}

PrinterMetrics MyTPrinter::Metrics() const {
  // As a PDF printer of this resolution reports the whole sheet, which is what the job is drawn
  // on, whatever paper the queue's own driver would rather have.
  const QPageLayout layout = JobLayout();
  const int dpi = printer_->resolution();
  const QRect pixels = layout.paintRectPixels(dpi);
  const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
  return {pixels.width(), pixels.height(), dpi, dpi, qRound(mm.width()), qRound(mm.height())};
}

QString MyTPrinter::DeviceName() const { return queue_.isEmpty() ? QStringLiteral("PDF") : queue_; }

QString MyTPrinter::PortName() const {
  return queue_.isEmpty() ? printer_->outputFileName() : QStringLiteral("CUPS");
}

void MyTPrinter::ApplySetup() {
  // A queue's driver may refuse a paper or margins it does not know; the job is drawn on the
  // setup's paper all the same, and the queue is asked about it before the job. A layout the
  // dialog put there may also have brought its own margins back into the page's origin.
  printer_->setFullPage(true);
  printer_->setPageSize(paper_);
  printer_->setPageOrientation(orientation_);
  const PrinterSettings& s = ThePrinterSettings();
  printer_->setPageMargins(QMarginsF(s.MarginLeft * 0.01, s.MarginTop * 0.01, s.MarginRight * 0.01,
                                     s.MarginBottom * 0.01),
                           QPageLayout::Millimeter);
}

bool MyTPrinter::ExecPrintDialog(QWidget* parent, int minPage, int maxPage, bool selection) {
  ApplySetup();
  const platform::PrintChoice choice =
      platform::GetPrintDialogs().ExecPrintDialog(parent, *printer_, {minPage, maxPage, selection});
  if (choice.confirmed && choice.layoutChosen) {
    paper_ = printer_->pageLayout().pageSize();
    orientation_ = printer_->pageLayout().orientation();
  } else {
    ApplySetup();
  }
  if (!choice.confirmed) return false;
  queue_ = choice.queue;
  ThePrinterSettings().FromPrinter(
      Metrics(), choice.layoutChosen ? std::optional(MarginsOf(*printer_)) : std::nullopt);
  return true;
}

bool MyTPrinter::ExecPageSetupDialog(QWidget* parent) {
  ApplySetup();
  if (g_PageSetupInInches) {
    QPageLayout layout = printer_->pageLayout();
    layout.setUnits(QPageLayout::Inch);
    printer_->setPageLayout(layout);
  }
  if (!platform::GetPrintDialogs().ExecPageSetupDialog(parent, *printer_)) return false;
  paper_ = printer_->pageLayout().pageSize();
  orientation_ = printer_->pageLayout().orientation();
  ThePrinterSettings().FromPrinter(Metrics(), MarginsOf(*printer_));
  return true;
}

bool MyTPrinter::Fail(const QString& what) const {
  ShowErrorMessage(std::string(platform::LoadString(kPrinterError)),
                   (DeviceName() + QStringLiteral(": ") + what).toStdString());
  return false;
}

platform::PrintOptions MyTPrinter::JobOptions() const {
  // What a queue is told besides the file: the paper, the copies it makes, the sides, the
  // orientation and the queue's own options from the print dialog.
  platform::PrintOptions options{{QStringLiteral("media"), paper_.key()}};
  const int copies = printer_->copyCount();
  if (copies > 1) options.emplace_back(QStringLiteral("copies"), QString::number(copies));
  if (copies > 1 && printer_->collateCopies())
    options.emplace_back(QStringLiteral("Collate"), QStringLiteral("True"));
  options.emplace_back(QStringLiteral("sides"), Sides(printer_->duplex(), orientation_));
  if (orientation_ == QPageLayout::Landscape)
    options.emplace_back(QStringLiteral("landscape"), QString());
  const QStringList own = printer_->printEngine()->property(kCupsOptions).toStringList();
  for (qsizetype i = 0; i + 1 < own.size(); i += 2) options.emplace_back(own[i], own[i + 1]);
  return options;
}

bool MyTPrinter::Print(QWidget* parent, TApxPrintout& printout, bool prompt) {
  PrintScope scope;
  const int count = printout.PageCount();
  printer_->setFromTo(count > 0 ? 1 : 0, count);
  printer_->setPrintRange(QPrinter::AllPages);
  if (prompt && !ExecPrintDialog(parent, 1, count, printout.FocusPage() != 0)) return false;
  const QString title = printout.Title();
  printer_->setDocName(title);

  PrintRequest request;
  request.minPage = 1;
  request.maxPage = count;
  if (prompt) {
    request.range = RangeOf(*printer_);
    request.fromPage = printer_->fromPage();
    request.toPage = printer_->toPage();
  }
  request.selectionPage = printout.FocusPage();
  request.copies = printer_->copyCount();
  request.collate = printer_->collateCopies();
  // A queue makes the copies of the job it is handed; a file holds each copy.
  request.deviceMakesCopies = !queue_.isEmpty();
  const std::vector<int> pages = PagesToPrint(request);
  if (pages.empty()) return false;

  scope.WaitCursor();
  if (queue_.isEmpty()) {
    ApplySetup();
    if (DrawPages(parent, *printer_, printout, pages) != Drawn::kWhole) return false;
    if (!PdfComplete(printer_->outputFileName()))
      return Fail(
          QStringLiteral("the file %1 was not written to its end").arg(printer_->outputFileName()));
    return true;
  }
  // Nothing is drawn for a queue that cannot take the job.
  if (const auto refusal = QueueRefusal(platform::GetPrintSystem().Queue(queue_), paper_.name(),
                                        paper_.size(QPageSize::Millimeter)))
    return Fail(*refusal);
  const QTemporaryDir spool;
  if (!spool.isValid())
    return Fail(QStringLiteral("no room for the job: %1").arg(spool.errorString()));
  const QString pdf = spool.filePath(QStringLiteral("job.pdf"));
  QPrinter job(QPrinter::HighResolution);
  job.setOutputFormat(QPrinter::PdfFormat);
  job.setOutputFileName(pdf);
  job.setResolution(printer_->resolution());
  job.setPageLayout(JobLayout());
  job.setFullPage(true);
  job.setColorMode(printer_->colorMode());
  job.setDocName(title);
  if (DrawPages(parent, job, printout, pages) != Drawn::kWhole) return false;
  if (!PdfComplete(pdf)) return Fail(QStringLiteral("the job could not be written"));
  return HandOver(pdf, title);
}

MyTPrinter::Drawn MyTPrinter::DrawPages(QWidget* parent, QPrinter& device, TApxPrintout& printout,
                                        const std::vector<int>& pages) {
  QPainter painter;
  if (!painter.begin(&device)) {
    Fail(QStringLiteral("the job could not be started (%1)").arg(PortName()));
    return Drawn::kFailed;
  }
  QString failure;
  bool aborted = false;
  {
    MyTPrinterAbortDlg abort(parent, printout, DeviceName(), PortName());
    // Modal: while the job runs only the abort dialog takes input.
    abort.setWindowModality(Qt::ApplicationModal);
    abort.show();
    const PrinterSettings& settings = ThePrinterSettings();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (i > 0 && !device.newPage()) {
        failure = QStringLiteral("page %1 could not be started").arg(pages[i]);
        break;
      }
      abort.ShowPage(pages[i]);
      QCoreApplication::processEvents();
      if (abort.AbortRequested()) {
        device.abort();
        aborted = true;
        break;
      }
      printout.PrintPage(painter, pages[i], settings);
      if (!painter.isActive() || device.printerState() == QPrinter::Error) {
        failure = QStringLiteral("page %1 could not be drawn").arg(pages[i]);
        break;
      }
    }
    // The job's end writes it out (and closes the file); its answer is the job's.
    if (!painter.end() && failure.isEmpty() && !aborted)
      failure = QStringLiteral("the job could not be finished");
  }
  if (aborted) return Drawn::kAborted;
  if (!failure.isEmpty()) {
    Fail(failure);
    return Drawn::kFailed;
  }
  return Drawn::kWhole;
}

bool MyTPrinter::HandOver(const QString& pdf, const QString& title) {
  platform::PrintSystem& system = platform::GetPrintSystem();
  const platform::PrintSubmission submission = system.Submit(queue_, pdf, title, JobOptions());
  // The print system may still refuse or abort a job it took; only its own answer counts.
  const platform::PrintJobState state =
      submission.job > 0 ? system.Job(queue_, submission.job) : platform::PrintJobState::kUnknown;
  const bool taken = submission.job > 0 && platform::HandedOver(state);
  const platform::PrintQueueState queue =
      taken ? platform::PrintQueueState() : system.Queue(queue_);
  if (const auto problem = HandOverProblem(submission, state, queue)) return Fail(*problem);
  return true;
}

MyTPrinterAbortDlg::MyTPrinterAbortDlg(QWidget* parent, const TApxPrintout& printout,
                                       const QString& device, const QString& port)
    : QDialog(parent), printout_(printout) {
  setWindowTitle(QStringLiteral("Print"));
  // The job ends only through Cancel.
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Printing page"), this), 0, 0);
  page_ = new QLabel(this);
  page_->setObjectName(QString::number(kPageStatic));
  grid->addWidget(page_, 0, 1);
  auto* at = new QLabel(QStringLiteral("at ") + device, this);
  at->setObjectName(QString::number(kAtStatic));
  grid->addWidget(at, 1, 0, 1, 2);
  auto* connected = new QLabel(QStringLiteral("connected with ") + port, this);
  connected->setObjectName(QString::number(kConnectedStatic));
  grid->addWidget(connected, 2, 0, 1, 2);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  grid->addWidget(cancel, 3, 1, Qt::AlignRight);
  connect(cancel, &QPushButton::clicked, this, [this, cancel] {
    aborted_ = true;
    cancel->setEnabled(false);
  });
}

void MyTPrinterAbortDlg::reject() {
  // Esc stops the job as Cancel does; the dialog stays until the job has ended.
  aborted_ = true;
}

void MyTPrinterAbortDlg::ShowPage(int n) {
  if (n <= 0) return;
  page_->setText(printout_.PageLine(n));
  page_->repaint();
}

QString MyTPrinterAbortDlg::PageText() const { return page_->text(); }
