#pragma once

// DefaultValueStruct: the program-wide defaults that new object sequences and the tracking
// commands start from, the tracking options, and the colour map of predefined object colours.
// Loaded from the settings (g_Profile) and the colour-map file; saved back at exit and by the
// OK buttons of the presettings and colour-map dialogs.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/profile.h"

// One colour of the colour map: red, green, blue.
struct MapColor {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const MapColor&, const MapColor&) = default;
};

inline constexpr int kMaxMapColors = 236;
inline constexpr int kBuiltInColors = 24;

// Tracking algorithms by their command ids.
namespace algorithm {
inline constexpr int kSSD = 25205, kCrossCorrelation = 25206, kTextureTracking = 25207,
                     kManual = 25208;
}

// Marker shapes 0..8; their words are strings 3022..3030.
namespace shape {
inline constexpr int kRectangle = 0, kCircle = 1, kFilledRectangle = 7, kFilledCircle = 8,
                     kCount = 9;
}

// The ranges of the numbers the defaults keep: the settings' reading and the presettings dialog
// take the same, so a number the dialog takes is the number read back.
struct WholeRange {
  int low, high;
};
struct RealRange {
  double low, high;
  int decimals;  // as the dialog shows the number
};
namespace ranges {
inline constexpr WholeRange kTemplateSize{1, 50}, kTemplateOffset{-99, 99}, kMarkSize{1, 99},
    kSearchLimit{1, 50}, kThresholdSSD{0, 255};
inline constexpr RealRange kThresholdCross{-1.0, 1.0, 3};
// Wider than the gamma dialog's 0.25 to 2: every factor it sets is read back as it is.
inline constexpr RealRange kGammaFactor{1e-3, 1e3, 2};
}  // namespace ranges

struct TrackingOptions {
  int thresholdSSD = 45;
  double thresholdCross = 0.495;
  bool adaptTemplate = true;
  bool breakOnBadMatch = true;
  bool autoSingleStep = false;
  bool alwaysTrackGrayscale = true;
};

// What the settings file held for each key (as written there) and for the colour map (its path
// and bytes) when this instance last read or wrote them: a value that still equals it was not
// changed here, so a save takes the file's value, which another running instance may have set.
struct StoredDefaults {
  std::map<int, std::string> keys;
  std::string colorMap;
};

struct DefaultValueStruct {
  std::string colorMapPath;
  int colorCount = kBuiltInColors;
  int markWidth = 7;
  int markHeight = 7;
  int markShape = shape::kFilledRectangle;
  int horizontalLimit = 16;
  int verticalLimit = 16;
  int templateWidth = 8;
  int templateHeight = 8;
  int templateXOffset = 0;
  int templateYOffset = 0;
  int templateShape = shape::kRectangle;
  int defaultAlgorithm = algorithm::kSSD;
  double gammaRed = 1.0;
  double gammaGreen = 1.0;
  double gammaBlue = 1.0;
  bool linearCorrection = false;

  TrackingOptions tracking;
  std::array<MapColor, kMaxMapColors> colors{};
  StoredDefaults stored;
  // The numbers the last Load found outside their ranges (their defaults were taken).
  std::vector<RangeNote> outOfRange;

  // Fills everything from the settings and the colour-map file. A missing or empty colour map
  // gives the built-in colours; the default file is written only when it does not exist yet or
  // is empty, so a user's colours are never overwritten unasked. Settings out of their ranges
  // take their defaults, each noted in outOfRange for the program to tell (TellOutOfRange).
  void Load();
  // Writes what this instance changed since it last read or wrote the settings: the colour map
  // (unless the file holds these colours already) and the keys. Every value it did not change
  // takes the one the settings file holds now (another running instance may have changed it),
  // and the file is left holding every key. A failure is told in one message, naming the
  // causes and the settings file, and says that changed settings are lost only when a setting
  // was changed here; false when the colour map could not be written (the keys are written all
  // the same). alsoWrite writes further settings (the units, at the end of the program) whose
  // failures are told in the same message; it returns whether one of them was changed. The
  // colour map and all keys are written each under one lock of their file (platform::FileLock),
  // with one wait of a second in all for another program that holds them.
  bool Save(const std::function<bool()>& alsoWrite = {});
  // The values of the presettings dialog's "Default values" (colour map untouched).
  void ResetToDefaultValues();
};

// The built-in colour i (0..23).
MapColor BuiltInColor(int i);

// The default colour-map path: the settings folder + "/Zorvat.col", or the program's path with
// ".col" when there is no settings folder.
std::string DefaultColorMapPath();

// Reads up to 236 colours (three bytes each; a trailing incomplete colour is ignored) into
// colors; returns how many were read (0 when the file is missing or empty).
int ReadColorMap(const std::string& path, std::array<MapColor, kMaxMapColors>& colors);
// Writes count colours, three bytes each; false on failure (the old file then stays).
bool WriteColorMap(const std::string& path, const std::array<MapColor, kMaxMapColors>& colors,
                   int count);
// WriteColorMap for a save the user asked for: a failure is reported with its cause.
bool SaveColorMap(const std::string& path, const std::array<MapColor, kMaxMapColors>& colors,
                  int count);

// The program's one instance, made after the settings store.
extern DefaultValueStruct* g_Defaults;
