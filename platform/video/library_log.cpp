#include "platform/video/library_log.h"

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <unordered_set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace platform {

namespace {

// The listeners, by the mark they put in their contexts; messages come from every thread.
std::mutex& ListenersMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_set<const void*>& Listeners() {
  static std::unordered_set<const void*> listeners;
  return listeners;
}

// An error, or a picture concealed: the error resilience tells of what it patched at the level
// of information only, and of a patch whose damage raised no error of its own (a bit flipped into
// another valid code) nowhere else.
bool Damage(int level, const char* format) {
  return level <= AV_LOG_ERROR ||
         (level <= AV_LOG_INFO && format && std::strncmp(format, "concealing ", 11) == 0);
}

}  // namespace

void LogErrors::Listen(void* from, int level, const char* format, va_list arguments) {
  // Only decoder and parser contexts carry a listener's mark.
  if (Damage(level, format) && from && *static_cast<const AVClass* const*>(from) &&
      *static_cast<const AVClass* const*>(from) == avcodec_get_class()) {
    auto* listener = static_cast<LogErrors*>(static_cast<AVCodecContext*>(from)->opaque);
    std::lock_guard<std::mutex> lock(ListenersMutex());
    if (listener && Listeners().count(listener)) {
      listener->seen_ = true;
      return;
    }
  }
  av_log_default_callback(from, level, format, arguments);
}

LogErrors::LogErrors(AVCodecContext& context) {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(Listen); });
  std::lock_guard<std::mutex> lock(ListenersMutex());
  Listeners().insert(this);
  context.opaque = this;
}

void LogErrors::Follow(AVCodecContext& context) { context.opaque = this; }

LogErrors::~LogErrors() {
  std::lock_guard<std::mutex> lock(ListenersMutex());
  Listeners().erase(this);
}

}  // namespace platform
