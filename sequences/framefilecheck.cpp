/*
 * Compares a frame file's size with the description ReadDSC read and puts any disagreement into
 * one warning. FrameFileDisagreement derives the frame size from the described width, height and
 * colour space, counts whole frames and stray bytes, and checks the FRAMES entry and each entry of
 * kNumbers for text that does not parse whole. WarnOfFrameFileDisagreement shows that text when it
 * is not empty.
 */
#include "sequences/framefilecheck.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/messages.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace {

// Ids of the message texts, taken through LoadString and FormatString.
constexpr int kCaption = 31094, kHead = 31096, kHolds = 31097, kLeftOver = 31098,
              kFramesDiffer = 31099, kNotWhollyANumber = 31100, kDescriptionSays = 31101,
              kProgramReads = 31105, kNoEntry = 31109;

// Longest entry text taken into the message.
constexpr std::size_t kTextSize = 200;

enum class NumberKind { kInteger, kReal, kSize };

// The number entries of a description, and where ReadDSC keeps what it read of each (null:
// RESOLUTION and FRAMES, kept as integers).
struct NumberEntry {
  const char* tag;
  NumberKind kind;
  float FS_Data::*value;
};
constexpr NumberEntry kNumbers[] = {
    {"RESOLUTION", NumberKind::kSize, nullptr},
    {"FRAMES/S", NumberKind::kReal, &FS_Data::framesPerSecond},
    {"FRAMES", NumberKind::kInteger, nullptr},
    {"FIRSTFRAME", NumberKind::kReal, &FS_Data::firstFrame},
    {"TRIGGER", NumberKind::kReal, &FS_Data::trigger},
    {"UNITS", NumberKind::kReal, &FS_Data::units},
    {"ASPECT", NumberKind::kReal, &FS_Data::aspect},
};

// No entry gives nullopt, kept apart from an entry whose text is empty; kTextSize is passed as
// GetString's limit.
std::optional<std::string> EntryText(DSCParser& description, const char* tag) {
  std::string text;
  if (!description.GetString(tag, text, kTextSize, "")) return std::nullopt;
  return text;
}

// "<integer> x <integer>", blanks around each part.
bool WholeSize(std::string_view text) {
  // Splits at the first x or X, and both sides must parse whole as integers: "640x480" passes,
  // "640 by 480" fails.
  const std::size_t x = text.find_first_of("xX");
  int width = 0, height = 0;
  return x != std::string_view::npos && platform::TryParseInt(text.substr(0, x), width) &&
         platform::TryParseInt(text.substr(x + 1), height);
}

bool WhollyANumber(NumberKind kind, std::string_view text) {
  int integer = 0;
  double real = 0.0;
  switch (kind) {
    case NumberKind::kInteger:
      return platform::TryParseInt(text, integer);
    case NumberKind::kReal:
      return platform::TryParseDouble(text, real);
    case NumberKind::kSize:
      return WholeSize(text);
  }
  return false;
}

// What was read of the entry, as the program shows a number.
std::string ValueRead(const NumberEntry& entry, const FS_Data& data) {
  // A float field shows as FormatG prints it, RESOLUTION as width x height, FRAMES as its integer.
  if (entry.value) return platform::FormatG(platform::FloatAsDecimal(data.*entry.value));
  if (entry.kind == NumberKind::kSize) return platform::Format("%dx%d", data.width, data.height);
  return std::to_string(data.frames);
}

const char* ColourSpace(const FS_Data& data) { return data.colour == 1 ? "RGB" : "GREY"; }

std::string Quoted(const std::optional<std::string>& text) {
  // A missing entry shows as the no-entry text instead of quotes.
  return text ? "\"" + *text + "\"" : std::string(platform::LoadString(kNoEntry));
}

}  // namespace

std::string FrameFileDisagreement(const std::string& framePath, DSCParser& description,
                                  const FS_Data& data, std::int64_t fileBytes) {
  // Three bytes per pixel for RGB, one for grey, in 64 bits: a 640 x 480 RGB frame is 921600
  // bytes, so a 2000000-byte file holds 2 whole frames and 156800 left over.
  const std::int64_t frameBytes =
      std::int64_t{data.width} * data.height * (data.colour == 1 ? 3 : 1);
  // Without a positive frame size or a known file size there is nothing to compare.
  if (frameBytes <= 0 || fileBytes < 0) return {};
  const long long wholeFrames = fileBytes / frameBytes;
  const long long leftOver = fileBytes % frameBytes;

  std::string findings;
  if (leftOver > 0) findings += platform::FormatString(kLeftOver, leftOver) + "\n";
  const std::optional<std::string> frames = EntryText(description, "FRAMES");
  // The count is only disputed when the description has a FRAMES entry.
  if (frames && data.frames != wholeFrames)
    findings += platform::FormatString(kFramesDiffer, data.frames, wholeFrames) + "\n";
  for (const NumberEntry& entry : kNumbers) {
    const std::optional<std::string> text = EntryText(description, entry.tag);
    if (text && !WhollyANumber(entry.kind, *text)) {
      findings +=
          platform::FormatString(kNotWhollyANumber, entry.tag, *text, ValueRead(entry, data)) +
          "\n";
    }
  }
  // The context paragraphs are built only when something disagrees.
  if (findings.empty()) return {};

  const std::string says =
      platform::FormatString(kDescriptionSays, Quoted(EntryText(description, "RESOLUTION")),
                             Quoted(EntryText(description, "COLORSPACE")), Quoted(frames),
                             Quoted(EntryText(description, "FRAMES/S")));
  const std::string holds = platform::FormatString(
      kHolds, static_cast<long long>(fileBytes), wholeFrames, data.width, data.height,
      ColourSpace(data), static_cast<long long>(frameBytes), leftOver);
  // Frame numbers are ints: a file of tiny frames longer than that many is read that far.
  const std::string reads = platform::FormatString(
      kProgramReads, std::min<long long>(wholeFrames, INT32_MAX), data.width, data.height,
      ColourSpace(data), platform::FormatG(platform::FloatAsDecimal(data.framesPerSecond)));
  // Heading naming both files, what the description says, what the file holds, the findings one
  // per line, then what the program reads.
  return platform::FormatString(kHead, framePath, description.Path()) + "\n\n" + says + "\n" +
         holds + "\n\n" + findings + "\n" + reads;
}

bool WarnOfFrameFileDisagreement(const std::string& framePath, DSCParser& description,
                                 const FS_Data& data, std::int64_t fileBytes) {
  const std::string text = FrameFileDisagreement(framePath, description, data, fileBytes);
  if (text.empty()) return false;
  ShowErrorMessage(std::string(platform::LoadString(kCaption)), text);
  return true;
}
