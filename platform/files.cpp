#include "platform/files.h"

#include "platform/strings.h"
#include "platform/textcodec.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>

namespace platform {
namespace {

// Set by tests to make the writer's next step of a kind fail with an error number.
int g_faults[4] = {0, 0, 0, 0};

// Set by tests to make every step of a kind fail (a full disk), until set to 0.
int g_everyFault[4] = {0, 0, 0, 0};

// 0, or the error number a test set for this step (once, or every time).
int Fault(writer_faults::Step step) {
  const int every = g_everyFault[static_cast<int>(step)];
  return every != 0 ? every : std::exchange(g_faults[static_cast<int>(step)], 0);
}

// Set by tests to stop the program at a point of a write in place, as a crash would.
writer_faults::PointReached g_pointReached = nullptr;

void Reached(writer_faults::Point point) {
  if (g_pointReached) g_pointReached(point);
}

// The message id of the cause a failed write names, from the system's error number; 0 where the
// system's own text says it best.
int CauseId(int error) {
  switch (error) {
    case EISDIR:
      return files_ids::kNotPlainFile;
    case EACCES:
    case EPERM:
      return files_ids::kNoPermission;
    case EROFS:
      return files_ids::kReadOnlyFileSystem;
    case ENOSPC:
      return files_ids::kNoSpace;
    case EDQUOT:
      return files_ids::kQuotaExceeded;
    case ENAMETOOLONG:
      return files_ids::kNameTooLong;
    case ENOENT:
    case ENOTDIR:
      return files_ids::kNoFolder;
    case ELOOP:
      return files_ids::kTooManyLinks;
    default:
      return 0;
  }
}

std::string CauseText(int error) {
  const int id = CauseId(error);
  return id != 0 ? std::string(LoadString(id)) : std::strerror(error);
}

// Why a write failed: the system's error number, and where that alone would mislead, the
// message id of the cause to name instead (a cause text with %s takes the system's text).
struct Failure {
  Failure() = default;
  explicit Failure(int systemError, int cause = 0) : error(systemError), causeId(cause) {}

  int error = 0;
  int causeId = 0;
  bool notPutBack = false;  // the old content could not be put back
  std::string kept;         // where it is then

