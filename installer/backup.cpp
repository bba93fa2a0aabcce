/*
 * Builds, reads and merges the backup file of former handlers, which holds one "new = item = old =
 * formerLine" line per item, stored as UTF-16LE behind a byte order mark. WriteBackup decodes any
 * existing file past the mark, drops the old lines whose items are being written again, appends
 * the new lines, then encodes the result and replaces the file with mode 0600. The converters
 * between UTF-8 and UTF-16LE turn malformed input into U+FFFD instead of failing. BackupPath names
 * the file after the product code, under the state root.
 */
#include "installer/backup.h"

#include "installer/file_util.h"
#include "installer/text_util.h"

#include <sys/stat.h>

#include <cerrno>

namespace ostrelink {
namespace {

constexpr std::string_view kBackupFolders = "/Vantorel/Pakmerion/Default Programs/";
// FF FE marks UTF-16LE; readers skip kMarkSize bytes without checking them.
constexpr std::string_view kByteOrderMark = "\xFF\xFE";
constexpr size_t kMarkSize = 2;
constexpr mode_t kBackupMode = 0600;
constexpr char32_t kReplacement = 0xFFFD;
constexpr size_t kBackupFields = 4;

// Writes little-endian units, and code points from 0x10000 up become a surrogate pair: U+1F600
// gives 0xF600 after the subtraction, then 0xD83D and 0xDE00, which are the bytes 3D D8 00 DE.
void AppendUtf16(std::string* out, char32_t c) {
  auto unit = [out](char32_t u) {
    out->push_back(static_cast<char>(u & 0xFF));
    out->push_back(static_cast<char>((u >> 8) & 0xFF));
  };
  if (c >= 0x10000) {
    c -= 0x10000;
    unit(0xD800 + (c >> 10));
    unit(0xDC00 + (c & 0x3FF));
  } else {
    unit(c);
  }
}

void AppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at text[*pos], advancing *pos; malformed input gives U+FFFD and
// skips one byte.
char32_t NextUtf8(std::string_view text, size_t* pos) {
  const unsigned char lead = static_cast<unsigned char>(text[*pos]);
  size_t length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++*pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++*pos;
    return kReplacement;
  }
  // A sequence cut short by the end of the text yields one U+FFFD, and decoding resumes at the
  // next byte.
  if (*pos + length > text.size()) {
    ++*pos;
    return kReplacement;
  }
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[*pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++*pos;
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Rejects overlong forms, values above U+10FFFF and surrogates. For example, C0 80 decodes to 0,
  // which is below 0x80, so it gives U+FFFD; the 80 is then read as a lead byte and gives a second
  // U+FFFD.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*pos;
    return kReplacement;
  }
  *pos += length;
  return c;
}

// The product code must be a single path component: no slash, no control byte, and not "." or
// "..". Spaces are allowed.
bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> BackupPath(const std::string& stateRoot, std::string_view productCode) {
  if (!IsSafeFileName(productCode)) return std::nullopt;
  return stateRoot + std::string(kBackupFolders) + std::string(productCode);
}

// ParseBackupLine trims each field, so the spaces around "=" are not part of the values. A value
// holding "=" would give more than four fields, and the line would then be rejected when read.
std::string FormatBackupLine(const BackupLine& line) {
  return line.newProgId + " = " + line.item + " = " + line.oldProgId + " = " + line.formerLine +
         "\n";
}

std::optional<BackupLine> ParseBackupLine(std::string_view line) {
  const std::vector<std::string> fields = Split(line, '=');
  // Any other number of fields, including for a line that was hand-edited or cut short, gives
  // nullopt, and the caller skips that line.
  if (fields.size() != kBackupFields) return std::nullopt;
  return BackupLine{Trim(fields[0]), Trim(fields[1]), Trim(fields[2]), Trim(fields[3])};
}

std::string EncodeBackup(std::string_view utf8Text) {
  std::string bytes(kByteOrderMark);
  for (size_t pos = 0; pos < utf8Text.size();) AppendUtf16(&bytes, NextUtf8(utf8Text, &pos));
  return bytes;
}

// A high surrogate followed by a low one becomes one code point and consumes four bytes; i + 3 <
// size makes sure those four bytes exist. A lone surrogate or an odd trailing byte becomes U+FFFD.
std::string DecodeUtf16Le(std::string_view bytes) {
  std::string text;
  auto unitAt = [bytes](size_t i) -> char32_t {
    return static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(&text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(&text, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit);
  }
  if (i < bytes.size()) AppendUtf8(&text, kReplacement);
  return text;
}

std::vector<std::string> SplitBackupLines(std::string_view text) {
  std::vector<std::string> lines = Split(text, '\n');
  // Drops the empty piece that follows the final "\n", which FormatBackupLine always writes.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// Existing lines keep their order unless they parse and their item is being written again; lines
// that do not parse are kept verbatim. With existing ".bld" and ".txt" lines and a new ".bld"
// line, the result is ".txt" followed by the new ".bld".
std::string MergeBackupText(std::string_view existingText, const std::vector<BackupLine>& lines) {
  std::string merged;
  for (const std::string& old : SplitBackupLines(existingText)) {
    const std::optional<BackupLine> parsed = ParseBackupLine(old);
    bool replaced = false;
    for (const BackupLine& line : lines)
      replaced = replaced || (parsed && parsed->item == line.item);
    if (!replaced) merged += old + "\n";
  }
  for (const BackupLine& line : lines) merged += FormatBackupLine(line);
  return merged;
}

int WriteBackup(const std::string& path, const std::vector<BackupLine>& lines,
                unsigned folderMode) {
  std::string existing;
  const int readRc = ReadWholeFile(path, &existing);
  // An unreadable backup is kept as it is: replacing it would lose the former handlers.
  if (readRc != 0 && readRc != -ENOENT) return readRc;
  // A file of only the mark or less is treated as empty.
  const std::string existingText = existing.size() > kMarkSize
                                       ? DecodeUtf16Le(std::string_view(existing).substr(kMarkSize))
                                       : std::string();
  std::vector<std::string> created;
  if (const int rc = MakeFolders(ParentOf(path), folderMode, &created); rc != 0) return rc;
  const int rc = ReplaceFile(path, EncodeBackup(MergeBackupText(existingText, lines)), kBackupMode);
  // Folders created by this call are removed again if the write fails, so a failed first backup
  // leaves no empty folders behind.
  if (rc != 0) RemoveFolders(created);
  return rc;
}

}  // namespace ostrelink
