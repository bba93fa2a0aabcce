#include "analysis/import/daqimport.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "analysis/analysis_ids.h"
#include "base/filename.h"
#include "base/messages.h"
#include "base/profile.h"
#include "platform/linereader.h"
#include "platform/numbers.h"

namespace fs = std::filesystem;

namespace {

// What a line of an ASCII data file contributes to its value; the rest of a longer line is
// passed over.
constexpr std::size_t kMaxLine = 99;
constexpr std::size_t kBinaryChunk = 1 << 16;  // samples read at a time

struct HeaderKey {
  const char* key;
  int missingText;
};
constexpr HeaderKey kRate{"DAQ_SPF:", daq_ids::kNoRate};
constexpr HeaderKey kFormat{"DAQ_FORMAT:", daq_ids::kNoFormat};
constexpr HeaderKey kPolarity{"DAQ_POLARITY:", daq_ids::kNoSign};

std::string FolderOf(const std::string& path) { return FileName(path).Folder(); }

std::string ProfileFolder(int key) {
  std::string folder;
  if (g_Profile) g_Profile->GetString(key::kSection, key, folder, 4096, "");
  return folder;
}

void KeepFolder(int key, const std::string& path) {
  if (g_Profile) g_Profile->WriteString(key::kSection, key, FolderOf(path));
}

// Moves the reader behind the first occurrence of the key, compared in upper case; false when
// the file ends first.
bool FindKey(platform::LineReader& in, std::string_view key) {
  if (!in.Rewind()) return false;
  std::string window;
  window.reserve(key.size() + 1);
  for (int c; (c = in.Get()) >= 0;) {
    window.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (window.size() > key.size()) window.erase(window.begin());
    if (window == key) return true;
  }
  return false;
}

// The next white-space-delimited word; a word longer than DaqImport::kMaxWord comes back
// empty (no value the reader knows is that long).
std::string ReadWord(platform::LineReader& in) {
  int c = in.Get();
  while (c >= 0 && std::isspace(static_cast<unsigned char>(c))) c = in.Get();
  std::string word;
  bool tooLong = false;
  for (; c >= 0 && !std::isspace(static_cast<unsigned char>(c)); c = in.Get()) {
    if (word.size() < DaqImport::kMaxWord)
      word.push_back(static_cast<char>(c));
    else
      tooLong = true;
  }
  return tooLong ? std::string() : word;
}

// The rates an acquisition can have against a video: from one sample in a million frames to a
// billion samples a frame. Anything else (0, negative, no number) cannot place the samples.
constexpr double kMinSamplesPerFrame = 1e-6;
constexpr double kMaxSamplesPerFrame = 1e9;

std::optional<double> SamplesPerFrame(const std::string& word) {
  double spf = 0.0;
  if (word.find(',') != std::string::npos) {
    // A decimal comma, as the sample lines of the same system have it: the whole word must be
    // that number, so "2,5" is never cut off at the comma.
    const std::optional<platform::TypedNumber> n = platform::ReadTypedNumber(word, true);
    if (!n) return std::nullopt;
    spf = n->value;
  } else {
    if (platform::NumberPrefixLength(word) == 0) return std::nullopt;
    spf = platform::ParseDouble(word);
  }
  if (!(spf >= kMinSamplesPerFrame && spf <= kMaxSamplesPerFrame)) return std::nullopt;
  return spf;
}

bool IsSpace(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The value lines of an ASCII data file, one at a time: a line's leading blanks are passed over,
// at most kMaxLine characters of the rest are kept, and lines of white space alone are counted
// but not returned.
class ValueLines {
 public:
  explicit ValueLines(platform::LineReader& in) : in_(in) {}

  // The next line that holds more than white space; false at the end of the file.
  bool Next() {
    blanks_ = 0;
    for (int c = in_.Peek(); c >= 0; c = in_.Peek()) {
      ++number_;
      if (ReadOne()) return true;
      if (blanks_++ == 0) firstBlank_ = number_;
    }
    return false;
  }
  const std::string& Text() const { return text_; }
  // More than white space follows the kept characters on the line.
  bool More() const { return more_; }
  std::int64_t Number() const { return number_; }
  // The blank lines right before this one, and the number of the first of them.
  std::int64_t Blanks() const { return blanks_; }
  std::int64_t FirstBlank() const { return firstBlank_; }

 private:
  // Reads one line through its end; true when it holds more than white space.
  bool ReadOne() {
    text_.clear();
    more_ = false;
    int c = in_.Get();
    while (c >= 0 && c != '\n' && IsSpace(c)) c = in_.Get();
    for (; c >= 0 && c != '\n'; c = in_.Get()) {
      if (text_.size() < kMaxLine)
        text_.push_back(static_cast<char>(c));
      else if (!IsSpace(c))
        more_ = true;
    }
    return !text_.empty();
  }

  platform::LineReader& in_;
  std::string text_;
  bool more_ = false;
  std::int64_t number_ = 0;
  std::int64_t blanks_ = 0;
  std::int64_t firstBlank_ = 0;
};

// Notes a line not taken as it stands: the first one is named.
void NoteLine(DaqLineReport& report, std::int64_t count, std::int64_t line,
              const std::string& text) {
  if (report.count == 0) {
    report.firstLine = line;
    report.firstText = text;
  }
  report.count += count;
}

// A line's text as a message shows it: a tab becomes a blank, other control characters '?'.
std::string Printable(std::string text) {
  while (!text.empty() && IsSpace(text.back())) text.pop_back();
  for (char& c : text)
    if (c == '\t')
      c = ' ';
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '?';
  return text;
}

bool IsFloat(double v) { return std::fabs(v) < FLT_MAX; }

}  // namespace

void DaqImport::Fail(int textId, const std::string& path) {
  dataPath_.clear();
  ErrorMessage(analysis_ids::kDisplayFailure, textId, path);
}

double DaqImport::Dropped() {
  dataPath_.clear();
  return 1.0;
}

std::ifstream DaqImport::OpenBinary() {
  std::ifstream in(dataPath_, std::ios::binary);
  if (!in.is_open()) Fail(daq_ids::kCannotOpen, std::string(dataPath_));
  return in;
}

platform::LineReader DaqImport::OpenText() {
  platform::LineReader in(dataPath_);
  // A UTF-16 file was refused with its own message.
  if (in.IsUtf16())
    dataPath_.clear();
  else if (!in.IsOpen())
    Fail(daq_ids::kCannotOpen, std::string(dataPath_));
  return in;
}

void DaqImport::ChooseDataFile(DaqFileDialogs& dialogs) {
  dataPath_.clear();
  descriptionPath_.clear();
  std::optional<std::string> chosen =
      dialogs.ChooseDataFile(ProfileFolder(key::kInitialImportdataPath));
  if (!chosen || chosen->empty()) return;
  dataPath_ = *chosen;
  KeepFolder(key::kInitialImportdataPath, dataPath_);
}

std::optional<std::string> DaqImport::FindDescriptionBeside(const std::string& dataPath) {
  const fs::path data(dataPath);
  const std::string stem = data.stem().string();
  std::string ext = data.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::error_code error;
  fs::directory_iterator it(data.has_parent_path() ? data.parent_path() : fs::path("."), error);
  if (error) return std::nullopt;
  // The candidates' extensions in the order they are preferred.
  const bool lowerData = !ext.empty() && std::all_of(ext.begin(), ext.end(), [](char c) {
    return !std::isupper(static_cast<unsigned char>(c));
  });
  std::optional<std::string> best;
  int bestRank = 3;
  for (const fs::directory_entry& entry : it) {
    const fs::path name = entry.path().filename();
    if (name.stem().string() != stem) continue;
    std::string candidate = name.extension().string();
    if (candidate.size() != 4) continue;
    candidate.erase(0, 1);
    std::string upper = candidate;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "DQS" || !entry.is_regular_file(error)) continue;
    const int rank = candidate == "DQS" ? 0 : (lowerData && candidate == "dqs") ? 1 : 2;
    if (rank < bestRank || (rank == bestRank && best && entry.path().string() < *best)) {
      best = entry.path().string();
      bestRank = rank;
    }
  }
  return best;
}

