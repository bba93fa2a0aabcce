#pragma once

// AnaProfile: the program's settings, one section of one INI file. Section and key names are
// string-table entries passed by number; every read and write goes to the file at once.
// Missing files, sections and keys give the caller's default.

#include <string>
#include <string_view>
#include <vector>

#include "base/profile_keys.h"
#include "platform/filelock.h"
#include "platform/ini.h"

class AnaProfile {
 public:
  // With a file name the settings live there; without, in the settings folder
  // (SettingsFolder() + "/Zorvat-Player.INI"), or beside the program when there is no such
  // folder.
  explicit AnaProfile(const char* fileName = nullptr);

  const std::string& FilePath() const { return path_; }

  int GetInt(int section, int key, int def) const;
  // Copies the value (or def) cut to size - 1 characters into out; true when out is not empty.
  bool GetString(int section, int key, std::string& out, std::size_t size,
                 std::string_view def) const;
  // The default for a missing or empty value; text that is no number gives 0.0.
  double GetDouble(int section, int key, float def) const;

  // Writes go through a symbolic link to the file it names, holding the file's lock from the
  // read to the replace (platform::FileLock), and make the settings folder when it is missing.
  // A write-protected file is left as it is (message 3091); a file that cannot be written, or
  // whose lock another program held for a second, keeps its old contents (message 3092).
  // Both show once, under caption 3090, until a write succeeds again, so that saving all
  // settings at once gives one message rather than one per key.
  bool WriteInt(int section, int key, int value);
  bool WriteString(int section, int key, std::string_view text);
  // Written as "%g" of the value widened to double: 1.0 is "1", 0.495f is "0.495".
  bool WriteValue(int section, int key, double value);

  // While collecting, failed writes are not shown: their causes (each once) are kept for the
  // caller, who saves many keys at once and tells the user in one message.
  void CollectFailures() { collecting_ = true; }
  std::vector<std::string> TakeFailures();

  // Writes made between BeginBatch and CommitBatch are kept and reach the file at the commit,
  // all under one lock of the file, which waits for another program at most until `until`:
  // a program holding it longer costs one wait, not one for each key. Reads meanwhile see the
  // file as it was. False when the keys could not be written (told or collected as a write).
  void BeginBatch() { batching_ = true; }
  bool CommitBatch(platform::FileLock::Clock::time_point until);

 private:
  bool Write(const std::vector<platform::ini::Setting>& settings,
             platform::FileLock::Clock::time_point until);
  void ReportFailedWrite(int messageId, const std::string& cause);

  std::string path_;
  bool failureShown_ = false;
  bool collecting_ = false;
  std::vector<std::string> failures_;
  bool batching_ = false;
  std::vector<platform::ini::Setting> batch_;
};

// A number the settings held outside the range its dialog takes, as the key name, the number
// held, the range's ends and the value used in its place are written.
struct RangeNote {
  std::string key, held, low, high, used;
  friend bool operator==(const RangeNote&, const RangeNote&) = default;
};
// Reads a whole number of the settings with its range: a number outside low..high gives def,
// and a note of it is added to notes. A missing key gives def without a note.
int GetIntInRange(const AnaProfile& profile, int key, int def, int low, int high,
                  std::vector<RangeNote>& notes);
// The same for a real (not finite counts as outside); the numbers are written as the settings
// write them.
double GetRealInRange(const AnaProfile& profile, int key, float def, double low, double high,
                      std::vector<RangeNote>& notes);
// One message (3086, 3087) naming every note and the settings file; nothing without a note.
void TellOutOfRange(const std::string& settingsFile, const std::vector<RangeNote>& notes);

namespace profile_ids {
inline constexpr int kNotSavedCaption = 3090;  // "Settings not saved"
inline constexpr int kWriteProtected = 3091;
inline constexpr int kCannotWrite = 3092;
inline constexpr int kUnreadable = 3093;
inline constexpr int kCauseReadOnly = 3094;    // the cause alone, for a message of several
inline constexpr int kCauseUnreadable = 3095;
inline constexpr int kDefaultsNotSaved = 3096;  // causes, then where the settings are
inline constexpr int kColorsNotSaved = 3097;
inline constexpr int kCauseLocked = 3098;  // another program held the file's lock
inline constexpr int kCauseLockedBy = 3099;  // the same, naming the program and its process
inline constexpr int kNothingChangedNotSaved = 3089;  // causes, then the file left as it is
inline constexpr int kOutOfRangeCaption = 3086;       // "Settings out of range"
inline constexpr int kOutOfRange = 3087;              // the file, then the notes
inline constexpr int kOutOfRangeNote = 3088;          // one note
}  // namespace profile_ids

// The cause of a write refused for the lock of file, naming the holder where it is known.
std::string LockedCause(const std::string& file, const platform::FileLock::Holder& holder);

// The store every subsystem uses; made by the program entry before anything reads a setting.
extern AnaProfile* g_Profile;

// The user's application-data folder ($XDG_CONFIG_HOME, else ~/.config); empty when there is no
// home.
std::string GetAppDataFolder();

// The settings folder: the application-data folder + "/Harvelund/Zorvatrack", created on demand;
// empty when there is no application-data folder.
std::string SettingsFolder();
