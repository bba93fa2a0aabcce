#include "platform/ui/printdialogs.h"

#include <QComboBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

class QtPrintDialogs : public PrintDialogs {
 public:
  PrintChoice ExecPrintDialog(QWidget* parent, QPrinter& printer,
                              const PrintOffer& offer) override {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(offer.minPage, std::max(offer.minPage, offer.maxPage));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offer.selection);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, offer.maxPage >= offer.minPage);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    PrintChoice choice;
    choice.confirmed = dialog.exec() == QDialog::Accepted;
    if (!choice.confirmed) return choice;
    // The printer list ends with the PDF file. A printer removed while the dialog was open is
    // not taken by the printer, which keeps its former one: the job is for the one chosen, and
    // the print system is asked about that one.
    const auto* names = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    const bool toFile = names ? names->currentIndex() == names->count() - 1
                              : printer.outputFormat() == QPrinter::PdfFormat;
    if (!toFile) choice.queue = names ? names->currentText() : printer.printerName();
    // The dialog's properties are a dialog of its own inside it, which keeps its last answer;
    // only an accepted one means the user chose the paper there.
    for (const QDialog* properties : dialog.findChildren<QDialog*>())
      if (properties->result() == QDialog::Accepted) choice.layoutChosen = true;
    return choice;
  }
  bool ExecPageSetupDialog(QWidget* parent, QPrinter& printer) override {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
};

QtPrintDialogs& QtDialogs() {
  static QtPrintDialogs dialogs;
  return dialogs;
}

PrintDialogs* g_dialogs = nullptr;

}  // namespace

PrintDialogs& GetPrintDialogs() { return g_dialogs ? *g_dialogs : QtDialogs(); }

PrintDialogs* SetPrintDialogs(PrintDialogs* dialogs) {
  PrintDialogs* previous = g_dialogs;
  g_dialogs = dialogs;
  return previous;
}

ScriptedPrintDialogs::ScriptedPrintDialogs() : previous_(SetPrintDialogs(this)) {}
ScriptedPrintDialogs::~ScriptedPrintDialogs() { SetPrintDialogs(previous_); }

PrintChoice ScriptedPrintDialogs::ExecPrintDialog(QWidget*, QPrinter& printer,
                                                  const PrintOffer& offer) {
  offers.push_back(offer);
  if (printAnswers.empty()) return {};
  std::optional<PrintAnswer> answer = printAnswers.front();
  printAnswers.pop_front();
  if (!answer) return {};
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(answer->queue.isEmpty() ? answer->outputFile : QString());
  printer.setPrintRange(answer->range == PrintAnswer::kPages       ? QPrinter::PageRange
                        : answer->range == PrintAnswer::kSelection ? QPrinter::Selection
                                                                   : QPrinter::AllPages);
  printer.setFromTo(answer->fromPage, answer->toPage);
  printer.setCopyCount(answer->copies);
  printer.setCollateCopies(answer->collate);
  if (answer->layout) printer.setPageLayout(*answer->layout);
  return {true, answer->queue, answer->layoutChosen};
}

bool ScriptedPrintDialogs::ExecPageSetupDialog(QWidget*, QPrinter& printer) {
  ++pageSetupsAsked;
  if (pageSetupAnswers.empty()) return false;
  std::optional<PageSetupAnswer> answer = pageSetupAnswers.front();
  pageSetupAnswers.pop_front();
  if (!answer) return false;
  if (answer->paper) printer.setPageSize(*answer->paper);
  if (answer->orientation) printer.setPageOrientation(*answer->orientation);
  printer.setPageMargins(answer->marginsMm, QPageLayout::Millimeter);
  return true;
}

}  // namespace platform
