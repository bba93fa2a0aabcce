#include "platform/filelock.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace platform {
namespace {

// The file a write of path reaches: links followed where the file is there.
std::string TargetOf(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

// Opens what the lock lies on: the file where it is there, else "<file>.lock" beside the name.
// -1 when there is nothing to lock (a folder or a device in the file's place is no file to
// write; a folder that takes no new file with the file not there).
int OpenLockTarget(const std::string& target, bool& onFile) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    onFile = true;
    if (!S_ISREG(st.st_mode)) return -1;
    return ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  onFile = false;
  return ::open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// True while what fd locks is what target leads to now: the same file, or, locked through the
// lock file, still no file.
bool StillLeadsThere(int fd, bool onFile, const std::string& target) {
  struct stat now {};
  struct stat locked {};
  const bool there = ::stat(target.c_str(), &now) == 0;
  if (!onFile) return !there;
  return there && ::fstat(fd, &locked) == 0 && now.st_dev == locked.st_dev &&
         now.st_ino == locked.st_ino;
}

enum class Wait { kHeld, kBusy, kNoLocks };

Wait TakeUntil(int fd, FileLock::Clock::time_point until) {
  // Polled rather than waited for in the system, so that the wait has its limit.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A file system without locks: nothing to hold.
    if (errno != EWOULDBLOCK && errno != EINTR) return Wait::kNoLocks;
    if (FileLock::Clock::now() >= until) return Wait::kBusy;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Wait::kHeld;
}

// The process holding the lock on fd's file, from the system's table of locks. A line reads
// "1: FLOCK  ADVISORY  WRITE 4711 fe:00:10952850 0 EOF" (device in hexadecimal, then inode);
// a waiter's line holds "->". Where the device numbers differ from the file's (a layered file
// system), the inode alone decides when one program holds it.
FileLock::Holder HolderOf(int fd) {
  FileLock::Holder holder;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return holder;
  std::ifstream table("/proc/locks");
  std::vector<int> sameInode;
  std::string line;
  while (std::getline(table, line)) {
    if (line.find("->") != std::string::npos) continue;
    std::istringstream in(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(in >> number >> kind >> mode >> access >> pid >> where) || kind != "FLOCK") continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (inode != st.st_ino || pid == ::getpid() || pid <= 0) continue;
    if (makedev(major, minor) == st.st_dev) {
      holder.pid = static_cast<int>(pid);
      break;
    }
    sameInode.push_back(static_cast<int>(pid));
  }
  if (!holder.pid && sameInode.size() == 1) holder.pid = sameInode[0];
  if (!holder.pid) return holder;
  std::ifstream comm("/proc/" + std::to_string(holder.pid) + "/comm");
  std::getline(comm, holder.program);
  return holder;
}

}  // namespace

FileLock::FileLock(const std::string& file, std::chrono::milliseconds wait)
    : FileLock(file, Clock::now() + wait) {}

FileLock::FileLock(const std::string& file, Clock::time_point until) {
  // No name is no file: its lock file would land in whatever folder the program runs in.
  if (file.empty()) return;
  for (;;) {
    const std::string target = TargetOf(file);
    bool onFile = false;
    fd_ = OpenLockTarget(target, onFile);
    if (fd_ < 0) return;
    const Wait got = TakeUntil(fd_, until);
    if (got == Wait::kHeld && StillLeadsThere(fd_, onFile, target)) {
      state_ = State::kHeld;
      return;
    }
    if (got == Wait::kBusy) holder_ = HolderOf(fd_);
    ::close(fd_);
    fd_ = -1;
    if (got == Wait::kNoLocks) return;
    // Replaced by a rename or made meanwhile: the lock of what is there now counts, as long as
    // the wait lasts.
    if (got == Wait::kBusy || Clock::now() >= until) {
      state_ = State::kBusy;
      return;
    }
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace platform
