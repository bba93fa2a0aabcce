#pragma once

// Text files as other programs write them. A Windows editor or a spreadsheet that saves "UTF-8
// with BOM" or "CSV UTF-8" begins the file with the byte-order mark EF BB BF. The mark says how
// the file is encoded and is never part of its text: every reader of the program's text files
// passes it here (LineReader, ReadTextFile), and such a file is UTF-8 whatever its bytes. A file
// that begins with a UTF-16 mark (FF FE or FE FF) holds two bytes a character, which no reader
// of 8-bit text may take as text: it is refused, and the message says how to save it.
// A file the program rewrites keeps its mark: one that had it has it again, one without gets
// none.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/textcodec.h"

namespace platform {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class TextMark { kNone, kUtf8, kUtf16 };

// The mark the bytes begin with (the first three bytes of a file suffice).
TextMark MarkOf(std::string_view bytes);

// The bytes the mark takes at the file's start: 3 for the UTF-8 mark, 0 otherwise.
std::size_t MarkLength(TextMark mark);

// A file's text and its mark: the text after the mark.
struct MarkedText {
  TextMark mark = TextMark::kNone;
  std::string_view text;

  // The encoding a rewrite keeps: UTF-8 after the UTF-8 mark, otherwise the text's own.
  TextEncoding Encoding() const;
  // The mark a rewrite of the file begins with: the UTF-8 mark when the file had it.
  std::string_view Mark() const { return mark == TextMark::kUtf8 ? kUtf8Mark : std::string_view(); }
};

// The bytes of a whole file split into its mark and its text.
MarkedText TakeMark(std::string_view bytes);

// Reads the whole file's text, the UTF-8 mark taken off (*mark tells whether there was one).
// False when the file cannot be read, and for a UTF-16 file (*mark kUtf16, out left empty);
// nothing is shown.
bool ReadTextFile(const std::string& path, std::string& out, TextMark* mark = nullptr);

namespace text_ids {
inline constexpr int kInputOutputError = 31050;  // "Input/output error"
inline constexpr int kUtf16 = 3140;              // "The file %s is saved as UTF-16 text; ..."
}  // namespace text_ids

// The message of a refused UTF-16 file: names it and says to save it as UTF-8 or in the Windows
// code page.
std::string Utf16Refusal(const std::string& path);
// Shows that message (caption text_ids::kInputOutputError).
void ReportUtf16(const std::string& path);

}  // namespace platform
