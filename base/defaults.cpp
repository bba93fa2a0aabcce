/*
 * Keeps the program-wide defaults and the colour map in step with the settings store and the
 * colour-map file. Load reads the colour map, falling back to the default path and then to the
 * built-in colours. It then reads every key with its range and records the text of what it read in
 * stored. Save first lets every value still equal to that record take what the file holds now
 * (TakeOverUnchanged). It then writes the colour map under a lock and, inside one profile batch,
 * each key whose file text differs, and reports all failures in one message. The Keys table drives
 * both the recorded texts and the take-over, so the same keys are compared, merged and written.
 */
#include "base/defaults.h"

#include <strings.h>

#include <functional>
#include <span>

#include "base/messages.h"
#include "base/profile.h"
#include "base/savefile.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/program_path.h"
#include "platform/strings.h"

DefaultValueStruct* g_Defaults = nullptr;

namespace {

// The 24 colours Load falls back to when neither the configured nor the default colour-map file
// yields a colour.
constexpr MapColor kBuiltIn[kBuiltInColors] = {
    {255, 0, 0},   {255, 255, 0}, {0, 255, 0},   {0, 255, 255}, {0, 0, 255},   {255, 0, 255},
    {255, 128, 0}, {128, 255, 0}, {0, 255, 128}, {0, 128, 255}, {128, 0, 255}, {255, 0, 128},
    {255, 64, 0},  {191, 255, 0}, {0, 255, 64},  {0, 191, 255}, {64, 0, 255},  {255, 0, 191},
    {255, 191, 0}, {64, 255, 0},  {0, 255, 191}, {0, 64, 255},  {191, 0, 255}, {255, 0, 64},
};

// Size limit handed to GetString for word-valued keys; kPathSize is the limit for paths and for
// the stored texts that PutText compares.
constexpr std::size_t kWordSize = 41;
constexpr std::size_t kPathSize = 4096;

// The lengths must agree first, so a prefix such as "Man" never matches "Manual"; strncasecmp then
// ignores letter case.
bool SameWord(const std::string& a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Words are the resource texts of their ids, so the settings file holds the text and not the
// number.
std::string Word(int id) { return std::string(platform::LoadString(id)); }

// Any nonzero stored integer counts as set; def becomes 0 or 1.
bool GetFlag(int keyId, bool def) { return g_Profile->GetInt(key::kSection, keyId, def) != 0; }

std::string GetWord(int keyId) {
  std::string w;
  g_Profile->GetString(key::kSection, keyId, w, kWordSize, "");
  return w;
}


// An unknown or empty word reads as SSD, so a misspelt algorithm never fails the load.
int AlgorithmOf(const std::string& word) {
  if (SameWord(word, Word(key::kAlgorithmCrossCorrelation))) return algorithm::kCrossCorrelation;
  if (SameWord(word, Word(key::kAlgorithmManual))) return algorithm::kManual;
  if (SameWord(word, Word(key::kAlgorithmTextureTracking))) return algorithm::kTextureTracking;
  return algorithm::kSSD;
}

// Every id other than the three named ones is written as the SSD word, so an unknown id reads back
// as SSD.
std::string AlgorithmWord(int algorithmId) {
  switch (algorithmId) {
    case algorithm::kManual:
      return Word(key::kAlgorithmManual);
    case algorithm::kCrossCorrelation:
      return Word(key::kAlgorithmCrossCorrelation);
    case algorithm::kTextureTracking:
      return Word(key::kAlgorithmTextureTracking);
    default:
      return Word(key::kAlgorithmSSD);
  }
}

// A shape's number is its word's offset from kShapeFirst; a word matching none gives a filled
// rectangle.
int MarkShapeOf(const std::string& word) {
  for (int s = 0; s < shape::kCount; ++s)
    if (SameWord(word, Word(key::kShapeFirst + s))) return s;
  return shape::kFilledRectangle;
}

using D = DefaultValueStruct;

// One key of the defaults: the text its value is written as, and how a record takes the value
// of another record.
struct DefaultKey {
  int key;
  // The value as the settings file would hold it; Save compares it with stored and PutText
  // compares it with the file.
  std::string (*text)(const D&);
  // Copies only this key's field, so one key can take the file's value while the others keep their
  // edits.
  void (*take)(D& to, const D& from);
};

// Field: a lambda giving the value's place in a record; Format: its text in the settings file.
template <auto Field, auto Format>
DefaultKey Key(int keyId) {
  // Each instantiation makes its own captureless lambdas, which convert to the function pointers
  // of DefaultKey. Field returns a reference, so the same lambda serves both reading and
  // assigning.
  return {keyId, [](const D& d) { return std::string(Format(Field(d))); },
          [](D& to, const D& from) { Field(to) = Field(from); }};
}

constexpr auto kInt = [](int v) { return std::to_string(v); };
constexpr auto kFlag = [](bool v) { return std::string(v ? "1" : "0"); };
// Reals are written in single precision, as they always were.
constexpr auto kReal = [](double v) { return platform::FormatG(static_cast<float>(v)); };
constexpr auto kAlgorithm = [](int v) { return AlgorithmWord(v); };
constexpr auto kTemplateShape = [](int v) {
  // Only two words are written: rectangle gives the first shape word, every other value the second
  // (circle).
  return Word(key::kShapeFirst + (v == shape::kRectangle ? 0 : 1));
};
constexpr auto kMarkShape = [](int v) {
  // An out-of-range mark shape is written as a filled rectangle, the same value MarkShapeOf gives
  // an unknown word.
  return Word(key::kShapeFirst + (v >= 0 && v < shape::kCount ? v : shape::kFilledRectangle));
};

// The keys in the order they are written.
std::span<const DefaultKey> Keys() {
  // Built on the first call and kept; the colour-map path is not in the table, because Save writes
  // it separately with PutText.
  static const DefaultKey keys[] = {
      Key<[](auto& d) -> auto& { return d.defaultAlgorithm; }, kAlgorithm>(
          key::kDefaultAlgorithm),
      Key<[](auto& d) -> auto& { return d.templateXOffset; }, kInt>(key::kTemplateXOffset),
      Key<[](auto& d) -> auto& { return d.templateYOffset; }, kInt>(key::kTemplateYOffset),
      Key<[](auto& d) -> auto& { return d.templateWidth; }, kInt>(key::kTemplateWidth),
      Key<[](auto& d) -> auto& { return d.templateHeight; }, kInt>(key::kTemplateHeight),
      Key<[](auto& d) -> auto& { return d.templateShape; }, kTemplateShape>(
          key::kTemplateShape),
      Key<[](auto& d) -> auto& { return d.horizontalLimit; }, kInt>(key::kHorizontalLimit),
      Key<[](auto& d) -> auto& { return d.verticalLimit; }, kInt>(key::kVerticalLimit),
      Key<[](auto& d) -> auto& { return d.markWidth; }, kInt>(key::kMarkWidth),
      Key<[](auto& d) -> auto& { return d.markHeight; }, kInt>(key::kMarkHeight),
      Key<[](auto& d) -> auto& { return d.markShape; }, kMarkShape>(key::kMarkShape),
      Key<[](auto& d) -> auto& { return d.gammaRed; }, kReal>(key::kGammaFactorRed),
      Key<[](auto& d) -> auto& { return d.gammaGreen; }, kReal>(key::kGammaFactorGreen),
      Key<[](auto& d) -> auto& { return d.gammaBlue; }, kReal>(key::kGammaFactorBlue),
      Key<[](auto& d) -> auto& { return d.linearCorrection; }, kFlag>(
          key::kUseLinearCorrection),
      Key<[](auto& d) -> auto& { return d.tracking.thresholdSSD; }, kInt>(key::kThresholdSSD),
      Key<[](auto& d) -> auto& { return d.tracking.thresholdCross; }, kReal>(
          key::kThresholdCROSS),
      Key<[](auto& d) -> auto& { return d.tracking.adaptTemplate; }, kFlag>(
          key::kAdaptTemplate),
      Key<[](auto& d) -> auto& { return d.tracking.breakOnBadMatch; }, kFlag>(
          key::kBreakOnBadMatch),
      Key<[](auto& d) -> auto& { return d.tracking.autoSingleStep; }, kFlag>(
          key::kAutoSingleStep),
      Key<[](auto& d) -> auto& { return d.tracking.alwaysTrackGrayscale; }, kFlag>(
          key::kAlwaysTrackGrayscale),
  };
  return keys;
}

}  // namespace

// No bounds check: i must be 0 to kBuiltInColors - 1.
MapColor BuiltInColor(int i) { return kBuiltIn[i]; }

std::string DefaultColorMapPath() {
  std::string folder = SettingsFolder();
  if (!folder.empty()) return folder + "/Zorvat.col";
  std::string path = platform::ProgramPath();
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // Only a dot after the last slash is an extension. Example: "/opt/app/track.bin" gives
  // "/opt/app/track.col"; "/opt/v1.2/track" keeps its dot and gives "/opt/v1.2/track.col".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".col";
}

int ReadColorMap(const std::string& path, std::array<MapColor, kMaxMapColors>& colors) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return 0;
  // Whole colours only, capped at kMaxMapColors. Example: 10 bytes give 3 colours and the tenth
  // byte is ignored.
  int count = static_cast<int>(std::min<std::size_t>(bytes.size() / 3, kMaxMapColors));
  for (int i = 0; i < count; ++i) {
    colors[i] = {static_cast<std::uint8_t>(bytes[3 * i]),
                 static_cast<std::uint8_t>(bytes[3 * i + 1]),
                 static_cast<std::uint8_t>(bytes[3 * i + 2])};
  }
  return count;
}

