/*
 * Moves object sequences between point text files and the document. Import takes each file in
 * turn: it picks an ordinary sequence that is empty in the video, or makes a new one. ReadObjects
 * then reads the points into that sequence's sub-sequence. A new sequence that got no points is
 * removed, and one that got points is named from the description file beside its file. Export
 * turns the items into pairs of points and description files and checks all of them through
 * MayWriteExport before writing any. A description is written only when the points file just
 * before it was written. CopySequenceText builds tab-separated rows of world points, converted
 * through g_UnitsOrigin.
 */
#include "objects/asciiobj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "base/document.h"
#include "base/exporttargets.h"
#include "base/filelookup.h"
#include "base/filename.h"
#include "base/messages.h"
#include "base/savefile.h"
#include "base/textformat.h"
#include "base/unitsorigin.h"
#include "objects/docaccess.h"
#include "objects/osfile.h"
#include "objects/resobjseq.h"
#include "objects/subobjseq.h"
#include "platform/files.h"
#include "platform/linereader.h"
#include "platform/numbers.h"
#include "platform/textcodec.h"
#include "sequences/framesequence.h"

namespace ascii {
namespace {

// Limits passed to ReadLine for the description's name line and its colour line.
constexpr std::size_t kMaxDescriptionName = 1000;
constexpr std::size_t kMaxColourLine = 100;
constexpr int kUnexpectedEnd = 31063;
// Text ids that ExportTargets formats with the sequence name, to describe each file to the checks
// before writing.
constexpr int kPointsKind = 31240, kDescriptionKind = 31241;

std::string TwoDigits(const char* prefix, int number) {
  char buffer[32];
  // "%02d" pads to two digits at least: prefix ".p" with 3 gives ".p03", and with 123 gives
  // ".p123".
  std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, number);
  return buffer;
}

// The first ordinary sequence, in number order, whose sub-sequence in this video holds no point.
ResObjectSequence* EmptyInVideo(const Document& doc, const SubObjectSequences& subs) {
  SequenceIterator it(*doc.ObjectSequences(), seqmask::kOrdinary);
  for (ResObjectSequence* s = it.Current(); s; s = it.Next()) {
    const SubObjectSequence* sub = subs.Find(s->number);
    // A sequence with no sub-sequence in this video counts as empty too, so Import fills such a
    // sequence before it makes a new one.
    if (!sub || sub->Count() == 0) return s;
  }
  return nullptr;
}

// A number of the text for a message: long double holds more than any double.
double AsDouble(long double v) {
  constexpr long double kMax = std::numeric_limits<double>::max();
  // The clamp keeps the conversion to double within double's range.
  return static_cast<double>(std::clamp(v, -kMax, kMax));
}

bool Drawable(long double coordinate) {
  // Accepts magnitudes up to kMaxPixels inclusive; a NaN fails the comparison and so is not
  // drawable.
  return std::fabs(coordinate) <= static_cast<long double>(osfile::kMaxPixels);
}

std::string Cell(float value, const TextFormat& format) {
  // A missing value gives an empty cell.
  if (value == kMissingValue) return {};
  std::string text = platform::FormatFixed(value, format.precision);
  // Only the first "." is replaced: if the formatted text is "1.50" and the decimal is ',', the
  // cell is "1,50".
  if (format.decimal != '.')
    if (auto point = text.find('.'); point != std::string::npos) text[point] = format.decimal;
  return text;
}

// A separator and the number after it; a line that ends before its number is reported.
bool SeparatorThenNumber(TextInFile& in, long double& value, const std::string& fileName) {
  // No separator stops the reading without a message; a separator with the text ending right after
  // it is reported.
  if (!in.SkipDelimiter()) return false;
  if (in.eof()) {
    ErrorMessage(kIoErrorCaption, kUnexpectedEnd, fileName);
    return false;
  }
  return static_cast<bool>(in.ReadNumber(value));
}

// A file the export writes: a sequence's points, or its description beside them.
struct ExportFile {
  std::string path;
  const ResObjectSequence* sequence;
  bool description;
};

// Points then description for every item with a sequence and a name, in the items' order.
std::vector<ExportFile> ExportFiles(const std::string& folder,
                                    const std::vector<ExportItem>& items) {
  std::vector<ExportFile> files;
  for (const ExportItem& item : items) {
    if (!item.sequence || item.fileName.empty()) continue;
    const std::string path = FileInFolder(folder, item.fileName);
    // The description takes the number of the path's extension, or else the sequence number:
    // "run.p07" gives "run.n07", and "run.txt" for sequence 2 gives "run.n02".
    const int number = NumberOfExtension(path);
    // Each points file is followed directly by its own description file, which Export relies on.
    files.push_back({path, item.sequence, false});
    files.push_back({DescriptionFileName(path, number >= 0 ? number : item.sequence->number),
                     item.sequence, true});
  }
  return files;
}

// The files as the checks before writing see them.
std::vector<ExportTarget> TargetsOf(const std::vector<ExportFile>& files) {
  std::vector<ExportTarget> targets;
  for (const ExportFile& file : files)
    targets.push_back(
        {file.path, platform::FormatString(file.description ? kDescriptionKind : kPointsKind,
                                           file.sequence->name)});
  return targets;
}

}  // namespace

