/*
 * Snapshots remember a path and its FileFacts (identity, size, digest) from a read, a write or a
 * plain look. A later ChangeElsewhere reads the file's facts again and compares them through
 * Differs. MayReplace builds on this: it asks the user about each newer version found and
 * re-checks after every Yes.
 */
#include "base/filesnapshot.h"

#include "base/filename.h"
#include "base/messages.h"
#include "platform/files.h"

#include <utility>

namespace {

constexpr int kChangedTitle = 31120, kChangedQuestion = 31121, kKeptNotice = 31122;
constexpr int kUsageError = 31102, kNameNotReadBack = 31123;

}  // namespace

void FileSnapshot::Take(const std::string& path) {
  path_ = path;
  facts_ = platform::ReadFileFacts(path);
}

bool FileSnapshot::Read(const std::string& path, std::string& bytes) {
  path_ = path;
  facts_ = platform::ReadWholeFileAndFacts(path, bytes);
  return facts_.has_value();
}

void FileSnapshot::Wrote(const std::string& path, std::string_view bytes) {
  path_ = path;
  // Cleared first, so a path whose identity cannot be read is taken as absent rather than keeping
  // stale facts.
  facts_.reset();
  const std::optional<platform::FileIdentity> identity = platform::IdentityOf(path);
  if (!identity) return;
  platform::Sha256 digest;
  digest.Add(bytes);
  facts_ = platform::FileFacts{*identity, bytes.size(), digest.Finish()};
}

bool FileSnapshot::ChangedElsewhere(const std::string& path) const {
  return ChangeElsewhere(path).has_value();
}

std::optional<FileSnapshot> FileSnapshot::ChangeElsewhere(const std::string& path) const {
  if (!IsOf(path)) return std::nullopt;
  FileSnapshot now;
  now.path_ = path;
  now.facts_ = platform::ReadFileFacts(path);
  return Differs(now);
}

std::optional<FileSnapshot> FileSnapshot::ChangeElsewhere(const std::string& path,
                                                          std::string& bytes) const {
  if (!IsOf(path)) return std::nullopt;
  FileSnapshot now;
  now.Read(path, bytes);
  return Differs(now);
}

std::optional<FileSnapshot> FileSnapshot::Differs(const FileSnapshot& now) const {
  // Nothing now (gone or unreadable) is no change. No facts before but a file now is a change, as
  // is any difference in identity, size or digest.
  if (!now.facts_ || (facts_ && *facts_ == *now.facts_)) return std::nullopt;
  return now;
}

bool MayReplace(const std::string& path, const FileSnapshot& snapshot) {
  // The version the question is about, from the one read that found the change.
  // Only a plain Yes overwrites; No, Cancel and Esc keep what the other program wrote. A change
  // made while the question was open is asked about again.
  std::optional<FileSnapshot> asked = snapshot.ChangeElsewhere(path);
  while (asked && ReplaceQuestionMessage(kChangedTitle, kChangedQuestion, path) == platform::kIdYes)
    asked = asked->ChangeElsewhere(path);
  if (!asked) return true;
  ErrorMessage(kChangedTitle, kKeptNotice, path);
  return false;
}

bool AcceptChosenName(const std::string& path) {
  if (NameReadsBack(path)) return true;
  ErrorMessage(kUsageError, kNameNotReadBack, path);
  return false;
}
