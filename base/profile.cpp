/*
 * Settings reads and writes for one INI file, with string-table ids turned into section and key
 * names. A lone write locks and rewrites the file at once, while a batch keeps writes for one
 * locked commit. Every failure passes through ReportFailedWrite, which either shows one message
 * until a write succeeds or, while collecting, keeps each distinct cause.
 */
#include "base/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/messages.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/numbers.h"
#include "platform/program_path.h"
#include "platform/strings.h"

AnaProfile* g_Profile = nullptr;

namespace {

std::string Name(int id) { return std::string(platform::LoadString(id)); }

// The settings file beside the program: its name with ".INI" in place of the extension of the
// file name (a dot in a folder name is not an extension).
std::string BesideProgram() {
  std::string path = platform::ProgramPath();
  // Without a known program path the file is this bare relative name with .INI added.
  if (path.empty()) path = "zorvat";
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // Only a dot after the last slash is cut: "/opt/app.d/player" becomes "/opt/app.d/player.INI",
  // "/opt/bin/player.bin" becomes "/opt/bin/player.INI".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".INI";
}

}  // namespace

std::string GetAppDataFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only absolute values count; a relative or empty variable falls through to HOME, and a missing
  // or relative HOME gives the empty folder.
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return std::string();
}

std::string SettingsFolder() {
  std::string folder = GetAppDataFolder();
  if (folder.empty()) return folder;
  // Each level is made in turn, parent before child, so a fresh home gets the whole chain.
  platform::MakeDirectory(folder);
  folder += "/Harvelund";
  platform::MakeDirectory(folder);
  folder += "/Zorvatrack";
  platform::MakeDirectory(folder);
  return folder;
}

AnaProfile::AnaProfile(const char* fileName) {
  if (fileName) {
    path_ = fileName;
    return;
  }
  std::string folder = SettingsFolder();
  path_ = folder.empty() ? BesideProgram() : folder + "/Zorvat-Player.INI";
}

int AnaProfile::GetInt(int section, int key, int def) const {
  auto value = platform::ini::ReadValue(path_, Name(section), Name(key));
  if (!value) return def;
  return static_cast<int>(platform::ParseLong(*value));
}

bool AnaProfile::GetString(int section, int key, std::string& out, std::size_t size,
                           std::string_view def) const {
  auto value = platform::ini::ReadValue(path_, Name(section), Name(key));
  out = value ? *value : std::string(def);
  // Size counts a terminator as a C buffer does: size 5 turns "abcdefg" into "abcd", and size 0
  // always gives an empty string and false.
  if (size == 0) {
    out.clear();
  } else if (out.size() > size - 1) {
    out.resize(size - 1);
  }
  return !out.empty();
}

double AnaProfile::GetDouble(int section, int key, float def) const {
  std::string text;
  // Text is cut to 255 characters; a missing or empty value returns def widened to double.
  if (!GetString(section, key, text, 256, "")) return def;
  return platform::ParseDouble(text);
}

bool AnaProfile::WriteInt(int section, int key, int value) {
  return WriteString(section, key, std::to_string(value));
}

std::string LockedCause(const std::string& file, const platform::FileLock::Holder& holder) {
  // Without a known process id only the file is named; a holder with a pid but no program name is
  // shown as "?".
  if (holder.pid <= 0) return platform::FormatString(profile_ids::kCauseLocked, file);
  const std::string program = holder.program.empty() ? std::string("?") : holder.program;
  return platform::FormatString(profile_ids::kCauseLockedBy, file, program, holder.pid);
}

bool AnaProfile::WriteString(int section, int key, std::string_view text) {
  platform::ini::Setting setting{Name(section), Name(key), std::string(text)};
  if (batching_) {
    // A repeated section and key overwrite the earlier value in place, so each pair reaches the
    // file once, with its last value.
    for (platform::ini::Setting& s : batch_)
      if (s.section == setting.section && s.key == setting.key) {
        s.value = setting.value;
        return true;
      }
    batch_.push_back(std::move(setting));
    return true;
  }
  // Outside a batch each write waits at most one second for the file's lock.
  return Write({setting}, platform::FileLock::Clock::now() + std::chrono::seconds(1));
}

bool AnaProfile::CommitBatch(platform::FileLock::Clock::time_point until) {
  // Batching ends and the batch empties before writing, so a failed commit leaves nothing pending;
  // an empty batch succeeds without touching the file.
  batching_ = false;
  const std::vector<platform::ini::Setting> settings = std::exchange(batch_, {});
  return settings.empty() || Write(settings, until);
}

