/*
 * Converts text between cp1252 bytes and UTF-8, checks UTF-8 whole or piece by piece, cuts UTF-8
 * at character ends and folds letter case. NextCharacter is the one strict UTF-8 decoder:
 * IsValidUtf8, EncodeText and Utf8Check all judge a sequence by it. Decoding cp1252 runs each byte
 * through Cp1252Character and then AppendUtf8; encoding runs NextCharacter and then Cp1252Byte,
 * which reverses the same table. Utf8Check alone keeps state between calls: a character split
 * across pieces waits in pending_ until LengthFromLead says it is complete.
 */
#include "platform/textcodec.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {
namespace {

// The characters of cp1252's bytes 0x80 to 0x9F; the unassigned ones keep their own number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80 to 0x9F a cp1252 byte is the character of the same number, e.g. 0xE9 gives U+00E9.
char32_t Cp1252Character(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

// Example: U+00E9 is below 0x800, so it becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29); U+20AC
// takes three bytes, E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character at text[at] and its length in bytes; length 0 for a malformed sequence
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::pair<char32_t, std::size_t> NextCharacter(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0, lowest = 0;
  // Leads 0xC0 and 0xC1 fall through to the refusal, since they could only begin overlong two-byte
  // forms; so do continuation bytes (0x80 to 0xBF) and 0xF5 and above.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, lowest = 0x10000;
  } else {
    return {0, 0};
  }
  // A sequence the text ends in the middle of is malformed here.
  if (at + length > text.size()) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // The lowest value catches overlong three- and four-byte forms: E0 80 80 decodes to 0, below
  // 0x800.
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, length};
}

// The length of the character that lead begins; 0 when it begins none.
std::size_t LengthFromLead(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Because the table keeps the five unassigned bytes as their own numbers, U+0081 goes back to 0x81
// and every decoded cp1252 text returns to its bytes; a character such as U+0080 that no byte
// decodes to gets none.
std::optional<unsigned char> Cp1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = NextCharacter(text, at).second;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

TextEncoding EncodingOf(std::string_view text) {
  return IsValidUtf8(text) ? TextEncoding::kUtf8 : TextEncoding::kCp1252;
}

std::string DecodeText(std::string_view text) { return DecodeText(text, EncodingOf(text)); }

std::string DecodeText(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (char byte : text) AppendUtf8(out, Cp1252Character(static_cast<unsigned char>(byte)));
  return out;
}

std::optional<std::string> EncodeText(std::string_view utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto [c, length] = NextCharacter(utf8, at);
    if (length == 0) return std::nullopt;
    const auto byte = Cp1252Byte(c);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    at += length;
  }
  return out;
}

// Example: "é" is C3 A9; with maxBytes 1 the byte at 1 is a continuation, so end steps back to 0
// and the result is empty. Reading utf8[end] is in range because size exceeds maxBytes.
std::string_view CutAtCharacter(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  std::size_t end = maxBytes;
  // Continuation bytes (10xxxxxx) belong to the character before them.
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return utf8.substr(0, end);
}

void Utf8Check::Add(std::string_view piece) {
  std::size_t at = 0;
  // A character begun in the last piece is finished first.
  if (!pending_.empty()) {
    const std::size_t length = LengthFromLead(static_cast<unsigned char>(pending_[0]));
    const std::size_t take = std::min(length - pending_.size(), piece.size());
    pending_.append(piece.substr(0, take));
    at = take;
    // The piece ran out before the character ended; the bytes wait in pending_ for the next piece,
    // and valid_ is judged only once the character is whole.
    if (pending_.size() < length) return;
    valid_ = valid_ && NextCharacter(pending_, 0).second == length;
    pending_.clear();
  }
  // Once valid_ is false the rest is not examined; it never turns true again.
  while (valid_ && at < piece.size()) {
    const std::size_t length = LengthFromLead(static_cast<unsigned char>(piece[at]));
    if (length == 0) {
      valid_ = false;
    } else if (at + length > piece.size()) {
      // Example: a piece ending in C3 leaves C3 pending, and a next piece beginning with A9
      // completes "é".
      pending_.assign(piece.substr(at));
      return;
    } else {
      valid_ = NextCharacter(piece, at).second == length;
      at += length;
    }
  }
}

std::string FoldCase(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
      .toCaseFolded()
      .toStdString();
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return FoldCase(a) == FoldCase(b);
}

}  // namespace platform
