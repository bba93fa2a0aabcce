/*
 * Keeps the one installed MessageService in a file-level pointer that SetMessageService swaps and
 * GetMessageService reads. ConsoleMessages serves a program whose dialogs can no longer be
 * answered. RecordingMessageService installs itself when constructed and puts back the service it
 * replaced when destroyed.
 */
#include "platform/message_service.h"

#include <cstdio>

namespace platform {
namespace {
MessageService* g_service = nullptr;
}

MessageService* SetMessageService(MessageService* service) {
  MessageService* old = g_service;
  g_service = service;
  return old;
}

MessageService* GetMessageService() { return g_service; }

MessageService& ConsoleMessages() {
  class Console : public MessageService {
   public:
    int Show(MessageKind kind, const std::string& caption, const std::string& text) override {
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
      return kind == MessageKind::kError ? kIdOk : kIdCancel;
    }
  };
  static Console console;
  return console;
}

// The service that was installed before is taken in the same step that installs this one, so the
// destructor can restore it.
RecordingMessageService::RecordingMessageService() : previous_(SetMessageService(this)) {}

RecordingMessageService::~RecordingMessageService() { SetMessageService(previous_); }

int RecordingMessageService::Show(MessageKind kind, const std::string& caption,
                                  const std::string& text) {
  shown.push_back({kind, caption, text});
  // Errors take nothing from the script, so answers holds only the replies to questions, in the
  // order they are asked.
  if (kind == MessageKind::kError) return kIdOk;
  if (answers.empty()) return kIdCancel;
  int answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace platform
