/*
 * Returns the path that platform::FindFileIgnoringCase gives; when that lookup is ambiguous, first
 * shows an error with the path and every match, one per line.
 */
#include "base/filelookup.h"

#include "base/messages.h"
#include "platform/files.h"

namespace {

constexpr int kSeveralFilesTitle = 3130, kSeveralFiles = 3131;

}  // namespace

std::string FindFileOrTell(const std::string& path) {
  platform::FileLookup lookup = platform::FindFileIgnoringCase(path);
  if (lookup.Ambiguous()) {
    std::string list;
    for (const std::string& match : lookup.matches) list += match + "\n";
    ErrorMessage(kSeveralFilesTitle, kSeveralFiles, path, list);
  }
  return std::move(lookup.path);
}