double DaqImport::ReadDescription(DaqFileDialogs& dialogs) {
  platform::LineReader in;
  if (std::optional<std::string> beside = FindDescriptionBeside(dataPath_)) {
    descriptionPath_ = *beside;
    in = platform::LineReader(descriptionPath_);
  }
  // A UTF-16 description was refused with its message: another is not asked for.
  if (in.IsUtf16()) return Dropped();
  if (!in.IsOpen()) {
    std::optional<std::string> chosen =
        dialogs.ChooseDescriptionFile(ProfileFolder(key::kInitialImportdataDescrPath));
    if (!chosen || chosen->empty()) {
      dataPath_.clear();
      ErrorMessage(analysis_ids::kDisplayFailure, daq_ids::kNoAbscissaSizing);
      return 1.0;
    }
    descriptionPath_ = *chosen;
    KeepFolder(key::kInitialImportdataDescrPath, descriptionPath_);
    in = platform::LineReader(descriptionPath_);
    if (in.IsUtf16()) return Dropped();
    if (!in.IsOpen()) {
      Fail(daq_ids::kCannotOpen, descriptionPath_);
      return 1.0;
    }
  }
  return ReadHeader(in);
}

double DaqImport::ReadHeader(platform::LineReader& in) {
  if (!FindKey(in, kRate.key)) {
    Fail(kRate.missingText, descriptionPath_);
    return 1.0;
  }
  const std::optional<double> spf = SamplesPerFrame(ReadWord(in));
  if (!spf) {
    // No positive rate: the samples cannot be placed on the frame axis.
    dataPath_.clear();
    ErrorMessage(analysis_ids::kDisplayFailure, daq_ids::kNoAbscissaSizing);
    return 1.0;
  }
  if (!FindKey(in, kFormat.key)) {
    Fail(kFormat.missingText, descriptionPath_);
    return 1.0;
  }
  const std::string format = ReadWord(in);
  if (format == "BINARY") {
    format_ = kBinary;
  } else if (format == "ASCII") {
    format_ = kAscii;
  } else {
    // Reading a file in a format it does not have would show nonsense: no format, no import.
    Fail(kFormat.missingText, descriptionPath_);
    return 1.0;
  }
  if (!FindKey(in, kPolarity.key)) {
    Fail(kPolarity.missingText, descriptionPath_);
    return 1.0;
  }
  bipolar_ = ReadWord(in) == "BI";
  return *spf;
}

