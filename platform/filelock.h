#pragma once

// An advisory lock that every writer of a shared file (the settings, the colour map) holds across
// its read and its replace, so that two running programs keep each other's changes: the later
// save reads what the earlier one wrote.

#include <chrono>
#include <string>

namespace platform {

class FileLock {
 public:
  enum class State {
    kHeld,
    kBusy,         // another program held it for the whole wait
    kUnavailable,  // nothing to lock: the folder takes no lock file and the file is not there
  };

  // Takes the lock of file, waiting at most wait for another holder to let go. The lock lies on
  // "<file>.lock" beside the file the path leads to (the file itself is replaced by a rename, so
  // a lock on it would not reach the next reader); in a folder that takes no new file, on the
  // file itself, which is then written in place.
  explicit FileLock(const std::string& file,
                    std::chrono::milliseconds wait = std::chrono::seconds(1));
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  // kHeld or kUnavailable: the write may go on (without a lock file the write fails with its
  // own cause, or writes in place into the locked file).
  bool MayWrite() const { return state_ != State::kBusy; }

 private:
  int fd_ = -1;
  State state_ = State::kUnavailable;
};

}  // namespace platform
