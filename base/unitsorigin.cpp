/*
 * Converts values between internal units and the display units chosen in UnitsOrigin, and reads
 * and writes those choices as words in the settings. Lengths are multiplied by kFactors, indexed
 * by unit. Times convert between frame numbers and ms, s or h using fps, and degrees convert from
 * radians; any other unit passes values unchanged. Read matches stored words case-insensitively
 * against the unit-name strings. Write puts back only words that differ and reports whether the
 * choices differ from what the settings held.
 */
#include "base/unitsorigin.h"

#include <strings.h>

#include <cmath>

#include "base/profile.h"
#include "platform/strings.h"

UnitsOrigin g_UnitsOrigin;

namespace {

// Factors from millimetres to unit u, indexed as the unit list; pixel's 1.0 leaves millimetres as
// they are. Example: 25.4 mm times 0.03937 in the inch slot is about 1.0.
constexpr double kFactors[8] = {1.0, 0.1, 0.001, 0.000001, 0.03937, 0.00328, 0.00000062137119, 1.0};
constexpr const char* kCorners[4] = {"LeftTop", "RightTop", "LeftBottom", "RightBottom"};
constexpr std::size_t kWordSize = 41;  // words of at most 40 characters

bool IsLength(int u) { return u >= 0 && u <= unit::kPixel; }

// Files written on Windows spell the degree sign as the single Latin-1 byte 0xB0.
std::string FromLatin1Degree(std::string word) {
  return word == "\xB0" ? std::string(platform::LoadString(unit::kFirstName + unit::kDegree))
                        : word;
}

bool SameWord(const std::string& a, std::string_view b) {
  // Compares lengths first, then the bytes without regard to case, so "MM" matches "mm" but "mm "
  // does not.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The first unit in first..last whose name equals word, or -1.
int FindUnit(const std::string& word, int first, int last) {
  for (int u = first; u <= last; ++u)
    if (SameWord(word, platform::LoadString(unit::kFirstName + u))) return u;
  return -1;
}

std::string ReadWord(int keyId) {
  std::string word;
  g_Profile->GetString(key::kSection, keyId, word, kWordSize, "");
  return FromLatin1Degree(word);
}

// Called only for ms, s and h, so the default branch means hours.
float ToTime(double v, int u, double fps) {
  switch (u) {
    case unit::kMs:
      return static_cast<float>(v / fps * 1000.0);
    case unit::kS:
      return static_cast<float>(v / fps);
    default:
      return static_cast<float>(v / fps / 3600.0);
  }
}

float FromTime(double v, int u, double fps) {
  switch (u) {
    case unit::kMs:
      return static_cast<float>(v * fps * 0.001);
    case unit::kS:
      return static_cast<float>(v * fps);
    default:
      return static_cast<float>(v * fps * 3600.0);
  }
}

bool IsTime(int u) { return u >= unit::kMs && u <= unit::kH; }

}  // namespace

double LengthFactor(int u) { return IsLength(u) ? kFactors[u] : 1.0; }

float UnitsOrigin::ToUnit(float value, int u, float fps) const {
  if (value == kMissingValue) return value;
  if (u < 0) u = spaceUnit;
  if (IsLength(u)) return static_cast<float>(value * kFactors[u]);
  if (u == unit::kDegree) return static_cast<float>(value / M_PI * 180.0);
  // Frame 1 is time 0: frame 26 at 25 fps, in seconds, is (26 - 1) / 25 = 1.0.
  if (IsTime(u)) return ToTime(static_cast<double>(value) - 1.0, u, fps);
  // Radian, frames and unit numbers outside every range come back unchanged.
  return value;
}

float UnitsOrigin::DurationToUnit(float value, int u, float fps) const {
  if (value == kMissingValue) return value;
  if (u < 0) u = spaceUnit;
  if (IsTime(u)) return ToTime(value, u, fps);
  return ToUnit(value, u, fps);
}

float UnitsOrigin::FromUnit(float value, int u, float fps) const {
  if (value == kMissingValue) return value;
  if (u < 0) u = spaceUnit;
  if (IsLength(u)) return static_cast<float>(value / kFactors[u]);
  if (u == unit::kDegree) return static_cast<float>(value * M_PI / 180.0);
  // The inverse adds the frame back: 1.0 s at 25 fps gives 25 + 1 = frame 26.
  if (IsTime(u)) return FromTime(value, u, fps) + 1.0f;
  return value;
}

float UnitsOrigin::DurationFromUnit(float value, int u, float fps) const {
  if (value == kMissingValue) return value;
  if (u < 0) u = spaceUnit;
  if (IsTime(u)) return FromTime(value, u, fps);
  return FromUnit(value, u, fps);
}

void UnitsOrigin::VectorToUnit(float out[3], float x, float y, float z, int u) const {
  // Pixel and non-length units fall to LengthFactor(spaceUnit), which gives 1.0 when the space
  // unit is pixel or no length at all.
  double f = (u >= 0 && u <= unit::kMiles) ? kFactors[u] : LengthFactor(spaceUnit);
  out[0] = static_cast<float>(x * f);
  out[1] = static_cast<float>(y * f);
  out[2] = static_cast<float>(z * f);
}

std::string UnitsOrigin::UnitName(int u) const {
  if (u < 0 || u >= 15) u = spaceUnit;
  return std::string(platform::LoadString(unit::kFirstName + u));
}

std::string UnitsOrigin::LengthUnitName() const {
  return UnitName(spaceUnit == unit::kPixel ? unit::kMm : spaceUnit);
}

void UnitsOrigin::Read() {
  if (!g_Profile) return;
  // The space range runs up to kPixel, so a stored pixel is accepted.
  if (int u = FindUnit(ReadWord(key::kSpaceUnits), unit::kMm, unit::kPixel); u >= 0) spaceUnit = u;
  if (int u = FindUnit(ReadWord(key::kTimeUnits), unit::kMs, unit::kFrames); u >= 0) timeUnit = u;
  if (int u = FindUnit(ReadWord(key::kAngleUnits), unit::kDegree, unit::kRadian); u >= 0)
    angleUnit = u;
  std::string corner = ReadWord(key::kOrigin);
  for (int c = 0; c < 4; ++c)
    if (SameWord(corner, kCorners[c])) origin = c;
}

bool UnitsOrigin::Write() const {
  if (!g_Profile) return false;
  UnitsOrigin stored;
  // Read before any put below, so the returned comparison sees the settings as they were, not as
  // they have just been written.
  stored.Read();
  // A key that already holds its word is not written: an end of the program without a change
  // leaves the file (and its lock) alone.
  auto put = [](int keyId, const std::string& word) {
    if (ReadWord(keyId) != word) g_Profile->WriteString(key::kSection, keyId, word);
  };
  put(key::kSpaceUnits, UnitName(spaceUnit));
  put(key::kTimeUnits, UnitName(timeUnit));
  put(key::kAngleUnits, UnitName(angleUnit));
  // An origin outside 0..3 writes no Origin key.
  if (origin >= 0 && origin < 4) put(key::kOrigin, kCorners[origin]);
  return stored.spaceUnit != spaceUnit || stored.timeUnit != timeUnit ||
         stored.angleUnit != angleUnit || stored.origin != origin;
}