  explicit operator bool() const { return error != 0 || causeId != 0; }
};

std::string MessageOf(const std::string& file, const Failure& failure) {
  std::string why = CauseText(failure.error);
  if (failure.causeId != 0) why = FormatString(failure.causeId, why);
  if (failure.notPutBack) return FormatString(files_ids::kNotPutBack, file, why, failure.kept);
  return FormatString(files_ids::kCannotWrite, file, why);
}

bool Fail(std::string* error, const std::string& file, const Failure& failure) {
  if (error) *error = MessageOf(file, failure);
  return false;
}

// The folder and the name of path within it.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

// path as messages name it: its folder as the system finds it (links and ".." resolved), so the
// user sees where the file really is; path itself when the folder cannot be resolved.
std::string RealFolderPath(const std::string& path) {
  const auto [folder, name] = SplitPath(path);
  char real[PATH_MAX];
  if (::realpath(folder.c_str(), real) == nullptr) return path;
  const std::string base(real);
  return base == "/" ? "/" + name : base + "/" + name;
}

// A link in a sticky folder every user may write is followed only when it belongs to the user
// or to the folder's owner: anyone else could have planted it to point a save at a file of
// theirs choosing. The kernel's own guard (fs.protected_symlinks) has the same rule for every
// link on a path, but it may be off, and a save follows links itself, so it applies the rule
// itself.
bool MayFollow(const std::string& folderPath, const struct stat& link) {
  struct stat folder {};
  if (::stat(folderPath.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The names of a path, in order; "." and empty names dropped.
std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at && path.compare(at, slash - at, ".") != 0)
      names.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return names;
}

// The file a path leads to, every link on it followed as the system follows it (the folders on
// the way as well as the last name; ".." after a link is the parent of where the link leads),
// so that a save replaces the linked file rather than the link. The result holds no link; its
// last name may be a file not made yet. Every link is judged by MayFollow.
// An empty Failure, or the one that stops the walk (ELOOP for a loop; a link that may not be
// followed, named in *refused; a missing folder).
Failure FollowLinks(const std::string& path, std::string& target, std::string* refused) {
  constexpr int kMaxLinks = 40;  // the kernel's own limit on the links of a path
  if (path.empty()) return Failure{ENOENT};
  std::string resolved;
  if (path.front() != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return Failure{errno};
    resolved = cwd;
  }
  std::vector<std::string> ahead = NamesOf(path);
  std::reverse(ahead.begin(), ahead.end());  // the next name at the back
  const bool endsAsFolder = path.back() == '/';
  int links = 0;
  while (!ahead.empty()) {
    const std::string name = std::move(ahead.back());
    ahead.pop_back();
    if (name == "..") {
      const std::size_t slash = resolved.rfind('/');
      resolved.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    const std::string here = resolved + "/" + name;
    struct stat st {};
    if (::lstat(here.c_str(), &st) != 0) {
      // Only the last name may be a file not made yet.
      if (errno == ENOENT && ahead.empty() && !endsAsFolder) {
        resolved = here;
        break;
      }
      return Failure{errno};
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!ahead.empty() && !S_ISDIR(st.st_mode)) return Failure{ENOTDIR};
      resolved = here;
      continue;
    }
    if (++links > kMaxLinks) return Failure{ELOOP};
    if (!MayFollow(resolved.empty() ? "/" : resolved, st)) {
      if (refused) *refused = here;
      return Failure{0, files_ids::kLinkOfAnotherUser};
    }
    std::string next(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(here.c_str(), next.data(), next.size());
    if (n < 0) return Failure{errno};
    if (n == 0 || static_cast<std::size_t>(n) >= next.size()) return Failure{ENAMETOOLONG};
    next.resize(static_cast<std::size_t>(n));
    if (next.front() == '/') resolved.clear();
    std::vector<std::string> names = NamesOf(next);
    ahead.insert(ahead.end(), names.rbegin(), names.rend());
  }
  target = resolved.empty() ? "/" : resolved;
  if (endsAsFolder) target += "/";
  return {};
}

bool ProtectedByMode(const std::string& file, const struct stat& st) {
  if ((st.st_mode & S_IWUSR) == 0) return true;
  // A read-only file system is not the file's protection: the write names that cause.
  return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && errno != EROFS;
}

// Creates a new file beside the target under a short name of its own, so that the name stays
// within the system's limit whatever the target's length; dot-first, so file choosers hide it
// while it exists. The descriptor, or -1 with errno.
int CreateTemporary(int folder, unsigned mode, std::string& name) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> digit(0, sizeof kDigits - 2);
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = ".zorvat-";
    for (int i = 0; i < 10; ++i) name += kDigits[digit(random)];
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The names of a file's extended attributes (access lists among them); false with errno.
bool AttributeNames(const std::string& path, int fd, std::vector<std::string>& names) {
  std::vector<char> list;
  for (;;) {
    const ssize_t size =
        fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
    if (size < 0 && errno == ENOTSUP) {  // a file system without attributes: the file has none
      names.clear();
      return true;
    }
    if (size < 0) return false;
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                : ::llistxattr(path.c_str(), list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return false;  // grew meanwhile: ask again
  }
  names.clear();
  for (std::size_t at = 0; at < list.size(); at += names.back().size() + 1)
    names.emplace_back(list.data() + at);
  return true;
}

// The value of an attribute; false with errno.
bool AttributeValue(const std::string& path, int fd, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = fd >= 0 ? ::fgetxattr(fd, name.c_str(), nullptr, 0)
                                 : ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = fd >= 0
                            ? ::fgetxattr(fd, name.c_str(), value.data(), value.size())
                            : ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Gives the new file exactly the extended attributes of the old one: its access list and the
// user's attributes, and none that the folder's defaults gave it. 0, or the error number.
int KeepAttributes(const std::string& oldPath, int fd) {
  std::vector<std::string> oldNames, newNames;
  if (!AttributeNames(oldPath, -1, oldNames) || !AttributeNames(oldPath, fd, newNames))
    return errno;
  for (const std::string& name : newNames)
    if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end() &&
        ::fremovexattr(fd, name.c_str()) != 0)
      return errno;
  for (const std::string& name : oldNames) {
    std::string value, now;
    if (!AttributeValue(oldPath, -1, name, value)) return errno;
    if (AttributeValue(oldPath, fd, name, now) && now == value) continue;
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
  }
  return 0;
}

int ChangeMode(int fd, mode_t mode) {
  if (const int fault = Fault(writer_faults::Step::kModeChange)) {
    errno = fault;
    return -1;
  }
  return ::fchmod(fd, mode);
}

// The outcome of giving the new file what the old one had: done, refused by the system (the
// file is then written in place, where it keeps all of it), or failed.
enum class Kept { kAll, kNotHere, kFailed };

// Gives the new file the owner, group, permission bits, access list and attributes of the one it
// replaces, so that a save changes nobody's access. The bits come after the owner, as a change
// of owner clears the set-id bits, and the access list last, as its mask is the group bits.
Kept KeepWhoMayUse(int fd, const std::string& oldPath, const struct stat& old, int& error) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return error = errno, Kept::kFailed;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return error = errno, errno == EPERM ? Kept::kNotHere : Kept::kFailed;
  if (ChangeMode(fd, old.st_mode & 07777) != 0) return error = errno, Kept::kFailed;
  if ((error = KeepAttributes(oldPath, fd)) != 0)
    return error == EPERM || error == ENOTSUP || error == EACCES ? Kept::kNotHere : Kept::kFailed;
  // What the system made of it all must be what the old file had.
  if (::fstat(fd, &now) != 0) return error = errno, Kept::kFailed;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
      (now.st_mode & 07777) != (old.st_mode & 07777))
    return error = EPERM, Kept::kFailed;
  return Kept::kAll;
}

// Writes bytes as the whole content of an open file, durably. 0, or the error number.
int ReplaceContent(int fd, std::string_view bytes) {
  if (const int fault = Fault(writer_faults::Step::kContent)) return fault;
  if (const int failure = WriteAllAt(fd, bytes, 0)) return failure;
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
  return ::fsync(fd) != 0 ? errno : 0;
}

// Removes the name in folder only while it names the file own describes: a failed write takes
// away what it made, never a file another program put there meanwhile.
bool RemoveIfSame(int folder, const std::string& name, const struct stat& own) {
  struct stat now {};
  if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (now.st_dev != own.st_dev || now.st_ino != own.st_ino) return false;
  return ::unlinkat(folder, name.c_str(), 0) == 0;
}

// The old file must go where the write does not reach. An empty Failure, or the one that stops
// the save before anything was written; `replaceInPlace` when the new file could not be given
// what the old one had.
Failure WriteAndRename(int folder, const std::string& name, std::string_view bytes,
                       const std::string& oldPath, const struct stat* old, unsigned mode,
                       bool& replaceInPlace) {
  std::string temp;
  // The copy of an existing file is readable by none but its maker until it has the old bits.
  const int fd = CreateTemporary(folder, old ? 0600 : mode, temp);
  if (fd < 0)
    return Failure{errno, errno == EACCES || errno == EPERM ? files_ids::kNoFolderPermission : 0};
  Failure failure;
  struct stat made {};
  if (::fstat(fd, &made) != 0) failure.error = errno;
  if (old && !failure) {
    int error = 0;
    const Kept kept = KeepWhoMayUse(fd, oldPath, *old, error);
    if (kept == Kept::kNotHere) replaceInPlace = true;
    if (kept == Kept::kFailed) failure = Failure{error, files_ids::kAccessNotKept};
  }
  if (!failure && !replaceInPlace) failure.error = ReplaceContent(fd, bytes);
  if (::close(fd) != 0 && !failure) failure.error = errno;
  if (!failure && !replaceInPlace && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0)
    failure.error = errno;
  if (failure || replaceInPlace) {
    RemoveIfSame(folder, temp, made);
    return failure;
  }
  // The new name survives a crash once the folder is on disk; the file is in place either way.
  (void)::fsync(folder);
  return {};
}

// The user's cache folder for the old content of a file while it is written in place.
std::string CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base;
  if (cache && cache[0] == '/') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return std::string();
  }
  ::mkdir(base.c_str(), 0700);
  const std::string folder = base + "/zorvatrack";
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

// Flushes a folder, so that the names made in it survive a crash. 0 or the error number.
int FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int failure = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  return failure;
}

// Copies count bytes from one open file to another from their starts; 0 or the error number.
int CopyContent(int from, int to, off_t count) {
  std::string buffer(std::size_t{1} << 20, '\0');
  for (off_t at = 0; at < count;) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;  // shorter than it was: changed meanwhile
    if (const int failure = WriteAllAt(to, std::string_view(buffer.data(), n), at)) return failure;
    at += n;
  }
  return ::ftruncate(to, count) != 0 ? errno : 0;
}