namespace {

std::string ColorMapBytes(const std::array<MapColor, kMaxMapColors>& colors, int count) {
  std::string bytes;
  // count is also capped at kMaxMapColors; a zero or negative count gives no bytes.
  for (int i = 0; i < count && i < kMaxMapColors; ++i) {
    bytes += static_cast<char>(colors[i].red);
    bytes += static_cast<char>(colors[i].green);
    bytes += static_cast<char>(colors[i].blue);
  }
  return bytes;
}

// The colour map as the settings name it: its path, then its bytes.
std::string ColorMapState(const DefaultValueStruct& d) {
  // The '\0' keeps the path and the bytes apart, so a change in either one changes the state. A
  // default-constructed StoredDefaults has an empty colorMap, which TakeOverUnchanged treats as
  // nothing recorded.
  return d.colorMapPath + '\0' + ColorMapBytes(d.colors, d.colorCount);
}

StoredDefaults StateOf(const DefaultValueStruct& d) {
  StoredDefaults state;
  for (const DefaultKey& k : Keys()) state.keys[k.key] = k.text(d);
  state.colorMap = ColorMapState(d);
  return state;
}

std::string StoredText(int keyId) {
  std::string text;
  g_Profile->GetString(key::kSection, keyId, text, kPathSize, "");
  return text;
}

void PutText(int keyId, const std::string& text) {
  // Writes only when the file's text differs, so an unchanged key costs no write and cannot add a
  // failure.
  if (StoredText(keyId) != text) g_Profile->WriteString(key::kSection, keyId, text);
}

// One message for a save that failed: every cause, and where the settings are.
void ReportFailedSave(const std::string& colorError, std::vector<std::string> keyFailures,
                      bool changed) {
  if (colorError.empty() && keyFailures.empty()) return;
  if (!colorError.empty()) keyFailures.insert(keyFailures.begin(), colorError);
  std::string causes;
  for (const std::string& cause : keyFailures) causes += (causes.empty() ? "" : "\n") + cause;
  // Whether any cause besides the colour error remains. Example: only the colour map failed, so
  // the size is 1, which is not above 1, and the message is kColorsNotSaved.
  const bool keysFailed = keyFailures.size() > (colorError.empty() ? 0u : 1u);
  const int text = !keysFailed ? profile_ids::kColorsNotSaved
                   : changed   ? profile_ids::kDefaultsNotSaved
                               : profile_ids::kNothingChangedNotSaved;
  ErrorMessage(profile_ids::kNotSavedCaption, text, causes, g_Profile->FilePath());
}

// Every value still as d last read or wrote it takes the one the settings file holds now.
void TakeOverUnchanged(DefaultValueStruct& d) {
  // Loading into a copy leaves d's own edits alone. That Load may write the default colour-map
  // file when it yields no colours.
  DefaultValueStruct file = d;
  file.Load();
  for (const DefaultKey& k : Keys()) {
    auto was = d.stored.keys.find(k.key);
    // A key counts as unchanged when its text still equals the recorded one; a key with no
    // recorded text never takes over.
    if (was != d.stored.keys.end() && was->second == k.text(d)) k.take(d, file);
  }
  // Path, count and colours are taken over together, and only when neither the path nor the bytes
  // changed here.
  if (!d.stored.colorMap.empty() && d.stored.colorMap == ColorMapState(d)) {
    d.colorMapPath = file.colorMapPath;
    d.colorCount = file.colorCount;
    d.colors = file.colors;
  }
}

// Writes the colour map unless the file holds these colours already, holding its lock from the
// read to the replace; its folder is made when it went. Empty, or the cause naming the file.
std::string WriteColorMapLocked(const std::string& path, const std::string& bytes,
                                platform::FileLock::Clock::time_point until) {
  // A colour map that already holds these colours is left alone (and nothing is made beside
  // it): a shared, write-protected map the user loaded is not reported at every save.
  auto holdsThem = [&path, &bytes] {
    std::string onDisk;
    return platform::ReadWholeFile(path, onDisk) && onDisk == bytes;
  };
  // Checked before locking so that a map already holding these colours needs no lock and gets no
  // write.
  if (holdsThem()) return std::string();
  const platform::FileLock lock(path, until);
  if (!lock.MayWrite()) return LockedCause(path, lock.holder());
  if (holdsThem()) return std::string();  // another program wrote them meanwhile
  std::string error;
  if (platform::MakeFolderOf(path, &error) && platform::WriteFileAtomically(path, bytes, &error))
    return std::string();
  // When the platform gave no cause, a formatted message naming the path stands in for it.
  return error.empty() ? platform::FormatString(31012, path) : error;
}

}  // namespace

