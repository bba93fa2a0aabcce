#pragma once

// MyTPrinter: the one printer of the program (the application owns it). It keeps the chosen
// printer or PDF file, the paper and the margins between jobs, runs the print and page-setup
// dialogs, hands the page metrics to the page layout, and runs the print loop with the abort
// dialog. Pages are placed on the whole sheet; the margins of the page layout keep them off the
// edges.
//
// The paper and orientation are those of Printer Setup, for the layout and the job alike: the
// print dialog may put its queue's own paper on the printer, which is undone unless the user
// chose the paper in the dialog's properties (that choice then becomes the setup's). A job for a
// print queue is drawn into a PDF file and handed to the print system, which is asked before
// (does the queue exist, accept jobs, have the paper?) and after (does it have the job?). Every
// way a job fails ends in one message naming the printer and what failed.

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <memory>
#include <vector>

#include "app/printersettings.h"
#include "platform/printsystem.h"

class QLabel;
class QPrinter;
class QWidget;
class TApxPrintout;

class MyTPrinter {
 public:
  MyTPrinter();
  ~MyTPrinter();

  QPrinter& Printer() { return *printer_; }
  // The page of the setup's paper and orientation at the printer's resolution, the whole sheet.
  PrinterMetrics Metrics() const;
  // The printer's queue, or "PDF" for a file; and where the output goes (the file, or "CUPS").
  QString DeviceName() const;
  QString PortName() const;
  // The paper and orientation of Printer Setup.
  const QPageSize& Paper() const { return paper_; }
  QPageLayout::Orientation Orientation() const { return orientation_; }

  // The print dialog; when confirmed the page layout takes the chosen printer's metrics.
  bool ExecPrintDialog(QWidget* parent, int minPage, int maxPage, bool selection);
  // The page-setup dialog with the current margins; when confirmed the page layout takes the
  // printer's metrics and the margins back.
  bool ExecPageSetupDialog(QWidget* parent);
  // The printer setup: the page-setup dialog.
  bool Setup(QWidget* parent) { return ExecPageSetupDialog(parent); }

  // Prints the pages of printout, after the print dialog when prompt is set. True when the file
  // was written whole or the print system has the job; a cancelled dialog or an aborted job
  // give false, every failure false after its one message ("Printererror", the printer and what
  // failed). The print counter is raised meanwhile, only the abort dialog takes input, and
  // counter and cursor are restored on every path.
  bool Print(QWidget* parent, TApxPrintout& printout, bool prompt);

 private:
  enum class Drawn { kWhole, kAborted, kFailed };
  // Draws the pages on device with the abort dialog up; a failure is reported.
  Drawn DrawPages(QWidget* parent, QPrinter& device, TApxPrintout& printout,
                  const std::vector<int>& pages);
  // Hands the drawn PDF to the queue and asks the print system what became of it.
  bool HandOver(const QString& pdf, const QString& title);
  // Shows the one message of a failed job; false.
  bool Fail(const QString& what) const;
  // Puts the setup's paper, orientation and margins on the printer, as far as it takes them.
  void ApplySetup();
  QPageLayout JobLayout() const;
  platform::PrintOptions JobOptions() const;

  std::unique_ptr<QPrinter> printer_;
  QString queue_;  // empty: the job goes to the printer's PDF file
  QPageSize paper_;
  QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
};

// MyTPrinterAbortDlg ("Print"): shows the page being printed and lets the user stop the job.
class MyTPrinterAbortDlg : public QDialog {
  Q_OBJECT
 public:
  MyTPrinterAbortDlg(QWidget* parent, const TApxPrintout& printout, const QString& device,
                     const QString& port);

  // Shows page n (its number and its window's title) when n > 0.
  void ShowPage(int n);
  bool AbortRequested() const { return aborted_; }
  QString PageText() const;
  void reject() override;

 private:
  const TApxPrintout& printout_;
  QLabel* page_;
  bool aborted_ = false;
};