// The old content of a file written in place, on disk in the user's cache folder before the
// first byte of the new one is written, under a name that carries the file's name: whatever
// stops the write, a crash too, the old content is whole in the file or in the copy. A write
// that ends (well, or failed with the old content put back) removes the copy.
class KeptContent {
 public:
  KeptContent() = default;
  KeptContent(const KeptContent&) = delete;
  KeptContent& operator=(const KeptContent&) = delete;
  ~KeptContent() {
    if (copy_ >= 0) ::close(copy_);
    if (!copyPath_.empty() && !keepCopy_) ::unlink(copyPath_.c_str());
  }

  // Copies the content of fd (size bytes) of the file called name, durably; 0 or the error
  // number.
  int Keep(int fd, off_t size, const std::string& name) {
    size_ = size;
    const std::string folder = CacheFolder();
    if (folder.empty()) return ENOENT;
    // The file's name, shortened to leave the system's limit room for the rest.
    std::string path = folder + "/kept-" + name.substr(0, 200) + "-XXXXXX";
    copy_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (copy_ < 0) return errno;
    copyPath_ = path;
    if (const int failure = CopyContent(fd, copy_, size)) return failure;
    if (::fsync(copy_) != 0) return errno;
    return FlushFolder(folder);
  }

  // Puts the old content back into fd; true when it is there again (and then on disk).
  bool PutBack(int fd) {
    if (Fault(writer_faults::Step::kPutBack) != 0) return false;
    return CopyContent(copy_, fd, size_) == 0 && ::fsync(fd) == 0;
  }

