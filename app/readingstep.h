#pragma once

// A step of a document whose frame takes long to read (a jump across a long group of a large
// video): every camera reads the frame while the window goes on answering. The status bar says
// which frame is being read and how far, and Esc or the abort button on the toolbar abandons the step, which
// leaves the frame shown before. The frame is shown once every camera has it, all views at once.

#include <chrono>
#include <functional>
#include <memory>

#include "sequences/stepread.h"

class Document;
class DocumentWindow;
class QTimer;

class ReadingStep {
 public:
  // `show` shows a frame every camera has read (the document's frame change); `keep` shows the
  // frame the document stands on again after an abandoned step; `window` is the document's
  // window, null while it has none.
  ReadingStep(Document& doc, std::function<void(int frame)> show, std::function<void()> keep,
              std::function<DocumentWindow*()> window);
  // Leaves the reads to the caller: a document abandons its step before its cameras go.
  ~ReadingStep();
  ReadingStep(const ReadingStep&) = delete;
  ReadingStep& operator=(const ReadingStep&) = delete;

  // How long a step may take before the window answers while it reads.
  static constexpr std::chrono::milliseconds kQuickRead{250};
  // How often a step that takes longer looks whether its reads have ended.
  static constexpr std::chrono::milliseconds kPollInterval{15};

  // Starts the step to `frame`: shown before returning when every camera has read it within
  // kQuickRead, else once they have, the events handled meanwhile.
  void Start(int frame);
  // The frame being read, 0 when none.
  int Frame() const { return read_.Frame(); }
  // Abandons the step under way; false when none ran.
  bool Abandon();

 private:
  // The timer's look at the reads, the abort button and a request to end the program.
  void Poll();
  // "Reading frame n ..." in the status bar, with how far the slowest camera has come once known.
  void ShowReading();
  // Puts the status bar and the toolbar back as they were before the step.
  void EndWaiting();

  Document& doc_;
  std::function<void(int)> show_;
  std::function<void()> keep_;
  std::function<DocumentWindow*()> window_;
  StepRead read_;
  std::unique_ptr<QTimer> timer_;
  int polls_ = 0;
};