void WriteObjects(const ObjectArray& sequence, TextOutFile& out) {
  for (int frame = ObjectArray::kLowerBound; frame <= sequence.LastIndex(); ++frame) {
    const ObjectBase* p = sequence.ItemAt(frame);
    if (!p) continue;
    // Frames are written minus 1, so the point of frame 1 is written as "0"; frames without an
    // object are skipped.
    out.WriteText(std::to_string(frame - 1)).WriteDelimiter();
    out.WriteNumber(p->x).WriteDelimiter().WriteNumber(p->y).WriteText("\n");
  }
}

int ReadObjects(ObjectSequence& sequence, TextInFile& in, const std::string& fileName,
                int lastFrame, const ReadProgress& progress) {
  // Keeps lastFrame inside the array's valid frames, whatever the caller passed.
  lastFrame = std::clamp(lastFrame, ObjectArray::kLowerBound, ObjectArray::kMaxFrame);
  int filed = 0;
  for (int lines = 1; in; ++lines) {
    // Lines count from 1, so the first call to progress comes at line kProgressLines; false stops
    // the reading before the next line.
    if (progress && lines % kProgressLines == 0 && !progress(in)) break;
    long long n = 0;
    if (!in.ReadInteger(n)) break;  // the end of the lines, or no number: not an error
    // The line number is taken here for the messages below.
    const int line = in.Line();
    long double x = 0, y = 0;
    if (!SeparatorThenNumber(in, x, fileName) || !SeparatorThenNumber(in, y, fileName)) break;
    // Kept in long long for the range check, before the cast to the object's frame type. With
    // lastFrame 100, a line starting "100" gives frame 101 and is reported with the limit 99,
    // counted as the file counts.
    const long long frame = n + 1;
    if (frame < ObjectArray::kLowerBound || frame > lastFrame) {
      ErrorMessage(kIoErrorCaption, kFrameOutOfRange, fileName, line, n, lastFrame - 1);
      break;
    }
    if (!Drawable(x) || !Drawable(y)) {
      ErrorMessage(kIoErrorCaption, kPointTooFar, fileName, line, AsDouble(x), AsDouble(y),
                   osfile::kMaxPixels);
      break;
    }
    sequence.AddObject(std::make_unique<Object>(
        static_cast<std::uint32_t>(frame), static_cast<float>(x), static_cast<float>(y), 0.0f));
    ++filed;
  }
  // Counts the lines added, so a frame given twice counts twice.
  return filed;
}

