#pragma once
// Reading and editing the text of a mimeapps.list file, the freedesktop.org file of default
// applications: "[Default Applications]" holds lines "mime/type=app.desktop;other.desktop;", the
// applications in the user's order of preference.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrelink {

inline constexpr std::string_view kDefaultGroup = "[Default Applications]";

// The value of the type's first line in a default group, trimmed; nothing when there is none.
std::optional<std::string> DefaultValue(std::string_view fileText, std::string_view mimeType);

// The applications a value lists, in order, without empty entries.
std::vector<std::string> AppsOf(std::string_view value);

// The applications listed for mimeType by its first line in a default group, in order; empty
// when the file has none.
std::vector<std::string> ListedDefaults(std::string_view fileText, std::string_view mimeType);

// `app` first, then the other applications of `former` in their order, a trailing ";" of former
// kept: what setting app as the default makes of a line, so second choices survive.
std::string ValueWithFirst(const std::optional<std::string>& former, std::string_view app);

// The value with app's entries taken out, the others in their places; the value itself when it
// does not list app; nothing when no application remains.
std::optional<std::string> ValueWithout(std::string_view value, std::string_view app);

// The file text with the type's first default line holding `value` (the line's key part kept as
// written), or a line added at the end of the first default group (a default group appended when
// there is none). Without a value the line is removed, and with it a default group that this
// leaves empty at the end of the file. Every other line stays as it was.
std::string WithDefaultValue(std::string_view fileText, std::string_view mimeType,
                             const std::optional<std::string>& value);

// The file text with `app` as the default of mimeType, ahead of the applications the line listed.
std::string WithDefault(std::string_view fileText, std::string_view mimeType, std::string_view app);

}  // namespace ostrelink
