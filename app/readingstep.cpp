#include "app/readingstep.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include "app/documentwindow.h"
#include "base/application.h"
#include "platform/strings.h"
#include "platform/termination.h"

namespace {

constexpr int kReadingFrame = 32530;          // "Reading frame %d ..."
constexpr int kReadingFrameProgress = 32531;  // "Reading frame %d ... %d %%"
// How often the text is shown again, with the progress: about every quarter of a second.
constexpr int kPollsBetweenTexts = 16;

void ShowStatus(const QString& text) {
  if (Application* app = TheApplication()) app->SetStatusText(text);
}

}  // namespace

ReadingStep::ReadingStep(Document& doc, std::function<void(int frame)> show,
                         std::function<void()> keep, std::function<DocumentWindow*()> window)
    : doc_(doc), show_(std::move(show)), keep_(std::move(keep)), window_(std::move(window)) {}

ReadingStep::~ReadingStep() = default;

void ReadingStep::Start(int frame) {
  read_.Begin(doc_, frame);
  // A step without an event loop (a document without a window, a test) is shown when read.
  const bool answering = QCoreApplication::instance() != nullptr;
  if (read_.Wait(answering ? kQuickRead : std::chrono::hours(24))) {
    read_.End();
    show_(frame);
    return;
  }
  ShowReading();
  if (DocumentWindow* window = window_()) window->ShowAbortButton(true);
  timer_ = std::make_unique<QTimer>();
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Poll(); });
  timer_->start(kPollInterval);
}

void ReadingStep::Poll() {
  if (!read_.Frame()) return;
  DocumentWindow* window = window_();
  if ((window && window->AbortPressed()) || platform::StopRequested()) {
    Abandon();
    return;
  }
  if (!read_.Poll()) {
    // The progress moves on, and a menu opened meanwhile clears the status bar's text.
    if (++polls_ % kPollsBetweenTexts == 0) ShowReading();
    return;
  }
  const int frame = read_.Frame();
  read_.End();
  EndWaiting();
  show_(frame);
}

void ReadingStep::ShowReading() {
  const platform::ReadingProgress progress = read_.Progress();
  ShowStatus(QString::fromStdString(
      progress.Known()
          ? platform::FormatString(kReadingFrameProgress, read_.Frame(), progress.Percent())
          : platform::FormatString(kReadingFrame, read_.Frame())));
}

bool ReadingStep::Abandon() {
  if (!read_.Frame()) return false;
  read_.Abandon();
  EndWaiting();
  keep_();
  return true;
}

void ReadingStep::EndWaiting() {
  if (!timer_) return;
  // The timer may be the caller: it goes once its signal has returned.
  timer_->stop();
  timer_.release()->deleteLater();
  if (DocumentWindow* window = window_()) window->ShowAbortButton(false);
  ShowStatus({});
}
