/*
 * Reads and edits mimeapps.list text line by line. FindTypeLine walks the group headers to find
 * the type's first line inside a "[Default Applications]" group, and where a new line would go at
 * the end of the first such group. DefaultValue and ListedDefaults read through that search, and
 * WithDefaultValue rewrites, inserts or removes the found line and joins the lines again with
 * "\n". The value helpers split a value at ";" into trimmed application names and rebuild it,
 * keeping whether the former value ended with ";". WithDefault reads the current value, puts app
 * first and writes the result back.
 */
#include "installer/mimeapps.h"

#include "installer/text_util.h"

#include <algorithm>

namespace ostrelink {
namespace {

struct FoundLine {
  std::optional<size_t> typeLine;  // the type's first line in a default group
  std::optional<size_t> groupEnd;  // after the last non-blank line of the first default group
};

// Any line starting with "[" is a header, so any other group's header ends a default group.
bool IsGroupHeader(std::string_view line) { return !line.empty() && line[0] == '['; }

bool IsDefaultGroupHeader(std::string_view line) {
  // Lines split at "\n" from a file with "\r\n" endings keep their "\r", so it is dropped before
  // comparing.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line == kDefaultGroup;
}

FoundLine FindTypeLine(const std::vector<std::string>& lines, std::string_view mimeType) {
  FoundLine found;
  bool inDefaults = false;
  int defaultGroupsSeen = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsGroupHeader(line)) {
      inDefaults = IsDefaultGroupHeader(line);
      // groupEnd starts right under the first default header, so an empty first group gets a new
      // line directly below it. Later default groups are searched for the type but never move
      // groupEnd.
      if (inDefaults && ++defaultGroupsSeen == 1) found.groupEnd = i + 1;
      continue;
    }
    if (!inDefaults) continue;
    // Blank lines do not advance groupEnd. For example, "[Default Applications]", "a=x", "",
    // "[Other]" give groupEnd 2, so an added line goes before the blank line.
    if (defaultGroupsSeen == 1 && !Trim(line).empty()) found.groupEnd = i + 1;
    std::string key, value;
    if (!found.typeLine && SplitKeyValue(line, &key, &value) && key == mimeType) {
      found.typeLine = i;
    }
  }
  return found;
}

// The line with a new value after its "key =" part, a carriage return at its end kept.
std::string LineWithValue(const std::string& line, std::string_view value) {
  // The value starts at the first non-blank character after "=", so the spacing around "=" is
  // kept. For example, "text/plain = a.desktop;\r" with "b.desktop;" becomes "text/plain =
  // b.desktop;\r".
  const size_t equals = line.find('=');
  const size_t valueStart = line.find_first_not_of(" \t", equals + 1);
  std::string edited = line.substr(0, valueStart == std::string::npos ? line.size() : valueStart);
  if (!edited.empty() && edited.back() == '\r') edited.pop_back();
  edited += value;
  if (!line.empty() && line.back() == '\r') edited += '\r';
  return edited;
}

// Drops a default group left with nothing but blank lines at the end of the file, and the blank
// line that set it apart, as the group was most likely added for the line just removed.
void DropEmptyLastDefaultGroup(std::vector<std::string>* lines) {
  size_t header = lines->size();
  // Walks back over trailing blank lines to the last header; any non-blank line on the way leaves
  // the file unchanged.
  while (header > 0 && !IsGroupHeader((*lines)[header - 1])) {
    if (!Trim((*lines)[header - 1]).empty()) return;
    --header;
  }
  if (header == 0 || !IsDefaultGroupHeader((*lines)[header - 1])) return;
  size_t from = header - 1;
  // Also removes one blank line before the header, the separator that WithDefaultValue puts before
  // a default group it appends.
  if (from > 0 && Trim((*lines)[from - 1]).empty()) --from;
  lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(from), lines->end());
}

