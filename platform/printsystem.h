#pragma once

// The print system (CUPS) behind a small interface, so the program can ask it what became of a
// job and tests can answer in its place. A job is a finished PDF file handed to a queue; what the
// queue does with it afterwards (hold it while the queue is stopped, retry while its device does
// not answer) is the print system's business, and such a job counts as handed over. Sizes are in
// millimetres.

#include <QSizeF>
#include <QString>

#include <utility>
#include <vector>

namespace platform {

// What the print system says of one queue.
struct PrintQueueState {
  enum class Presence { kPresent, kGone, kUnreachable };
  Presence presence = Presence::kPresent;
  bool accepting = true;  // printer-is-accepting-jobs
  bool stopped = false;   // printer-state is stopped: jobs wait until the queue is enabled
  QString message;        // printer-state-message (the reason an administrator gave), or empty
  QString error;          // why the print system could not be asked (kUnreachable)
  // The paper the queue can print, each as width x height with width <= height; empty when the
  // queue does not say. A custom range, when offered, takes every size between its two corners.
  std::vector<QSizeF> media;
  QSizeF customMin, customMax;
};

// Where a job stands once the print system has it (IPP job states).
enum class PrintJobState {
  kUnknown,
  kPending,
  kHeld,
  kProcessing,
  kStopped,
  kCanceled,
  kAborted,
  kCompleted
};

// The print system has the job: it waits, is held, is being printed, or is done. A job the print
// system cancelled or aborted is not printed; a job it no longer lists was taken and has left
// its history.
bool HandedOver(PrintJobState state);

// The answer to handing a file to a queue.
struct PrintSubmission {
  enum class Refusal { kNone, kGone, kNotAccepting, kOther };
  int job = 0;  // the job's id, 0 when refused
  Refusal refusal = Refusal::kNone;
  QString error;  // the print system's words when refused
};

using PrintOptions = std::vector<std::pair<QString, QString>>;

class PrintSystem {
 public:
  virtual ~PrintSystem() = default;
  // The queue's state; a queue name may carry an instance after a slash ("office/duplex").
  virtual PrintQueueState Queue(const QString& name) = 0;
  // Hands a PDF file to the queue as one job with the given title and options.
  virtual PrintSubmission Submit(const QString& queue, const QString& pdfFile, const QString& title,
                                 const PrintOptions& options) = 0;
  // Where the job stands now.
  virtual PrintJobState Job(const QString& queue, int job) = 0;
};

// The installed print system (CUPS unless a test installed another).
PrintSystem& GetPrintSystem();
// Installs a print system (null: CUPS again); returns the previous one.
PrintSystem* SetPrintSystem(PrintSystem* system);

// Whether a paper of the given size (mm, either orientation) is one the queue can print; true
// when the queue does not say. Sizes within 1 mm of each other are the same paper.
bool QueueTakesPaper(const PrintQueueState& queue, QSizeF paperMm);

}  // namespace platform
