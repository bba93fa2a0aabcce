#pragma once

// The encodings of the program's text files. The program holds every text as UTF-8. Files
// written by the Windows version hold their names and texts in the Windows code page (cp1252),
// files written here in UTF-8; a file copied between the two may hold both. A text that is
// valid UTF-8 is read as UTF-8, any other as cp1252 (which gives every byte a character, so
// nothing is lost and the text goes back to the same bytes). A text the program writes into a
// file keeps that file's encoding, so the Windows version still reads it.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class TextEncoding { kUtf8, kCp1252 };

// True when text is well-formed UTF-8 (plain ASCII is).
bool IsValidUtf8(std::string_view text);

// The encoding text was written in: kUtf8 when it is valid UTF-8, kCp1252 otherwise.
TextEncoding EncodingOf(std::string_view text);

// text as UTF-8: itself when valid UTF-8, otherwise read as cp1252. The five bytes cp1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number.
std::string DecodeText(std::string_view text);
// text as UTF-8 read in the given encoding: itself for kUtf8, every byte one character for
// kCp1252 (for a text whose encoding was decided from more than the text itself).
std::string DecodeText(std::string_view text, TextEncoding encoding);

// The longest start of the UTF-8 text utf8 that is at most maxBytes long and ends where a
// character ends: a cut never leaves part of a character.
std::string_view CutAtCharacter(std::string_view utf8, std::size_t maxBytes);

// Tells whether a text given piece by piece is valid UTF-8 without holding it: a character may
// be split between two pieces.
class Utf8Check {
 public:
  void Add(std::string_view piece);
  // Every piece so far was valid UTF-8, and no character is left unfinished.
  bool Valid() const { return valid_ && pending_.empty(); }

 private:
  std::string pending_;  // the bytes of a character begun in an earlier piece
  bool valid_ = true;
};

// utf8 written in encoding: itself for kUtf8; for kCp1252 the cp1252 bytes, or nothing when a
// character has no cp1252 byte (or utf8 is no valid UTF-8).
std::optional<std::string> EncodeText(std::string_view utf8, TextEncoding encoding);

// The UTF-8 text utf8 with every letter's case folded (Unicode case folding), so that texts
// that differ only in case, non-ASCII letters included, become equal.
std::string FoldCase(std::string_view utf8);

// Compares two UTF-8 texts without regard to letter case, non-ASCII letters included ("Ü" and
// "ü").
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
