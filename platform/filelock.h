#pragma once

// An advisory lock that every writer of a shared file (the settings, the colour map) holds across
// its read and its replace, so that two running programs keep each other's changes: the later
// save reads what the earlier one wrote.

#include <chrono>
#include <string>

namespace platform {

class FileLock {
 public:
  using Clock = std::chrono::steady_clock;

  enum class State {
    kHeld,
    kBusy,         // another program held it for the whole wait
    kUnavailable,  // nothing to lock: the folder takes no lock file and the file is not there
  };

  // The program that held a busy lock, as the system tells it; pid 0 when it does not.
  struct Holder {
    int pid = 0;
    std::string program;
  };

  // Takes the lock of file, waiting at most wait (or until the given time) for another holder to
  // let go. The lock lies on the file itself, so that every name of it (a symbolic or a hard
  // link) takes the same lock; a file replaced by a rename while the lock was taken is locked
  // again as the new file. A file not there yet is locked through "<file>.lock" beside the name
  // the path leads to, until it is made.
  explicit FileLock(const std::string& file,
                    std::chrono::milliseconds wait = std::chrono::seconds(1));
  FileLock(const std::string& file, Clock::time_point until);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  // kHeld or kUnavailable: the write may go on (without a lock the write fails with its own
  // cause).
  bool MayWrite() const { return state_ != State::kBusy; }
  // Of a busy lock.
  const Holder& holder() const { return holder_; }

 private:
  int fd_ = -1;
  State state_ = State::kUnavailable;
  Holder holder_;
};

}  // namespace platform
