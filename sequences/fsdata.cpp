/*
 * Reads a sequence's description file into FS_Data and keeps the default units and aspect in the
 * program's settings. ReadDSC opens the ".DSC" companion, else the ".PAR" one, then checks the
 * entries in a fixed order: resolution, rate, the optional entries, units and aspect, colour
 * space, and finally whether the working bitmap could hold the frame. Each failed check shows a
 * message naming the file that was opened and stops. ReadDSCPartial never fails and replaces bad
 * values instead. StoreDefaults writes units and aspect back, so that DefaultUnits and
 * DefaultRatio return them for the next sequence.
 */
#include "sequences/fsdata.h"

#include <strings.h>
#include <cmath>

#include "base/dscparser.h"
#include "base/filename.h"
#include "base/messages.h"
#include "base/profile.h"
#include "platform/files.h"
#include "sequences/dib.h"
#include "sequences/sequences_ids.h"

namespace {

// Length limit passed to GetString for the COLORSPACE text.
constexpr std::size_t kColourSpaceSize = 20;

// isfinite is needed because positive infinity would pass v > 0; NaN fails both tests.
bool IsPositive(float v) { return std::isfinite(v) && v > 0.0f; }

// A missing setting, or a stored 0 or negative value, gives 1.0.
float SettingOrOne(int key) {
  if (!g_Profile) return 1.0f;
  float v = static_cast<float>(g_Profile->GetDouble(key::kSection, key, 1.0f));
  return IsPositive(v) ? v : 1.0f;
}

// The companion of seqPath with the extension ext, as it is spelled on disk when one exists. A
// name that ends in blanks or dots ("walk.bld.") is the file without them, as on Windows.
std::string Companion(const std::string& seqPath, const char* ext) {
  // Stripping first makes "walk.bld." and "walk.bld" lead to the same "walk.DSC".
  FileName name(platform::WithoutTrailingBlanksAndDots(seqPath));
  name.SetExtension(ext);
  return name.Path();
}

// Any text but "RGB" (case ignored) leaves data.colour as it was. The colour count always follows
// the final colour flag.
void ReadColourSpace(DSCParser& parser, FS_Data& data) {
  std::string space;
  parser.GetString("COLORSPACE", space, kColourSpaceSize, "GREY");
  if (::strcasecmp(space.c_str(), "RGB") == 0) data.colour = 1;
  data.colours = data.colour == 1 ? FS_Data::kTrueColours : FS_Data::kGreyColours;
}

// When GetFloat reports failure, the settings' value is used. A value that was read but is zero or
// negative is left for the caller to check.
void ReadUnitsAndAspect(DSCParser& parser, FS_Data& data) {
  if (!parser.GetFloat("UNITS", data.units, 0.0f)) data.units = DefaultUnits();
  if (!parser.GetFloat("ASPECT", data.aspect, 0.0f)) data.aspect = DefaultRatio();
}

}  // namespace

void FS_Data::StoreDefaults() const {
  if (!g_Profile) return;
  g_Profile->WriteValue(key::kSection, key::kDefaultUnits, units);
  g_Profile->WriteValue(key::kSection, key::kDefaultRatio, aspect);
}

float DefaultUnits() { return SettingOrOne(key::kDefaultUnits); }
float DefaultRatio() { return SettingOrOne(key::kDefaultRatio); }

// The ".PAR" file is tried only when the ".DSC" file cannot be opened.
DSCParser OpenDescription(const std::string& seqPath) {
  DSCParser parser(Companion(seqPath, "DSC"));
  if (!parser.IsOpen()) parser = DSCParser(Companion(seqPath, "PAR"));
  return parser;
}

bool ReadDSC(FS_Data& data, const std::string& seqPath) {
  DSCParser parser = OpenDescription(seqPath);
  if (!parser.IsOpen()) {
    // The message names the ".DSC" path, even though the ".PAR" path was tried as well.
    ErrorMessage(seqid::kDscErrorCaption, seqid::kDscCannotOpen, Companion(seqPath, "DSC"));
    return false;
  }
  // The name of the file actually opened, which may be the ".PAR" file. It is used in every later
  // message and as the default sequence name.
  const std::string& shownName = parser.Path();
  auto fail = [&](int textId) {
    ErrorMessage(seqid::kDscErrorCaption, textId, shownName);
    return false;
  };

  if (!parser.GetSize("RESOLUTION", data.width, data.height, 0)) {
    return fail(seqid::kDscMissingResolution);
  }
  if (data.width <= 0 || data.height <= 0) return fail(seqid::kDscBadResolution);
  if (!parser.GetFloat("FRAMES/S", data.framesPerSecond, 0.0f)) {
    return fail(seqid::kDscMissingRate);
  }
  if (!IsPositive(data.framesPerSecond)) return fail(seqid::kDscZeroRate);

  parser.GetString("SEQUENCENAME", data.sequenceName, FS_Data::kNameSize,
                   FileName(shownName).NameExt());
  parser.GetString("DATE", data.date, FS_Data::kDateSize, "no comment");
  parser.GetFloat("TRIGGER", data.trigger, 0.0f);
  parser.GetFloat("FIRSTFRAME", data.firstFrame, 0.0f);
  // FRAMES, TRIGGER and FIRSTFRAME are optional: when absent, data keeps whatever the parser
  // leaves there.
  parser.GetInt("FRAMES", data.frames, 0);

  ReadUnitsAndAspect(parser, data);
  if (!IsPositive(data.units)) return fail(seqid::kDscBadUnits);
  if (!IsPositive(data.aspect)) return fail(seqid::kDscBadAspect);

  ReadColourSpace(parser, data);
  // A frame the working bitmap cannot hold is refused here, before any size is multiplied out.
  if (!CDIB::CanHold(data.width, data.height, data.BitsPerPixel())) {
    ErrorMessage(seqid::kDscErrorCaption, seqid::kDscFrameTooLarge, shownName, data.width,
                 data.height, static_cast<unsigned long long>(CDIB::kMaxImageBytes));
    return false;
  }
  return true;
}

// Unlike ReadDSC, this tries no ".PAR" file and shows no message.
void ReadDSCPartial(FS_Data& data, const std::string& seqPath) {
  DSCParser parser(Companion(seqPath, "DSC"));
  if (parser.IsOpen()) {
    ReadUnitsAndAspect(parser, data);
    ReadColourSpace(parser, data);
    parser.GetFloat("FRAMES/S", data.framesPerSecond, 0.0f);
  } else {
    data.units = DefaultUnits();
    data.aspect = DefaultRatio();
  }
  // These replacements also cover a ".DSC" file that gave zero or negative values. For example,
  // FRAMES/S 0 becomes 1.0, and UNITS -2 becomes the setting.
  if (!IsPositive(data.units)) data.units = DefaultUnits();
  if (!IsPositive(data.aspect)) data.aspect = DefaultRatio();
  if (!IsPositive(data.framesPerSecond)) data.framesPerSecond = 1.0f;
}
