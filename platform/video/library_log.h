#pragma once

// Errors the decoder library logs for one decoder or parser context, and the pictures its error
// resilience conceals. Some of what the library
// finds it tells only in its log: a header its parser cannot read, and, on frame threads, damage
// that the decoder met in a picture it has already handed out unmarked (the picture's damage flags
// are set on the decoding thread after the picture went out). A listener marks its context (its
// `opaque`, which the library copies into the contexts of its threads) and learns whether an
// error was logged for it.
//
// The program's own log level stays: every message no listener takes is handled as before.

#include <atomic>
#include <cstdarg>

struct AVCodecContext;

namespace platform {

class LogErrors {
 public:
  // Listens to the errors logged for `context` and the copies the library's threads make of it,
  // from now on: its `opaque` becomes the listener's (set before the first packet is sent).
  explicit LogErrors(AVCodecContext& context);
  ~LogErrors();
  LogErrors(const LogErrors&) = delete;
  LogErrors& operator=(const LogErrors&) = delete;

  // Listens to `context` as well (a decoder opened in place of the first).
  void Follow(AVCodecContext& context);
  // Whether an error or a concealed picture was logged since the last call.
  bool Take() { return seen_.exchange(false); }

 private:
  static void Listen(void* from, int level, const char* format, va_list arguments);

  std::atomic<bool> seen_{false};
};

}  // namespace platform