bool WriteColorMap(const std::string& path, const std::array<MapColor, kMaxMapColors>& colors,
                   int count) {
  // No lock and no report: used by Load when the map file gave no colours; the result there is
  // ignored.
  return platform::WriteFileAtomically(path, ColorMapBytes(colors, count));
}

bool SaveColorMap(const std::string& path, const std::array<MapColor, kMaxMapColors>& colors,
                  int count) {
  return SaveFile(path, ColorMapBytes(colors, count));
}

void DefaultValueStruct::Load() {
  const std::string defaultPath = DefaultColorMapPath();
  colorMapPath = defaultPath;
  // Without a settings store the default path stands.
  if (g_Profile)
    g_Profile->GetString(key::kSection, key::kDefaultColorMap, colorMapPath, kPathSize,
                         defaultPath);

  colorCount = ReadColorMap(colorMapPath, colors);
  // A configured map that yields no colours falls back to the default file before the built-in
  // colours are used.
  if (colorCount == 0 && colorMapPath != defaultPath) {
    colorMapPath = defaultPath;
    colorCount = ReadColorMap(colorMapPath, colors);
  }
  if (colorCount == 0) {
    std::copy(std::begin(kBuiltIn), std::end(kBuiltIn), colors.begin());
    colorCount = kBuiltInColors;
    // Reached only when both reads gave no colours, so an existing non-empty map is never
    // overwritten here.
    WriteColorMap(colorMapPath, colors, colorCount);  // the file is missing or empty
  }

  // Cleared even when there is no settings store, so old notes never outlive a Load.
  outOfRange.clear();
  if (!g_Profile) return;
  // Both helpers append each value found out of range to outOfRange and return the default
  // instead.
  const auto whole = [this](int keyId, int def, WholeRange r) {
    return GetIntInRange(*g_Profile, keyId, def, r.low, r.high, outOfRange);
  };
  const auto real = [this](int keyId, float def, RealRange r) {
    return GetRealInRange(*g_Profile, keyId, def, r.low, r.high, outOfRange);
  };
  templateXOffset = whole(key::kTemplateXOffset, 0, ranges::kTemplateOffset);
  templateYOffset = whole(key::kTemplateYOffset, 0, ranges::kTemplateOffset);
  templateWidth = whole(key::kTemplateWidth, 8, ranges::kTemplateSize);
  templateHeight = whole(key::kTemplateHeight, 8, ranges::kTemplateSize);
  markWidth = whole(key::kMarkWidth, 7, ranges::kMarkSize);
  markHeight = whole(key::kMarkHeight, 7, ranges::kMarkSize);
  horizontalLimit = whole(key::kHorizontalLimit, 16, ranges::kSearchLimit);
  verticalLimit = whole(key::kVerticalLimit, 16, ranges::kSearchLimit);
  // Only the circle word gives a circle; every other word gives a rectangle.
  templateShape = SameWord(GetWord(key::kTemplateShape), Word(key::kShapeFirst + shape::kCircle))
                      ? shape::kCircle
                      : shape::kRectangle;
  markShape = MarkShapeOf(GetWord(key::kMarkShape));
  defaultAlgorithm = AlgorithmOf(GetWord(key::kDefaultAlgorithm));
  gammaRed = real(key::kGammaFactorRed, 1.0f, ranges::kGammaFactor);
  gammaGreen = real(key::kGammaFactorGreen, 1.0f, ranges::kGammaFactor);
  gammaBlue = real(key::kGammaFactorBlue, 1.0f, ranges::kGammaFactor);
  linearCorrection = GetFlag(key::kUseLinearCorrection, false);
  tracking.thresholdSSD = whole(key::kThresholdSSD, 45, ranges::kThresholdSSD);
  tracking.thresholdCross = real(key::kThresholdCROSS, 0.495f, ranges::kThresholdCross);
  tracking.adaptTemplate = GetFlag(key::kAdaptTemplate, true);
  tracking.breakOnBadMatch = GetFlag(key::kBreakOnBadMatch, true);
  tracking.autoSingleStep = GetFlag(key::kAutoSingleStep, false);
  tracking.alwaysTrackGrayscale = GetFlag(key::kAlwaysTrackGrayscale, true);
  // The record holds texts formatted from the values after range checks, not the raw file text. A
  // value replaced by its default therefore counts as unchanged, and PutText still writes the
  // default's text because the file's differs.
  stored = StateOf(*this);
}

