#pragma once

// The print and page-setup dialogs behind one interface, so tests can answer them. The program
// uses Qt's dialogs on the printer itself; a test installs ScriptedPrintDialogs, whose answers
// write the printer as a user's choice would (output file or queue, range, copies, paper,
// orientation, margins).

#include <QMarginsF>
#include <QPageLayout>
#include <QString>

#include <deque>
#include <optional>

class QPrinter;
class QWidget;

namespace platform {

// What the print dialog offers: the printout's pages and whether a selection (the page of the
// focused window) exists.
struct PrintOffer {
  int minPage = 1;
  int maxPage = 0;
  bool selection = false;
};

// What the user chose in the print dialog.
struct PrintChoice {
  bool confirmed = false;
  QString queue;  // the print queue, empty when the job goes to a file
  // The paper, orientation or margins were chosen in the dialog's own properties; otherwise
  // the page layout the dialog leaves on the printer is not the user's.
  bool layoutChosen = false;
};

class PrintDialogs {
 public:
  virtual ~PrintDialogs() = default;
  // The print dialog on printer; when confirmed the printer holds the choice (printer or file,
  // print range, from and to page, copies, collation).
  virtual PrintChoice ExecPrintDialog(QWidget* parent, QPrinter& printer,
                                      const PrintOffer& offer) = 0;
  // The page-setup dialog (paper, orientation, margins) on printer; true when confirmed.
  virtual bool ExecPageSetupDialog(QWidget* parent, QPrinter& printer) = 0;
};

// The installed dialogs (Qt's unless a test installed others).
PrintDialogs& GetPrintDialogs();
// Installs dialogs (null: Qt's again); returns the previous ones.
PrintDialogs* SetPrintDialogs(PrintDialogs* dialogs);

// For tests: answers from queues (an empty queue answers Cancel) and counts what was asked.
class ScriptedPrintDialogs : public PrintDialogs {
 public:
  struct PrintAnswer {
    QString outputFile;  // the PDF the job writes, unless a queue is chosen
    QString queue;       // the print queue chosen
    enum Range { kAll, kPages, kSelection } range = kAll;
    int fromPage = 0;
    int toPage = 0;
    int copies = 1;
    bool collate = false;
    // The page layout the dialog leaves on the printer, and whether the user chose it in the
    // dialog's properties (a dialog may also put the queue's own paper there by itself).
    std::optional<QPageLayout> layout;
    bool layoutChosen = false;
  };
  struct PageSetupAnswer {
    QMarginsF marginsMm;
    std::optional<QPageSize> paper;
    std::optional<QPageLayout::Orientation> orientation;
  };

  ScriptedPrintDialogs();
  ~ScriptedPrintDialogs() override;
  PrintChoice ExecPrintDialog(QWidget* parent, QPrinter& printer, const PrintOffer& offer) override;
  bool ExecPageSetupDialog(QWidget* parent, QPrinter& printer) override;

  std::deque<std::optional<PrintAnswer>> printAnswers;
  std::deque<std::optional<PageSetupAnswer>> pageSetupAnswers;
  std::deque<PrintOffer> offers;
  int pageSetupsAsked = 0;

 private:
  PrintDialogs* previous_;
};

}  // namespace platform
