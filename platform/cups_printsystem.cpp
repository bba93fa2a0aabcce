// The print system through libcups: the queue's state and paper from the server's printer
// attributes, the hand-over with cupsPrintFile2 and the job's state from the server's job list.

#include <cups/cups.h>
#include <cups/pwg.h>

#include <QByteArray>

#include <memory>

#include "platform/printsystem.h"

namespace platform {

namespace {

// PWG media sizes are in hundredths of a millimetre: a width of 21000 gives 210 mm.
constexpr double kMmPer2540ths = 0.01;

// A queue name is "queue" or "queue/instance"; the server knows the queue only.
std::pair<QByteArray, QByteArray> SplitName(const QString& name) {
  // "office/duplex" gives "office" and "duplex"; "office" gives an empty instance, which Queue
  // passes as null.
  const qsizetype slash = name.indexOf(QLatin1Char('/'));
  if (slash < 0) return {name.toLocal8Bit(), QByteArray()};
  return {name.left(slash).toLocal8Bit(), name.mid(slash + 1).toLocal8Bit()};
}

QString LastError() { return QString::fromLocal8Bit(cupsLastErrorString()); }

// cupsGetNamedDest hands back one destination, hence the count of 1.
struct DestDeleter {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// The size a media keyword names, in millimetres; empty when it names none.
QSizeF MediaSize(const char* keyword) {
  // The keyword is tried as a PWG name, then a legacy name, then a PPD name; the first match wins.
  const pwg_media_t* media = pwgMediaForPWG(keyword);
  if (!media) media = pwgMediaForLegacy(keyword);
  if (!media) media = pwgMediaForPPD(keyword);
  if (!media) return {};
  return {media->width * kMmPer2540ths, media->length * kMmPer2540ths};
}

// Reads what the printer attributes say into state.
void ReadAttributes(ipp_t* response, PrintQueueState& state) {
  // An attribute the response lacks leaves that field of state at its default.
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
    state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    state.accepting = ippGetBoolean(a, 0) != 0;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
    state.message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
  if (ipp_attribute_t* a = ippFindAttribute(response, "media-supported", IPP_TAG_ZERO)) {
    for (int i = 0; i < ippGetCount(a); ++i) {
      const char* keyword = ippGetString(a, i, nullptr);
      if (!keyword) continue;
      const QSizeF size = MediaSize(keyword);
      if (size.isEmpty()) continue;
      const QByteArray name(keyword);
      // The custom_min_ and custom_max_ keywords bound the custom paper sizes instead of adding a
      // listed paper.
      if (name.startsWith("custom_min_"))
        state.customMin = size;
      else if (name.startsWith("custom_max_"))
        state.customMax = size;
      else
        state.media.push_back(size);
    }
  }
}

class Cups : public PrintSystem {
 public:
  PrintQueueState Queue(const QString& name) override {
    PrintQueueState state;
    const auto [queue, instance] = SplitName(name);
    std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData()));
    if (!dest) {
      // A destination not found, or none returned while the status still reads OK, counts as gone;
      // any other status counts as unreachable.
      state.presence =
          cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND || cupsLastError() == IPP_STATUS_OK
              ? PrintQueueState::Presence::kGone
              : PrintQueueState::Presence::kUnreachable;
      state.error = LastError();
      return state;
    }
    const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    // Without a printer URI the state stays at its defaults, with no error.
    if (!uri) return state;
    static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs",
                                          "printer-state-message", "media-supported"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kWanted)), nullptr, kWanted);
    std::unique_ptr<ipp_t, IppDeleter> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    // Statuses above OK_CONFLICTING are failures; only NOT_FOUND marks the queue gone, and any
    // other failure returns the defaults with no error.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
      if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        state.presence = PrintQueueState::Presence::kGone;
        state.error = LastError();
      }
      return state;
    }
    ReadAttributes(response.get(), state);
    return state;
  }

  PrintSubmission Submit(const QString& name, const QString& pdfFile, const QString& title,
                         const PrintOptions& options) override {
    // cupsAddOption grows the list and returns the new count; the list is freed right after the
    // hand-over.
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [key, value] : options)
      count = cupsAddOption(key.toUtf8().constData(), value.toUtf8().constData(), count, &list);
    // The instance part is dropped: only the queue name goes to the server.
    const QByteArray queue = SplitName(name).first;
    PrintSubmission result;
    result.job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), pdfFile.toLocal8Bit().constData(),
                       title.toUtf8().constData(), count, list);
    cupsFreeOptions(count, list);
    // A job id above 0 is success; otherwise job 0 goes back with the error text and the kind of
    // refusal taken from the last status.
    if (result.job > 0) return result;
    result.job = 0;
    result.error = LastError();
    switch (cupsLastError()) {
      case IPP_STATUS_ERROR_NOT_FOUND:
        result.refusal = PrintSubmission::Refusal::kGone;
        break;
      case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        result.refusal = PrintSubmission::Refusal::kNotAccepting;
        break;
      default:
        result.refusal = PrintSubmission::Refusal::kOther;
    }
    return result;
  }

  PrintJobState Job(const QString& name, int job) override {
    cups_job_t* jobs = nullptr;
    // Only the user's own jobs (myjobs 1) of this queue, in every state, finished ones included.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, SplitName(name).first.constData(), 1,
                                   CUPS_WHICHJOBS_ALL);
    PrintJobState state = PrintJobState::kUnknown;
    // A job id absent from the list gives kUnknown.
    for (int i = 0; i < count; ++i)
      if (jobs[i].id == job) state = StateOf(jobs[i].state);
    cupsFreeJobs(count, jobs);
    return state;
  }

 private:
  static PrintJobState StateOf(ipp_jstate_t state) {
    switch (state) {
      case IPP_JSTATE_PENDING:
        return PrintJobState::kPending;
      case IPP_JSTATE_HELD:
        return PrintJobState::kHeld;
      case IPP_JSTATE_PROCESSING:
        return PrintJobState::kProcessing;
      case IPP_JSTATE_STOPPED:
        return PrintJobState::kStopped;
      case IPP_JSTATE_CANCELED:
        return PrintJobState::kCanceled;
      case IPP_JSTATE_ABORTED:
        return PrintJobState::kAborted;
      case IPP_JSTATE_COMPLETED:
        return PrintJobState::kCompleted;
    }
    // A state outside the listed values also gives kUnknown.
    return PrintJobState::kUnknown;
  }
};

}  // namespace

// One instance serves the whole program, made on the first call.
PrintSystem& CupsPrintSystem() {
  static Cups cups;
  return cups;
}

}  // namespace platform