bool WriteDescription(const ResObjectSequence& s, const std::string& fileName) {
  std::ostringstream text;
  // The components are cast to int so they are written as numbers.
  text << s.name << '\n'
       << int(RedOf(s.color)) << ' ' << int(GreenOf(s.color)) << ' ' << int(BlueOf(s.color))
       << '\n';
  return SaveFile(fileName, text.str());
}

bool ReadDescription(ResObjectSequence& s, const std::string& fileName) {
  // A points file "RUN.P01" from Windows comes with "RUN.N01".
  const std::string found = FindFileOrTell(fileName);
  if (found.empty()) return false;
  platform::LineReader in(found);
  if (!in.IsOpen()) return false;
  std::string name;
  in.ReadLine(name, kMaxDescriptionName);
  // The decoded name passes through SafeSequenceName; an empty result keeps the sequence's name.
  name = SafeSequenceName(platform::DecodeText(name));
  if (!name.empty()) s.name = name;
  // The colour line; a file that goes on past it is not read further.
  std::string colour;
  in.ReadLine(colour, kMaxColourLine);
  int r = 0, g = 0, b = 0;
  // The colour changes only when all three numbers were read.
  if (std::istringstream(colour) >> r >> g >> b)
    s.SetColor(Rgb(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                   static_cast<std::uint8_t>(b)));
  return true;
}

std::string DefaultFileName(const ResObjectSequence& s) {
  return NameAsFileName(s.name) + TwoDigits(".p", s.number);
}

int NumberOfExtension(const std::string& fileName) {
  const std::string ext = FileName(fileName).Ext();
  // Ext() includes the dot, so digits start at index 2. ".p" and ".txt" give -1.
  if (ext.size() < 3) return -1;
  int number = 0;
  for (std::size_t i = 2; i < ext.size(); ++i) {
    // The check comes before the multiplication, so at most five digits are read; a sixth gives
    // -1.
    if (ext[i] < '0' || ext[i] > '9' || number > 9999) return -1;
    number = number * 10 + (ext[i] - '0');
  }
  return number;
}

std::string DescriptionFileName(const std::string& pointFile, int number) {
  FileName name(pointFile);
  name.SetExtension(TwoDigits("n", number));
  return name.Path();
}

int Import(Document& doc, FrameSequence& video, const std::vector<std::string>& files,
           const ImportProgress& progress) {
  ResObjectSequences* all = doc.ObjectSequences();
  if (!all) return 0;
  SubObjectSequences& subs = objdoc::SubsOf(video);
  // A video that reports no frames allows any frame up to the array's maximum.
  const int lastFrame = video.Frames() > 0 ? video.Frames() : ObjectArray::kMaxFrame;
  int filled = 0;
  bool stopped = false;
  for (std::size_t i = 0; i < files.size() && !stopped; ++i) {
    const std::string& file = files[i];
    ResObjectSequence* target = EmptyInVideo(doc, subs);
    const bool created = target == nullptr;
    // A new sequence is made only when no ordinary sequence is empty in the video; if making it
    // fails, the file is skipped.
    if (created) target = all->NewSequence(seqflag::kNewSequence);
    if (!target) continue;
    SubObjectSequence* sub = subs.Find(target->number);
    if (!sub) sub = subs.Add(target->number);
    TextInFile in(file);
    if (!in) continue;  // a file that does not open gives nothing; its sequence stays empty
    ReadProgress step;
    if (progress)
      step = [&](const TextInFile& reading) {
        // The size is the one at opening: a file that grows meanwhile is read past it.
        const double inFile =
            std::min(static_cast<double>(reading.Position()) /
                         static_cast<double>(std::max<std::uint64_t>(reading.Size(), 1)),
                     1.0);
        // Overall fraction: the second of four files, read halfway, gives (1 + 0.5) / 4 = 0.375.
        // The max with 1 keeps an empty file from dividing by zero.
        stopped = !progress((static_cast<double>(i) + inFile) / static_cast<double>(files.size()));
        return !stopped;
      };
    ReadObjects(*sub, in, file, lastFrame, step);
    if (sub->Count() == 0) {
      ErrorMessage(kIoErrorCaption, kNoObjects, file);
      // Only a sequence made for this file is removed; an existing empty one stays.
      if (created) all->RemoveSequence(target);
      continue;
    }
    ++filled;
    // Only a new sequence takes its name and colour from the description, so an existing sequence
    // keeps its own.
    if (created)
      if (int n = NumberOfExtension(file); n >= 0)
        ReadDescription(*target, DescriptionFileName(file, n));
  }
  // World points are recomputed once, after all files.
  doc.RecalcObjectSequences(0);
  doc.UpdateViews();
  return filled;
}