  // Where the old content stays for the user when it could not be put back.
  const std::string& Leave() {
    keepCopy_ = true;
    return copyPath_;
  }

 private:
  off_t size_ = 0;
  int copy_ = -1;
  std::string copyPath_;
  bool keepCopy_ = false;
};

// Writes bytes as the whole content of a file written in place, a piece at a time, then cuts it
// to their length and flushes it; 0 or the error number. touched: the file no longer holds its
// old content whole.
int OverwriteContent(int fd, std::string_view bytes, bool& touched) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    Reached(writer_faults::Point::kWrite);
    touched = true;
    const std::string_view piece = bytes.substr(at, kPiece);
    if (const int failure = WriteAllAt(fd, piece, static_cast<off_t>(at))) return failure;
  }
  Reached(writer_faults::Point::kTruncate);
  touched = true;
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
  Reached(writer_faults::Point::kFlush);
  return ::fsync(fd) != 0 ? errno : 0;
}

// Writes the new content into the file itself, which keeps its other names, its owner and all
// it had, in a folder the user may not write too. The old content is kept first and put back
// when the write fails.
Failure WriteInPlace(int folder, const std::string& name, const struct stat& old,
                     std::string_view bytes) {
  const int fd = ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure{errno};
  struct stat now {};
  Failure failure;
  KeptContent kept;
  bool touched = false;
  if (::fstat(fd, &now) != 0) {
    failure.error = errno;
  } else if (now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
    failure.causeId = files_ids::kReplacedMeanwhile;  // another program's file now: not ours
  } else if (const int keeping = kept.Keep(fd, now.st_size, name)) {
    failure = Failure{keeping, files_ids::kOldContentNotKept};
  } else if (const int writing = OverwriteContent(fd, bytes, touched)) {
    failure.error = writing;
    // Nothing written yet: the file holds its old content and needs nothing put back.
    if (touched && !kept.PutBack(fd)) {
      failure.notPutBack = true;
      failure.kept = kept.Leave();
    }
  }
  ::close(fd);
  return failure;
}

}  // namespace