int DaqImport::CountValues() {
  if (format_ == kBinary) {
    if (!OpenBinary().is_open()) return 0;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(dataPath_, error);
    const std::uintmax_t count = error ? 0 : size / 2;
    if (count <= kMaxSamples) return static_cast<int>(count);
    // Refused before anything is allocated: the message names the count and the limit.
    const std::string path = dataPath_;
    dataPath_.clear();
    ErrorMessage(analysis_ids::kDisplayFailure, daq_ids::kTooManySamples, path,
                 static_cast<long long>(count), static_cast<long long>(kMaxSamples));
    return 0;
  }
  platform::LineReader in = OpenText();
  if (!in.IsOpen()) return 0;
  // A text file is counted no further than the limit: counting on would only cost time.
  std::int64_t count = 0;
  ValueLines lines(in);
  while (count <= kMaxSamples && lines.Next()) ++count;
  if (count <= kMaxSamples) return static_cast<int>(count);
  const std::string path = dataPath_;
  dataPath_.clear();
  ErrorMessage(analysis_ids::kDisplayFailure, daq_ids::kMoreThanMaxSamples, path,
               static_cast<long long>(kMaxSamples));
  return 0;
}

int DaqImport::ReadValues(float* values, int count) {
  int read = 0;
  if (format_ == kBinary) {
    std::ifstream in = OpenBinary();
    if (!in.is_open()) return 0;
    std::vector<unsigned char> bytes;
    while (read < count) {
      const int n = static_cast<int>(std::min<std::size_t>(count - read, kBinaryChunk));
      bytes.resize(2 * static_cast<std::size_t>(n));
      in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      const int got = static_cast<int>(in.gcount() / 2);
      for (int i = 0; i < got; ++i) {
        const unsigned word = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        values[read + i] = bipolar_ ? static_cast<float>(static_cast<std::int16_t>(word))
                                    : static_cast<float>(word);
      }
      read += got;
      if (got < n) break;
    }
  } else {
    platform::LineReader in = OpenText();
    if (!in.IsOpen()) return 0;
    lineReport_ = {};
    ValueLines lines(in);
    while (read < count && lines.Next()) {
      // Blank lines before the first value move nothing: only those between values are told.
      if (read > 0 && lines.Blanks() > 0) {
        NoteLine(lineReport_, lines.Blanks(), lines.FirstBlank(), std::string());
        lineReport_.blankSkipped = true;
      }
      const DaqLineValue v = ReadLineValue(lines.Text(), lines.More());
      values[read++] = v.value;
      if (v.kind == DaqLineValue::kNumber) continue;
      NoteLine(lineReport_, 1, lines.Number(), Printable(lines.Text()));
      (v.kind == DaqLineValue::kNoNumber ? lineReport_.readAsZero : lineReport_.firstNumberRead) =
          true;
    }
  }
  if (read < count) ErrorMessage(analysis_ids::kDisplayFailure, daq_ids::kIncomplete, dataPath_);
  return read;
}