bool AnaProfile::Write(const std::vector<platform::ini::Setting>& settings,
                       platform::FileLock::Clock::time_point until) {
  using platform::ini::WriteResult;
  std::string reason;
  // The settings folder is made at start; made again here when it went, or the reason it
  // cannot be is the cause told.
  if (!platform::MakeFolderOf(path_, &reason)) {
    ReportFailedWrite(profile_ids::kCannotWrite, reason);
    return false;
  }
  platform::FileLock::Holder holder;
  const WriteResult result = platform::ini::WriteValues(path_, settings, &reason, until, &holder);
  switch (result) {
    case WriteResult::kWritten:
      failureShown_ = false;
      return true;
    case WriteResult::kReadOnly:
      ReportFailedWrite(profile_ids::kWriteProtected,
                        platform::FormatString(profile_ids::kCauseReadOnly, path_));
      return false;
    case WriteResult::kUnreadable:
      ReportFailedWrite(profile_ids::kUnreadable,
                        platform::FormatString(profile_ids::kCauseUnreadable, path_));
      return false;
    case WriteResult::kLocked:
      ReportFailedWrite(profile_ids::kCannotWrite, LockedCause(path_, holder));
      return false;
    case WriteResult::kFailed:
      break;
  }
  // The writer's reason names the file and the cause.
  ReportFailedWrite(profile_ids::kCannotWrite, reason);
  return false;
}

void AnaProfile::ReportFailedWrite(int messageId, const std::string& cause) {
  if (collecting_) {
    // Duplicate causes are kept once, in the order first met.
    if (std::find(failures_.begin(), failures_.end(), cause) == failures_.end())
      failures_.push_back(cause);
    return;
  }
  // Shown at most once until a write succeeds and clears the flag.
  if (failureShown_) return;
  failureShown_ = true;
  // Only the cannot-write text takes the cause; the write-protected and unreadable texts take the
  // file's path.
  ErrorMessage(profile_ids::kNotSavedCaption, messageId,
               messageId == profile_ids::kCannotWrite ? cause : path_);
}

std::vector<std::string> AnaProfile::TakeFailures() {
  collecting_ = false;
  return std::exchange(failures_, {});
}

bool AnaProfile::WriteValue(int section, int key, double value) {
  return WriteString(section, key, platform::FormatG(value));
}

namespace {

// Present and not empty: a missing key is no number outside its range.
bool Holds(const AnaProfile& profile, int key) {
  std::string text;
  // A size of 2 keeps at most one character, enough to tell a present, non-empty value from a
  // missing one.
  return profile.GetString(key::kSection, key, text, 2, "");
}

}  // namespace

int GetIntInRange(const AnaProfile& profile, int key, int def, int low, int high,
                  std::vector<RangeNote>& notes) {
  const int v = profile.GetInt(key::kSection, key, def);
  if (v >= low && v <= high) return v;
  // A missing key whose def lies outside the range also reaches here, and Holds keeps it out of
  // the notes.
  if (Holds(profile, key))
    notes.push_back({Name(key), std::to_string(v), std::to_string(low), std::to_string(high),
                     std::to_string(def)});
  return def;
}

double GetRealInRange(const AnaProfile& profile, int key, float def, double low, double high,
                      std::vector<RangeNote>& notes) {
  const double v = profile.GetDouble(key::kSection, key, def);
  // NaN and infinities are rejected along with the range; the note's numbers use the same FormatG
  // text that WriteValue writes.
  if (std::isfinite(v) && v >= low && v <= high) return v;
  if (Holds(profile, key))
    notes.push_back({Name(key), platform::FormatG(v), platform::FormatG(low),
                     platform::FormatG(high), platform::FormatG(def)});
  return def;
}

void TellOutOfRange(const std::string& settingsFile, const std::vector<RangeNote>& notes) {
  if (notes.empty()) return;
  std::string lines;
  for (const RangeNote& n : notes)
    lines +=
        platform::FormatString(profile_ids::kOutOfRangeNote, n.key, n.held, n.low, n.high, n.used) +
        "\n";
  ErrorMessage(profile_ids::kOutOfRangeCaption, profile_ids::kOutOfRange, settingsFile, lines);
}