namespace writer_faults {
void FailNext(Step step, int error) { g_faults[static_cast<int>(step)] = error; }
void FailEvery(Step step, int error) { g_everyFault[static_cast<int>(step)] = error; }
void OnPoint(PointReached reached) { g_pointReached = reached; }
}  // namespace writer_faults

int WriteAllAt(int fd, std::string_view bytes, off_t at) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::pwrite(fd, data, left, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  if (!FileExists(path)) return false;  // a folder opens as a stream but cannot be read
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return false;
  }
  return !in.bad();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, WriteFailure& why,
                         unsigned mode) {
  auto fail = [&why](const std::string& file, const Failure& failure) {
    why.message = MessageOf(file, failure);
    why.noPermission = failure.error == EACCES || failure.error == EPERM;
    return false;
  };
  std::string file, refused;
  if (const Failure failure = FollowLinks(path, file, &refused))
    return fail(refused.empty() ? path : RealFolderPath(refused), failure);
  const std::string shown = RealFolderPath(file);
  const auto [folderPath, name] = SplitPath(file);
  if (name.empty()) return fail(shown, Failure{EISDIR});
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return fail(shown, Failure{errno});
  struct stat old {};
  const bool exists = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  Failure failure;
  if (!exists && errno != ENOENT) {
    failure.error = errno;
  } else if (exists && !S_ISREG(old.st_mode)) {
    failure.error = EISDIR;  // a link here now was put there after it was followed
  } else if (exists && ProtectedByMode(shown, old)) {
    ::close(folder);
    why.message = FormatString(files_ids::kWriteProtected, shown);
    why.noPermission = true;
    return false;
  } else {
    // A file of several names is one file: each name must show the new content. A folder the
    // user may not write takes no new file, though the file itself may be writable.
    bool inPlace =
        exists && (old.st_nlink > 1 || (::faccessat(folder, ".", W_OK, AT_EACCESS) != 0 &&
                                        (errno == EACCES || errno == EPERM)));
    if (!inPlace)
      failure = WriteAndRename(folder, name, bytes, shown, exists ? &old : nullptr, mode, inPlace);
    if (!failure && inPlace) failure = WriteInPlace(folder, name, old, bytes);
  }
  ::close(folder);
  return !failure || fail(shown, failure);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         unsigned mode) {
  WriteFailure why;
  if (WriteFileAtomically(path, bytes, why, mode)) return true;
  if (error) *error = std::move(why.message);
  return false;
}

bool MakeFolderOf(const std::string& file, std::string* error) {
  const std::string folder = SplitPath(file).first;
  if (DirectoryExists(folder)) return true;
  // The missing folders from the top down; the first that cannot be made names the cause.
  std::vector<std::string> missing;
  for (std::string f = folder; !f.empty() && f != "/" && !DirectoryExists(f);
       f = SplitPath(f).first) {
    missing.push_back(f);
    if (f.find('/') == std::string::npos) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    int failure = Fault(writer_faults::Step::kMakeFolder);
    if (failure == 0 && ::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) failure = errno;
    if (failure != 0) {
      if (error)
        *error = FormatString(
            files_ids::kCannotWrite, file,
            FormatString(files_ids::kFolderNotMade, *it,
                         // "its folder does not exist" would say it of the folder itself
                         failure == ENOENT || failure == ENOTDIR ? std::strerror(failure)
                                                                 : CauseText(failure)));
      return false;
    }
  }
  return true;
}

