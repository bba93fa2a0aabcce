#pragma once

// File access shared by every reader and writer: whole-file reads, atomic replacement, line
// splitting that accepts CR LF, and finding companion files whatever the case of their names.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sha256.h"

namespace platform {

// Reads the whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Opens the file at path for appending, under the writer's rules: links are followed as
// WriteFileAtomically follows them, a write-protected file is refused, and only a plain file
// is opened (a pipe, a device, a socket or a folder of that name is refused at once, without
// waiting for a reader). A missing file is made with mode less the umask, only as a new file:
// one that appears there between the check and the open is checked and opened as an existing
// file. made names the file this call made (where it is, links followed; empty when it opened
// one that was there). The descriptor of the file that was checked, or -1 with *error (when
// given) naming the file and the cause.
int OpenForAppend(const std::string& path, std::string& made, std::string* error = nullptr,
                  unsigned mode = 0666);

// Removes the file at path only while it is still the file fd has open (a file this program
// made): a file another program put under that name meanwhile stays. True when it was removed.
bool RemoveOwnFile(const std::string& path, int fd);

// A key of the file a write to path reaches: equal for two paths exactly when writing one would
// write the other. It follows links as the writer does, and compares names of files not made
// yet in their real folder, without regard to case where that folder's file system does not
// tell case apart: every letter's case is folded (Unicode case folding), and a name in the
// Windows code page is taken as the same name in UTF-8, as FindFileIgnoringCase compares them.
std::string WriteTargetKey(const std::string& path);

// Replaces the file by bytes through a temporary file in the same folder and a rename, so a
// failure at any step leaves the old file as it was and no temporary file behind.
// - A symbolic link (or a chain of them, relative targets resolved from each link's folder) is
//   followed: the file it leads to is replaced and the link stays a link. A link to a file not
//   made yet makes that file. A link anywhere on the path (a folder on the way too) in a sticky
//   folder every user may write is followed only when it belongs to the process's user or to
//   the folder's owner; any other is refused.
// - A write-protected file (see IsWriteProtected) is not replaced.
// - An existing file keeps its owner, group, permission bits, access list and extended
//   attributes; a new file gets `mode` less the umask.
// - The new content goes into the file itself where a rename would change what the file is: a
//   file of several names, a file in a folder the user may not write, a file whose owner or
//   attributes the process may not give a new file. Before its first byte is written the old
//   content is on disk in a copy in the user's cache folder ($XDG_CACHE_HOME/zorvatrack, named
//   "kept-<file name>-XXXXXX"); it is put back on failure, and the copy is removed once the
//   write ends with the file whole. Stopped at any point (a crash), the old content is whole in
//   the file or in the copy.
// False on failure, with *error (when given) naming the file (in its real folder) and the cause:
// message files_ids::kWriteProtected, files_ids::kCannotWrite with one of the causes below, or
// files_ids::kNotPutBack.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr, unsigned mode = 0666);

// Why a write failed: the message (as above), and whether the system refused it for want of
// permission (a write-protected file, a folder or file the user may not write).
struct WriteFailure {
  std::string message;
  bool noPermission = false;
};
bool WriteFileAtomically(const std::string& path, std::string_view bytes, WriteFailure& why,
                         unsigned mode = 0666);

// Makes the folder of file and the folders missing above it. False when one could not be made,
// with *error (when given) naming the file, the folder and the system's cause
// (files_ids::kCannotWrite with files_ids::kFolderNotMade).
bool MakeFolderOf(const std::string& file, std::string* error = nullptr);

// Writes all of bytes into the open file fd from offset at, going on after partial writes and
// interruptions. 0, or the system's error number (a write that takes no bytes is a full disk).
int WriteAllAt(int fd, std::string_view bytes, off_t at);

// The message of a failed write of file for the system's error number (files_ids::kCannotWrite
// with its cause), for writers that cannot go through WriteFileAtomically (appending).
std::string WriteFailureMessage(const std::string& file, int error);

// True when path leads (through its links) to an existing file its owner may not write (mode
// 444, say) or the process may not write. The owner's bit counts for the superuser too, who could
// write it anyway: taking the write bit away is the user's way of keeping a file as it is.
bool IsWriteProtected(const std::string& path);

// What a file is: the file (device and inode) a path leads to, whether the path is a symbolic
// link and the text of that link. A file replaced by another, or by a link, is another file
// whatever it holds.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool isLink = false;
  std::string linkTarget;