std::string JoinApps(const std::vector<std::string>& apps, bool trailingSeparator) {
  std::string value;
  // ";" goes only between entries; the flag adds one more at the end.
  for (const std::string& app : apps) value += (value.empty() ? "" : ";") + app;
  if (trailingSeparator) value += ';';
  return value;
}

bool EndsWithSeparator(std::string_view value) { return !value.empty() && value.back() == ';'; }

}  // namespace

std::optional<std::string> DefaultValue(std::string_view fileText, std::string_view mimeType) {
  const std::vector<std::string> lines = SplitLines(fileText);
  const FoundLine found = FindTypeLine(lines, mimeType);
  if (!found.typeLine) return std::nullopt;
  std::string key, value;
  SplitKeyValue(lines[*found.typeLine], &key, &value);
  return value;
}

std::vector<std::string> AppsOf(std::string_view value) {
  std::vector<std::string> apps;
  for (const std::string& app : Split(value, ';')) {
    std::string trimmed = Trim(app);
    if (!trimmed.empty()) apps.push_back(std::move(trimmed));
  }
  return apps;
}

std::vector<std::string> ListedDefaults(std::string_view fileText, std::string_view mimeType) {
  const std::optional<std::string> value = DefaultValue(fileText, mimeType);
  return value ? AppsOf(*value) : std::vector<std::string>();
}

std::string ValueWithFirst(const std::optional<std::string>& former, std::string_view app) {
  std::vector<std::string> apps{std::string(app)};
  if (former) {
    for (std::string& other : AppsOf(*former)) {
      if (other != app) apps.push_back(std::move(other));
    }
  }
  // For example, former "a.desktop;b.desktop;" with app "b.desktop" gives "b.desktop;a.desktop;".
  // Without a former value the result is app alone, with no ";".
  return JoinApps(apps, former && EndsWithSeparator(*former));
}

std::optional<std::string> ValueWithout(std::string_view value, std::string_view app) {
  std::vector<std::string> apps = AppsOf(value);
  // When app is not listed, the value is returned byte for byte as it was, not rebuilt. A value
  // that lists nothing at all, such as ";", gives nothing.
  if (std::find(apps.begin(), apps.end(), app) == apps.end()) {
    if (apps.empty()) return std::nullopt;
    return std::string(value);
  }
  std::erase(apps, std::string(app));
  if (apps.empty()) return std::nullopt;
  return JoinApps(apps, EndsWithSeparator(value));
}

std::string WithDefaultValue(std::string_view fileText, std::string_view mimeType,
                             const std::optional<std::string>& value) {
  // Split keeping every line byte for byte, "\r" included; a final "\n" leaves an empty piece.
  std::vector<std::string> lines = Split(fileText, '\n');
  const bool endedWithNewline = !fileText.empty() && fileText.back() == '\n';
  // Drops the empty last piece so rejoining adds no blank line. Every line gets "\n" when joined,
  // so a text without a final newline ends with one.
  if (endedWithNewline || fileText.empty()) lines.pop_back();
  const FoundLine found = FindTypeLine(lines, mimeType);
  if (!value) {
    // Nothing to remove leaves the text exactly as it came.
    if (!found.typeLine) return std::string(fileText);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*found.typeLine));
    DropEmptyLastDefaultGroup(&lines);
  } else if (found.typeLine) {
    lines[*found.typeLine] = LineWithValue(lines[*found.typeLine], *value);
  } else {
    const std::string newLine = std::string(mimeType) + "=" + *value;
    if (found.groupEnd) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*found.groupEnd), newLine);
    } else {
      // A non-blank last line gets a blank line before the appended group.
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
      lines.emplace_back(kDefaultGroup);
      lines.push_back(newLine);
    }
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string WithDefault(std::string_view fileText, std::string_view mimeType,
                        std::string_view app) {
  // Reads the current value first so the applications already listed stay after app.
  return WithDefaultValue(fileText, mimeType,
                          ValueWithFirst(DefaultValue(fileText, mimeType), app));
}

}  // namespace ostrelink
