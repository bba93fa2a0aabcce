#include "platform/filelock.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace platform {
namespace {

// The file a write of path reaches: links followed where the file is there.
std::string TargetOf(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

int OpenLockFile(const std::string& target) {
  struct stat st {};
  // A folder or a device in the file's place is no file to write: nothing is made beside it.
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return -1;
  const std::string lock = target + ".lock";
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  // A folder the user may not write, or a read-only file system: the file itself carries it.
  return ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

FileLock::FileLock(const std::string& file, std::chrono::milliseconds wait) {
  fd_ = OpenLockFile(TargetOf(file));
  if (fd_ < 0) return;
  const auto until = std::chrono::steady_clock::now() + wait;
  // Polled rather than waited for in the system, so that the wait has its limit.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      ::close(fd_);  // a file system without locks: nothing to hold
      fd_ = -1;
      return;
    }
    if (std::chrono::steady_clock::now() >= until) {
      state_ = State::kBusy;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  state_ = State::kHeld;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace platform