std::string WriteFailureMessage(const std::string& file, int error) {
  return MessageOf(file, Failure{error});
}

bool IsWriteProtected(const std::string& path) {
  std::string file;
  if (FollowLinks(path, file, nullptr)) return false;
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ProtectedByMode(file, st);
}

int OpenForAppend(const std::string& path, std::string& made, std::string* error, unsigned mode) {
  made.clear();
  auto refuse = [error](const std::string& file, const Failure& failure) {
    Fail(error, file, failure);
    return -1;
  };
  std::string file, refused;
  if (const Failure failure = FollowLinks(path, file, &refused))
    return refuse(refused.empty() ? path : refused, failure);
  if (SplitPath(file).second.empty()) return refuse(file, Failure{EISDIR});
  // A file that appears between the check and the open (another program's, or a link planted
  // there) is no file of this call's making: it is checked and opened as an existing one. One
  // that goes away again is made. Each turn needs another program to make or remove the file.
  constexpr int kTurns = 8;
  for (int turn = 0; turn < kTurns; ++turn) {
    struct stat old {};
    const bool exists = ::lstat(file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return refuse(file, Failure{errno});
    // A pipe would block the open or the write; a device or a socket is no file of the user's.
    if (exists && !S_ISREG(old.st_mode)) return refuse(file, Failure{EISDIR});
    if (exists && ProtectedByMode(file, old)) {
      if (error) *error = FormatString(files_ids::kWriteProtected, file);
      return -1;
    }
    if (!exists) Reached(writer_faults::Point::kAppendOpen);
    // No link followed and no wait: what opens is the file just checked, or one made here.
    const int create = exists ? 0 : O_CREAT | O_EXCL;
    const int fd = ::open(file.c_str(), O_WRONLY | create | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0 && errno == (exists ? ENOENT : EEXIST)) continue;
    // A link or a pipe put there since it was checked.
    if (fd < 0) return refuse(file, Failure{errno == ELOOP || errno == ENXIO ? EISDIR : errno});
    struct stat now {};
    const bool same = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) &&
                      (!exists || (now.st_dev == old.st_dev && now.st_ino == old.st_ino));
    if (!same) {
      ::close(fd);
      return refuse(file, Failure{0, files_ids::kReplacedMeanwhile});
    }
    if (!exists) made = file;
    return fd;
  }
  return refuse(file, Failure{0, files_ids::kReplacedMeanwhile});
}

bool RemoveOwnFile(const std::string& path, int fd) {
  struct stat own {};
  return ::fstat(fd, &own) == 0 && RemoveIfSame(AT_FDCWD, path, own);
}

namespace {

std::string g_caseBlindFolder;  // set by tests

// A name as names compare without regard to case: read as text (a name in the Windows code page
// as the same name in UTF-8) with every letter's case folded.
std::string FoldedName(std::string_view name) { return FoldCase(DecodeText(name)); }

// True when the file system of the folder does not tell the case of names apart.
bool IgnoresCase(const std::string& folder) {
  if (!g_caseBlindFolder.empty() && folder == g_caseBlindFolder) return true;
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  constexpr long kFat = 0x4d44, kExFat = 0x2011BAB0, kNtfs = 0x5346544e, kSmb = 0xFE534D42,
                 kCifs = 0xFF534D42;
  switch (static_cast<long>(fs.f_type)) {
    case kFat:
    case kExFat:
    case kNtfs:
    case kSmb:
    case kCifs:
      return true;
    default:
      break;
  }
  // A folder made case-blind on its own (ext4, tmpfs).
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool casefold = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
  ::close(fd);
  return casefold;
}

}  // namespace