DaqLineValue DaqImport::ReadLineValue(const std::string& line, bool more) {
  double v = 0.0;
  if (!more && platform::TryParseDouble(line, v) && IsFloat(v))
    return {static_cast<float>(v), DaqLineValue::kNumber};
  // A decimal comma, as an acquisition system set to a German or French locale writes it.
  if (!more && line.find(',') != std::string::npos) {
    const std::optional<platform::TypedNumber> n = platform::ReadTypedNumber(line, true);
    if (n && IsFloat(n->value)) return {static_cast<float>(n->value), DaqLineValue::kNumber};
  }
  const float value = ParseValue(line);
  const bool number =
      platform::NumberPrefixLength(line) > 0 && IsFloat(platform::ParseDouble(line));
  return {value, number ? DaqLineValue::kFirstNumber : DaqLineValue::kNoNumber};
}

void DaqImport::ReportLinesNotTaken() const {
  const DaqLineReport& r = lineReport_;
  if (r.count == 0) return;
  std::string text =
      platform::FormatString(daq_ids::kLinesNotTaken, dataPath_, static_cast<long long>(r.count),
                             static_cast<long long>(r.firstLine), r.firstText);
  const std::pair<bool, int> treatments[] = {{r.readAsZero, daq_ids::kReadAsZero},
                                             {r.firstNumberRead, daq_ids::kFirstNumberRead},
                                             {r.blankSkipped, daq_ids::kBlankSkipped}};
  for (const auto& [happened, id] : treatments)
    if (happened) text += "\n" + std::string(platform::LoadString(id));
  ShowErrorMessage(std::string(platform::LoadString(analysis_ids::kDisplayFailure)), text);
}

float DaqImport::ParseValue(const std::string& line) {
  const double v = platform::ParseDouble(line);
  if (!(std::fabs(v) < FLT_MAX)) return 0.0f;
  // The largest float is the missing value: no sample may become one.
  const float f = static_cast<float>(v);
  return std::fabs(f) < FLT_MAX ? f : 0.0f;
}
