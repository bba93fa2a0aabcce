/*
 * Detects the byte-order mark at a file's start and strips it: only the UTF-8 mark has a length to
 * remove, while a UTF-16 mark makes ReadTextFile refuse the file. The refusal message is built
 * from a string id and shown through the message service.
 */
#include "platform/textfile.h"

#include <utility>

#include "platform/files.h"
#include "platform/message_service.h"
#include "platform/strings.h"

namespace platform {

TextMark MarkOf(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return TextMark::kUtf8;
  const std::string_view two = bytes.substr(0, 2);
  // Both byte orders count as UTF-16; their MarkLength is 0, so TakeMark leaves those bytes in the
  // text.
  if (two == "\xFF\xFE" || two == "\xFE\xFF") return TextMark::kUtf16;
  return TextMark::kNone;
}

std::size_t MarkLength(TextMark mark) { return mark == TextMark::kUtf8 ? kUtf8Mark.size() : 0; }

// Without a mark the text decides: a lone byte 0xE9, invalid as UTF-8, gives kCp1252.
TextEncoding MarkedText::Encoding() const {
  return mark == TextMark::kUtf8 ? TextEncoding::kUtf8 : EncodingOf(text);
}

MarkedText TakeMark(std::string_view bytes) {
  const TextMark mark = MarkOf(bytes);
  return {mark, bytes.substr(MarkLength(mark))};
}

bool ReadTextFile(const std::string& path, std::string& out, TextMark* mark) {
  out.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  const TextMark found = MarkOf(bytes);
  if (mark) *mark = found;
  // out was cleared at the start, so a refused UTF-16 file leaves it empty.
  if (found == TextMark::kUtf16) return false;
  bytes.erase(0, MarkLength(found));
  out = std::move(bytes);
  return true;
}

std::string Utf16Refusal(const std::string& path) { return FormatString(text_ids::kUtf16, path); }

// With no message service installed nothing is shown.
void ReportUtf16(const std::string& path) {
  if (MessageService* service = GetMessageService())
    service->Show(MessageKind::kError, std::string(LoadString(text_ids::kInputOutputError)),
                  Utf16Refusal(path));
}

}  // namespace platform