std::string WriteTargetKey(const std::string& path) {
  std::string file;
  if (FollowLinks(path, file, nullptr)) return "path:" + path;  // the write itself will fail
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0)
    return "file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  auto [folderPath, name] = SplitPath(file);
  if (::stat(folderPath.c_str(), &st) != 0) return "path:" + file;
  if (IgnoresCase(folderPath)) name = FoldedName(name);
  return "new:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + name;
}

namespace writer_faults {
void TreatAsCaseBlind(const std::string& folder) { g_caseBlindFolder = folder; }
}  // namespace writer_faults
namespace {

// The identity of the file fd has open, reached through path.
std::optional<FileIdentity> IdentityThrough(const std::string& path, int fd) {
  struct stat link {
  }, file{};
  if (::lstat(path.c_str(), &link) != 0 ||
      (fd >= 0 ? ::fstat(fd, &file) : ::stat(path.c_str(), &file)) != 0)
    return std::nullopt;
  FileIdentity id;
  id.device = file.st_dev;
  id.inode = file.st_ino;
  id.isLink = S_ISLNK(link.st_mode);
  if (id.isLink) {
    std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    id.linkTarget = std::move(target);
  }
  return id;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  return IdentityThrough(path, -1);
}

namespace {

// The facts of the file at path from one read of it; its bytes kept in *bytes when given.
std::optional<FileFacts> ReadFacts(const std::string& path, std::string* bytes) {
  // Not blocking: a pipe of that name is no file to read and must not hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<FileFacts> facts;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (std::optional<FileIdentity> id = IdentityThrough(path, fd)) {
      facts.emplace();
      facts->identity = std::move(*id);
    }
  }
  if (bytes) bytes->clear();
  Sha256 digest;
  std::string buffer(std::size_t{1} << 16, '\0');
  try {
    if (bytes && facts) bytes->reserve(static_cast<std::size_t>(st.st_size));
    for (ssize_t n = 0; facts;) {
      n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) facts.reset();
      if (n <= 0) break;
      const std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
      digest.Add(piece);
      if (bytes) bytes->append(piece);
      facts->size += static_cast<std::uint64_t>(n);
    }
  } catch (const std::bad_alloc&) {
    facts.reset();
  }
  ::close(fd);
  if (facts) facts->digest = digest.Finish();
  return facts;
}

}  // namespace

std::optional<FileFacts> ReadFileFacts(const std::string& path) { return ReadFacts(path, nullptr); }

std::optional<FileFacts> ReadWholeFileAndFacts(const std::string& path, std::string& out) {
  return ReadFacts(path, &out);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::size_t len = stop - start;
    if (len > 0 && text[start + len - 1] == '\r') --len;
    lines.emplace_back(text.substr(start, len));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string_view WithoutTrailingBlanksAndDots(std::string_view name) {
  const std::size_t end = name.find_last_not_of(" \t.");
  return name.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

FileLookup FindFileIgnoringCase(const std::string& path) {
  FileLookup lookup;
  if (FileExists(path)) {
    lookup.path = path;
    return lookup;
  }
  const std::size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string folder =
      slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = path.substr(prefix.size());
  const std::string trimmed(WithoutTrailingBlanksAndDots(name));
  if (!trimmed.empty() && trimmed != name && FileExists(prefix + trimmed)) {
    lookup.path = prefix + trimmed;
    return lookup;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return lookup;
  const std::string wanted = FoldedName(name);
  const std::string wantedTrimmed = trimmed.empty() ? wanted : FoldedName(trimmed);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string onDisk = FoldedName(entry->d_name);
    if ((onDisk == wanted || onDisk == wantedTrimmed) && FileExists(prefix + entry->d_name))
      lookup.matches.push_back(prefix + entry->d_name);
  }
  ::closedir(dir);
  // The folder's own order says nothing of which file was meant: one match is taken, several
  // are listed for the user, in a fixed order.
  std::sort(lookup.matches.begin(), lookup.matches.end());
  if (lookup.matches.size() == 1) lookup.path = std::move(lookup.matches.front());
  if (!lookup.Ambiguous()) lookup.matches.clear();
  return lookup;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  return DirectoryExists(path);
}

}  // namespace platform
