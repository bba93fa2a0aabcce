#pragma once

// A small INI engine with private-profile semantics: sections and keys match without regard to
// case, white space around keys and values is dropped, a quoted value loses its quotes. Nothing
// is cached: each call reads the file, and each write replaces it atomically, keeping every
// other line as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filelock.h"

namespace platform::ini {

// The value of key in section as UTF-8 (a value in the Windows code page is decoded), or
// nothing when the file, the section or the key is missing, and for a UTF-16 file. A leading
// UTF-8 mark is no text (platform/textfile.h).
std::optional<std::string> ReadValue(const std::string& file, std::string_view section,
                                     std::string_view key);

enum class WriteResult {
  kWritten,
  kReadOnly,    // the file is write-protected: it is left as it is
  kUnreadable,  // the file is there but cannot be read: it is left as it is
  kFailed,      // the file could not be replaced: the old one stays as it was
  kLocked,      // another program held the file's lock for a second: it is left as it is
};

// Sets key in section to value, creating the file, the section and the key when missing. In a
// file in the Windows code page the value is written in it where it can be; a file that began
// with the UTF-8 mark is UTF-8 and begins with it again. A UTF-16 file is left as it is
// (kFailed, the reason saying how to save it).
// A symbolic link is followed: the file it leads to is replaced and the link stays a link.
// The file's lock (platform::FileLock) is held from the read to the replace, so that another
// running program's write in between is not lost.
// On kFailed, *error (when given) holds the reason.
WriteResult WriteValue(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view value, std::string* error = nullptr);

struct Setting {
  std::string section, key, value;
};

// WriteValue for several keys at once: one lock, waited for until `until`, one read and one
// replace of the file. On kLocked, *holder (when given) names the program that held the lock
// where the system tells.
WriteResult WriteValues(const std::string& file, const std::vector<Setting>& settings,
                        std::string* error, FileLock::Clock::time_point until,
                        FileLock::Holder* holder = nullptr);

}  // namespace platform::ini