std::vector<ExportItem> ExportList(Document& doc) {
  std::vector<ExportItem> items;
  if (!doc.ObjectSequences()) return items;
  SequenceIterator it(*doc.ObjectSequences(), seqmask::kOrdinary);
  for (ResObjectSequence* s = it.Current(); s; s = it.Next())
    items.push_back({s, DefaultFileName(*s)});
  return items;
}

std::string FileInFolder(const std::string& folder, const std::string& fileName) {
  // A slash is added only when the folder has none at its end; an empty folder stays empty.
  return FileName(folder.empty() || folder.back() == '/' ? folder : folder + '/', fileName).Path();
}

bool Export(FrameSequence& video, const std::string& folder, const std::vector<ExportItem>& items) {
  const std::vector<ExportFile> files = ExportFiles(folder, items);
  // The whole set is checked before anything is written; on false no file has been written.
  if (!MayWriteExport(folder, TargetsOf(files))) return false;
  bool allWritten = true, pointsWritten = false;
  const SubObjectSequences& subs = objdoc::SubsOf(video);
  for (const ExportFile& file : files) {
    if (file.description) {
      // A description only beside the points it describes.
      if (pointsWritten && !WriteDescription(*file.sequence, file.path)) allWritten = false;
      continue;
    }
    TextOutFile out(file.path);
    // A sequence without a sub-sequence in this video still gets a points file, with no lines.
    if (const SubObjectSequence* sub = subs.Find(file.sequence->number)) WriteObjects(*sub, out);
    pointsWritten = out.Close();
    if (!pointsWritten) {
      ReportFailedWrite(file.path, out.Failure());
      allWritten = false;
    }
  }
  return allWritten;
}

std::string CopySequenceText(Document& doc) {
  // Returns empty text when there is no ordinary sequence, which also keeps the dereference below
  // from running without one.
  if (!CanCopyOrExport(doc)) return {};
  TextFormat format;
  std::vector<ResObjectSequence*> columns;
  SequenceIterator it(*doc.ObjectSequences(), seqmask::kOrdinary);
  for (ResObjectSequence* s = it.Current(); s; s = it.Next()) columns.push_back(s);
  std::string text = "Frame";
  for (const ResObjectSequence* s : columns)
    for (const char* axis : {" x", " y", " z"}) text += '\t' + s->name + axis;
  text += '\n';
  const float fps = doc.GetFramesPerSecond();
  for (int frame = 1; frame <= doc.MaxFrameCount(); ++frame) {
    text += std::to_string(frame);
    for (const ResObjectSequence* s : columns) {
      const ObjectBase* p = s->ItemAt(frame);
      const bool has = p && p->HasValue();
      for (float v :
           {has ? p->x : kMissingValue, has ? p->y : kMissingValue, has ? p->z : kMissingValue})
        text += '\t' + Cell(v == kMissingValue ? v : g_UnitsOrigin.ToUnit(v, -1, fps), format);
    }
    text += '\n';
  }
  return text;
}

bool CanCopyOrExport(const Document& doc) {
  // True when at least one ordinary sequence exists.
  return doc.ObjectSequences() &&
         SequenceIterator(*doc.ObjectSequences(), seqmask::kOrdinary).Current() != nullptr;
}

}  // namespace ascii
