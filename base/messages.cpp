/*
 * Sends error and question messages to the platform message service when there is one. Without it,
 * they are printed to stderr, and the caller gets a fixed answer: OK for errors, Cancel for
 * questions.
 */
#include "base/messages.h"

#include <cstdio>

namespace {

int Show(platform::MessageKind kind, const std::string& caption, const std::string& text,
         int unseenAnswer, int defaultAnswer = platform::kIdYes) {
  if (auto* service = platform::GetMessageService()) {
    // Only a question whose default answer is not Yes needs Ask; every other message goes through
    // Show.
    if (kind == platform::MessageKind::kQuestion && defaultAnswer != platform::kIdYes)
      return service->Ask(caption, text, defaultAnswer);
    return service->Show(kind, caption, text);
  }
  // Without a user interface the message still reaches someone.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return unseenAnswer;
}

}  // namespace

int ShowErrorMessage(const std::string& caption, const std::string& text) {
  return Show(platform::MessageKind::kError, caption, text, platform::kIdOk);
}

int ShowQuestionMessage(const std::string& caption, const std::string& text, int defaultAnswer) {
  return Show(platform::MessageKind::kQuestion, caption, text, platform::kIdCancel, defaultAnswer);
}