bool DefaultValueStruct::Save(const std::function<bool()>& alsoWrite) {
  // Without a settings store only the colour map is saved, through SaveColorMap, which reports its
  // own failure; alsoWrite's result is not used.
  if (!g_Profile) {
    if (alsoWrite) alsoWrite();
    return SaveColorMap(colorMapPath, colors, colorCount);
  }
  // One wait for another program's lock, shared by the colour map and the settings.
  const auto until = platform::FileLock::Clock::now() + std::chrono::seconds(1);
  g_Profile->CollectFailures();
  g_Profile->BeginBatch();
  // Runs inside the batch, so its writes commit with the keys and its failures land in the same
  // list; it is not called when empty.
  bool changed = alsoWrite && alsoWrite();
  // What the settings hold now: what this instance left unchanged takes it over. A file that
  // is gone or cannot be read holds nothing to take over.
  std::string settings;
  // The text read is not used; the read only tells whether there is a file to take values over
  // from.
  if (platform::ReadWholeFile(g_Profile->FilePath(), settings)) TakeOverUnchanged(*this);

  // Written before the change test; a lock or write failure leaves colorsWritten false.
  const std::string colorError =
      WriteColorMapLocked(colorMapPath, ColorMapBytes(colors, colorCount), until);
  const bool colorsWritten = colorError.empty();
  // Compared after the take-over, so values taken from the file do not count as changes.
  changed =
      changed || StateOf(*this).keys != stored.keys || ColorMapState(*this) != stored.colorMap;

  PutText(key::kDefaultColorMap, colorMapPath);
  for (const DefaultKey& k : Keys()) PutText(k.key, k.text(*this));
  std::string app = GetAppDataFolder();
  // The initial path is filled in only while the file holds none for it.
  if (StoredText(key::kInitialPath).empty() && !app.empty())
    PutText(key::kInitialPath, app + "/Harvelund/Zorvatrack");
  g_Profile->CommitBatch(until);
  const std::vector<std::string> keyFailures = g_Profile->TakeFailures();
  ReportFailedSave(colorError, keyFailures, changed);
  // Keys not written stay counted as changed here, so that a later save tries them again.
  if (keyFailures.empty()) stored.keys = StateOf(*this).keys;
  // On failure the colour map keeps its old record, so the next Save sees it as changed and tries
  // again.
  if (colorsWritten) stored.colorMap = ColorMapState(*this);
  return colorsWritten;
}

void DefaultValueStruct::ResetToDefaultValues() {
  const std::string path = colorMapPath;
  const int count = colorCount;
  const auto map = colors;
  // The record survives the reset, so a later Save treats the reset values as changes against the
  // file.
  StoredDefaults kept = std::move(stored);
  *this = DefaultValueStruct{};
  stored = std::move(kept);
  // Differs from TrackingOptions' own default of true.
  tracking.alwaysTrackGrayscale = false;  // "Default values" turns grey-scale tracking off
  colorMapPath = path;
  colorCount = count;
  colors = map;
}
