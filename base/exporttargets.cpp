#include "base/exporttargets.h"

#include <map>

#include "base/filename.h"
#include "base/messages.h"
#include "platform/files.h"

namespace {

constexpr int kExportTitle = 31237, kReplaceQuestion = 31238, kSharedName = 31239;
constexpr int kNameRefusedTitle = 31242, kOutsideFolder = 31243;

// The name the system gives the file: a path ends at its first zero byte.
std::string SystemName(const std::string& path) { return path.substr(0, path.find('\0')); }

}  // namespace

bool ReportOutsideFolder(const std::string& folder, const std::vector<ExportTarget>& targets) {
  std::string inside = FileName(folder.empty() ? "." : folder).Path();
  if (inside.back() != '/') inside += '/';
  for (const ExportTarget& target : targets) {
    const std::string path = FileName(SystemName(target.path)).Path();
    if (path.size() > inside.size() && path.compare(0, inside.size(), inside) == 0) continue;
    ErrorMessage(kNameRefusedTitle, kOutsideFolder, SystemName(target.path), target.what, folder);
    return true;
  }
  return false;
}

bool ReportSharedName(const std::vector<ExportTarget>& targets) {
  // What the system writes for a path: two paths lead to one file through a folder link, "..",
  // or a file system that does not tell case apart.
  std::map<std::string, const ExportTarget*> seen;
  for (const ExportTarget& target : targets) {
    const auto [at, added] =
        seen.emplace(platform::WriteTargetKey(SystemName(target.path)), &target);
    if (added) continue;
    ErrorMessage(kNameRefusedTitle, kSharedName, SystemName(at->second->path), at->second->what,
                 SystemName(target.path), target.what);
    return true;
  }
  return false;
}

bool MayReplaceExisting(const std::string& folder, const std::vector<ExportTarget>& targets) {
  std::string existing;
  for (const ExportTarget& target : targets)
    if (platform::FileExists(target.path)) existing += target.path + "\n";
  return existing.empty() ||
         ReplaceQuestionMessage(kExportTitle, kReplaceQuestion, folder, existing) == platform::kIdYes;
}

bool MayWriteExport(const std::string& folder, const std::vector<ExportTarget>& targets) {
  return !ReportOutsideFolder(folder, targets) && !ReportSharedName(targets) &&
         MayReplaceExisting(folder, targets);
}
