/*
 * Turns the print system's state into the reason the user reads, or nothing when the job can go
 * on. QueueRefusal checks the queue before drawing, in this order: presence, acceptance, paper.
 * HandOverProblem checks the submission's refusal, then its job number, then the job's state. The
 * phrase helpers add a reason after a colon only when one is given. PdfComplete looks for the end
 * marker in a PDF's last bytes.
 */
#include "app/printjob.h"

#include <QFile>

using platform::PrintJobState;
using platform::PrintQueueState;
using platform::PrintSubmission;

namespace {

// The end of a PDF file is within its last bytes: the trailer, then "%%EOF".
constexpr qint64 kPdfTail = 1024;

QString WithReason(const QString& what, const QString& reason) {
  // An empty reason leaves the phrase bare; "Out of toner" gives "...: Out of toner".
  return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

QString Refused(const QString& reason) {
  return WithReason(QStringLiteral("the printer does not accept jobs"), reason);
}

QString Gone() { return QStringLiteral("the printer no longer exists"); }

}  // namespace

std::optional<QString> QueueRefusal(const PrintQueueState& queue, const QString& paperName,
                                    QSizeF paperMm) {
  switch (queue.presence) {
    case PrintQueueState::Presence::kGone:
      return Gone();
    case PrintQueueState::Presence::kUnreachable:
      return WithReason(QStringLiteral("the print system cannot be reached"), queue.error);
    case PrintQueueState::Presence::kPresent:
      break;
  }
  if (!queue.accepting) return Refused(queue.message);
  if (!platform::QueueTakesPaper(queue, paperMm))
    return QStringLiteral(
               "the printer has no paper %1 (%2 x %3 mm); choose a paper it has in "
               "Printer Setup, or another printer")
        .arg(paperName)
        .arg(paperMm.width(), 0, 'f', 1)
        .arg(paperMm.height(), 0, 'f', 1);
  return std::nullopt;
}

std::optional<QString> HandOverProblem(const PrintSubmission& submission, PrintJobState state,
                                       const PrintQueueState& queue) {
  switch (submission.refusal) {
    case PrintSubmission::Refusal::kGone:
      return Gone();
    case PrintSubmission::Refusal::kNotAccepting:
      // The queue's message comes first; the submission's error is used only when the queue gave
      // none.
      return Refused(queue.message.isEmpty() ? submission.error : queue.message);
    case PrintSubmission::Refusal::kOther:
      return WithReason(QStringLiteral("the print system did not take the job"), submission.error);
    case PrintSubmission::Refusal::kNone:
      break;
  }
  // A submission with no refusal but no positive job number still counts as not taken.
  if (submission.job <= 0)
    return WithReason(QStringLiteral("the print system did not take the job"), submission.error);
  if (!platform::HandedOver(state))
    return WithReason(QStringLiteral("the print system stopped job %1").arg(submission.job),
                      queue.message);
  return std::nullopt;
}

bool PdfComplete(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (size <= 0) return false;
  // Files of up to kPdfTail bytes are read from the start. A 5000-byte file is read from byte
  // 3976.
  if (size > kPdfTail && !file.seek(size - kPdfTail)) return false;
  return file.read(kPdfTail).contains("%%EOF");
}
