#include "base/exporttargets.h"

#include <filesystem>
#include <map>
#include <optional>
#include <tuple>

#include "base/messages.h"
#include "platform/files.h"

namespace {

constexpr int kExportTitle = 31237, kReplaceQuestion = 31238, kSharedName = 31239;
constexpr int kNameRefusedTitle = 31242;

// The name the system gives the file: a path ends at its first zero byte.
std::string SystemName(const std::string& path) { return path.substr(0, path.find('\0')); }

// What a path leads to: an existing file by its device and inode; a file not there yet by the
// device and inode of its folder and its name; failing both (no folder), the path itself.
struct Place {
  std::uint64_t device = 0, inode = 0;
  std::string name;
  auto operator<=>(const Place&) const = default;
};

Place PlaceOf(const std::string& path) {
  if (const auto file = platform::IdentityOf(path)) return {file->device, file->inode, {}};
  const std::filesystem::path p(path);
  if (const auto folder = platform::IdentityOf(p.parent_path().string()))
    return {folder->device, folder->inode, p.filename().string()};
  return {0, 0, path};
}

}  // namespace

bool ReportSharedName(const std::vector<ExportTarget>& targets) {
  std::map<Place, const ExportTarget*> seen;
  for (const ExportTarget& target : targets) {
    const auto [at, added] = seen.emplace(PlaceOf(SystemName(target.path)), &target);
    if (added) continue;
    ErrorMessage(kNameRefusedTitle, kSharedName, SystemName(at->second->path), at->second->what,
                 target.what);
    return true;
  }
  return false;
}

bool MayReplaceExisting(const std::string& folder, const std::vector<ExportTarget>& targets) {
  std::string existing;
  for (const ExportTarget& target : targets)
    if (platform::FileExists(target.path)) existing += target.path + "\n";
  return existing.empty() ||
         ReplaceQuestion(kExportTitle, kReplaceQuestion, folder, existing) == platform::kIdYes;
}

bool MayWriteExport(const std::string& folder, const std::vector<ExportTarget>& targets) {
  return !ReportSharedName(targets) && MayReplaceExisting(folder, targets);
}
