#pragma once

// Counts how often a file is read, through the system's file events (inotify).

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace testutil {

// Counts the reads of a file (an open for reading in which bytes were read, closed again)
// through the system's file events, from its making to Reads(); a file replaced by another is
// still the one counted. An open that only looks whether the file opens reads nothing.
class ReadCounter {
 public:
  explicit ReadCounter(const std::string& path)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watch_(::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE)) {}
  ~ReadCounter() { ::close(fd_); }
  ReadCounter(const ReadCounter&) = delete;
  ReadCounter& operator=(const ReadCounter&) = delete;

  bool Watching() const { return watch_ >= 0; }
  int Reads() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_ACCESS) accessed_ = true;
        if (event->mask & IN_CLOSE_NOWRITE) reads_ += std::exchange(accessed_, false);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return reads_;
  }

 private:
  int fd_;
  int watch_;
  int reads_ = 0;
  bool accessed_ = false;
};

}  // namespace testutil
