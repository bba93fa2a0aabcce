#pragma once

// Where the program's message boxes go. The program installs the dialog-backed service; tests
// install a RecordingMessageService that keeps what was shown and answers from a script.

#include <deque>
#include <string>
#include <vector>

namespace platform {

// A replace question is asked before something the user has is replaced: its default answer
// (Enter) is No, the one that keeps it.
enum class MessageKind { kError, kQuestion };

// Results as the dialogs return them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows a modal message and returns the user's answer (kIdOk, kIdYes, kIdNo, kIdCancel).
  virtual int Show(MessageKind kind, const std::string& caption, const std::string& text) = 0;
  // A question whose default button (the one Return presses) is defaultAnswer: a question
  // before a file is replaced defaults to the answer that keeps it.
  virtual int Ask(const std::string& caption, const std::string& text, int defaultAnswer) {
    (void)defaultAnswer;
    return Show(MessageKind::kQuestion, caption, text);
  }
};

// Installs the service (none: errors answer OK and questions Cancel, unseen). Returns the old one.
MessageService* SetMessageService(MessageService* service);
MessageService* GetMessageService();

// For a program no one can answer any more (the display gone, the desktop ending it): each
// message is written to standard error; errors answer OK and questions Cancel.
MessageService& ConsoleMessages();

struct ShownMessage {
  MessageKind kind;
  std::string caption;
  std::string text;
  int defaultAnswer = kIdYes;  // of a question: the answer Return gives
};

// For tests: records every message; answers questions from `answers` (Cancel when it runs out)
// and errors with OK. Installs itself while it lives.
class RecordingMessageService : public MessageService {
 public:
  RecordingMessageService();
  ~RecordingMessageService() override;
  int Show(MessageKind kind, const std::string& caption, const std::string& text) override;
  int Ask(const std::string& caption, const std::string& text, int defaultAnswer) override {
    const int answer = Show(MessageKind::kQuestion, caption, text);
    shown.back().defaultAnswer = defaultAnswer;
    return answer;
  }

  std::vector<ShownMessage> shown;
  std::deque<int> answers;

 private:
  MessageService* previous_;
};

}  // namespace platform