  bool operator==(const FileIdentity&) const = default;
};

// What a file is and holds: its identity, size and a SHA-256 digest of its bytes.
struct FileFacts {
  FileIdentity identity;
  std::uint64_t size = 0;
  Sha256::Digest digest{};

  bool operator==(const FileFacts&) const = default;
};

// The identity of the file at path; nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The facts of the file at path, its bytes digested as they are read (the memory it takes does
// not grow with the file); nothing when it cannot be read.
std::optional<FileFacts> ReadFileFacts(const std::string& path);

// Reads the whole file as bytes and takes its facts from the same read (the file is read once);
// nothing when it is no plain file or cannot be read.
std::optional<FileFacts> ReadWholeFileAndFacts(const std::string& path, std::string& out);

// Splits text into lines at "\n", dropping a "\r" before it; a last line without a line end is
// kept, an empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text);

// What a lookup of a file name found: the file to open, or the files it could not choose from.
struct FileLookup {
  std::string path;                  // the file found; empty when none is taken
  std::vector<std::string> matches;  // several files that match: none of them is taken

  bool Found() const { return !path.empty(); }
  bool Ambiguous() const { return matches.size() > 1; }
};

// name as the Windows version's system opens it: without the blanks, tabs and dots it ends in.
std::string_view WithoutTrailingBlanksAndDots(std::string_view name);

// The existing file path means, as files written on other systems name their files ("X.DSC"
// for "x.dsc", "walk.avi " for "walk.avi"). In this order, the first that gives a file:
// 1. path as written;
// 2. when its last part ends in blanks, tabs or dots, path without them;
// 3. the files of the folder whose name equals the last part (with or without those endings) in
//    other letter case (every letter's case folded, letters beyond ASCII included) or in the
//    other encoding (a name on disk in the Windows code page matches the same name in UTF-8):
//    one such file is taken; when there are several none is, and matches lists them all.
// Nothing found: an empty path and no matches.
FileLookup FindFileIgnoringCase(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Creates one directory; true when it exists afterwards.
bool MakeDirectory(const std::string& path);

namespace files_ids {
// Messages of a failed write; each names the file.
inline constexpr int kWriteProtected = 3100;  // "The file %s is write-protected; ..."
inline constexpr int kCannotWrite = 3101;     // "The file %s can not be written: %s."
// The causes kCannotWrite names; any other is the system's own text.
inline constexpr int kNotPlainFile = 3102;
inline constexpr int kNoPermission = 3103;
inline constexpr int kReadOnlyFileSystem = 3104;
inline constexpr int kNoSpace = 3105;
inline constexpr int kQuotaExceeded = 3106;
inline constexpr int kNameTooLong = 3107;
inline constexpr int kNoFolder = 3108;
inline constexpr int kTooManyLinks = 3109;
inline constexpr int kLinkOfAnotherUser = 3110;
inline constexpr int kNoFolderPermission = 3111;
inline constexpr int kAccessNotKept = 3112;      // with the system's cause
inline constexpr int kOldContentNotKept = 3113;  // with the system's cause
inline constexpr int kReplacedMeanwhile = 3114;
// The message of a write into the file itself whose old content could not be put back: names
// the file, the cause, what the file holds and the kept copy.
inline constexpr int kNotPutBack = 3115;
inline constexpr int kFolderNotMade = 3116;  // "its folder %s could not be made: %s"
}  // namespace files_ids

// For tests of a failing step only: the writer's next step of the kind fails with error (a
// change of a new file's permission bits; putting back the old content of a file written in
// place; writing the new content of a file replaced through a rename, as a full disk fails it;
// making a folder in MakeFolderOf).
namespace writer_faults {
enum class Step { kModeChange, kPutBack, kContent, kMakeFolder };
void FailNext(Step step, int error);
// Every step of the kind fails with error until this is called with 0.
void FailEvery(Step step, int error);

// For tests of a stopped write only: reached is called before every piece written into a file
// in place, its truncation and its flush, and between an append's check of a missing file and
// its open (nullptr: nothing is called).
enum class Point { kWrite, kTruncate, kFlush, kAppendOpen };
using PointReached = void (*)(Point);
void OnPoint(PointReached reached);

// For tests only: names in folder are taken as a file system that does not tell case apart
// takes them (an empty folder: none is).
void TreatAsCaseBlind(const std::string& folder);
}  // namespace writer_faults

}  // namespace platform
