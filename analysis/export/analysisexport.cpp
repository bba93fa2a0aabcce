/*
 * Writes object-sequence analysis data to text files. ColumnsOf builds one quantity's columns for
 * one sequence, either from a temporary object-sequence entry or from temporary distance, angle or
 * resultant curves. WriteSequence converts each column to display units and writes a header line
 * plus one row per frame. Export gathers the target paths, asks MayWriteExport once, and then
 * writes every file, going on past files that fail.
 */
#include "analysis/export/analysisexport.h"

#include <algorithm>

#include "analysis/curves/curvelists.h"
#include "analysis/quantity.h"
#include "analysis/series/anlwinobjseq.h"
#include "analysis/units.h"
#include "base/document.h"
#include "base/exporttargets.h"
#include "base/filename.h"
#include "base/savefile.h"
#include "base/textformat.h"
#include "base/unitsorigin.h"
#include "objects/resobjseq.h"
#include "objects/stickfigure.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace analysis_export {

namespace {

// Without a body model only the codes below quantity::kCenterOfMassX, that is 0..28, are offered.
constexpr int kOfferedWithoutModel = 29;
// String-table id, formatted with the sequence name, that describes each target to MayWriteExport.
constexpr int kAnalysisDataKind = 32196;

// One column: its name and its values by frame - 1 in internal units (missing where none).
struct Column {
  std::string name;
  std::vector<float> values;
};

std::vector<float> Copy(const float* values, int n) {
  // A null pointer or a non-positive count gives an empty column, which the writer fills with
  // empty fields.
  return values && n > 0 ? std::vector<float>(values, values + n) : std::vector<float>{};
}

template <class Curve>
int CurveFrames(const Curve& c) {
  // A negative last frame clamps to 0, so such a curve yields an empty column.
  return std::max(c.LastFrame(), 0);
}

// The columns of one quantity for the sequence.
std::vector<Column> ColumnsOf(Document& doc, ResObjectSequence& s, int code,
                              const std::string& caption) {
  // Codes with a series slot come from a fresh entry on the sequence; GetStatistics computes the
  // arrays before SelectArray reads one.
  if (SeriesSlotOf(code)) {
    AnlWinObjectSequence entry(&s, 1, 0, true, false);
    entry.GetStatistics(code);
    return {{caption, Copy(entry.SelectArray(code), entry.FrameCount())}};
  }
  const std::optional<CurveParameters> p = CurveParametersOf(code);
  // A code with neither a series slot nor curve parameters yields no column and no header field.
  if (!p) return {};
  std::vector<Column> columns;
  switch (p->kind) {
    case CurveKind::kResultant: {
      ResultierendeZeichnen curve(&s, 1, 0, true);
      curve.Compute(p->order, p->mode);
      columns.push_back({caption, Copy(curve.Values(), CurveFrames(curve))});
      break;
    }
    case CurveKind::kDistance:
      for (const auto& pair : doc.ObjectSequences()->Figure().AllConnections()) {
        // Connections with a deleted end or not touching this sequence are skipped; each remaining
        // one names its column after the other end.
        if (pair->HasDeletedEnd() || !pair->Touches(&s)) continue;
        DistanzZeichnen curve(pair->first, pair->second, 1, 0, true);
        curve.Compute(p->order);
        const ResObjectSequence* other = pair->first == &s ? pair->second : pair->first;
        columns.push_back({caption + " " + other->name, Copy(curve.Values(), CurveFrames(curve))});
      }
      break;
    case CurveKind::kAngle: {
      const StickFigure& figure = doc.ObjectSequences()->Figure();
      for (AngleSequencePair* a = figure.NextAngle(nullptr, false); a;
           a = figure.NextAngle(a, false)) {
        bool member = false;
        // The sequence belongs to the angle when any of its four sequences is it; an unnamed angle
        // is captioned "Angle".
        for (int i = 1; i <= 4; ++i) member = member || a->SequenceAt(i) == &s;
        if (!member) continue;
        WinkelZeichnen curve(a, 1, 0, true);
        curve.Compute(p->order, p->plane);
        columns.push_back(
            {caption + " " + a->name.value_or("Angle"), Copy(curve.Values(), CurveFrames(curve))});
      }
      break;
    }
  }
  return columns;
}

// A header field never holds the delimiter, so the header has as many columns as each line.
std::string HeaderField(std::string name, char delimiter) {
  // With ';' as delimiter, "a;b" becomes "a_b".
  std::replace(name.begin(), name.end(), delimiter, '_');
  return name;
}

}  // namespace

std::string DefaultFileName(const ResObjectSequence& sequence) {
  // Sequence number 7 gives ".u07"; 123 gives ".u123".
  return NameAsFileName(sequence.name) + platform::Format(".u%02d", sequence.number);
}

std::vector<Item> ExportList(Document& doc) {
  std::vector<Item> items;
  SequenceIterator it(*doc.ObjectSequences(), seqmask::kPaintAll);
  for (ResObjectSequence* s = it.Current(); s; s = it.Next())
    items.push_back({s, DefaultFileName(*s)});
  return items;
}

int OfferedQuantities(const Document& doc, bool libraryLoaded) {
  // All 58 codes need both the library and a non-zero model id.
  return libraryLoaded && doc.ModelId() != 0 ? quantity::kCount : kOfferedWithoutModel;
}

void WriteSequence(Document& doc, ResObjectSequence& sequence, const std::vector<int>& codes,
                   const UnitsOrigin& units, TextOutFile& out) {
  struct Converted {
    AnlWinUnits units;
    Column column;
  };
  std::vector<Converted> columns;
  std::size_t frames = 0;
  for (int code : codes) {
    AnlWinUnits u;
    u.Set(code, units, &doc);
    // Each column keeps a copy of its code's units, so a later conversion uses the units it was
    // captioned with.
    for (Column& c : ColumnsOf(doc, sequence, code, u.OrdinateUnitCaption())) {
      // Rows run to the longest column; shorter ones get empty fields past their end.
      frames = std::max(frames, c.values.size());
      columns.push_back({u, std::move(c)});
    }
  }
  out.WriteText("Frame");
  for (const Converted& c : columns) {
    out.WriteDelimiter();
    out.WriteText(HeaderField(c.column.name, out.delimiter));
  }
  out.WriteText("\n");
  for (std::size_t i = 0; i < frames; ++i) {
    // Row i is frame i + 1, matching the frame - 1 indexing of the columns.
    out.WriteText(std::to_string(i + 1));
    for (const Converted& c : columns) {
      out.WriteDelimiter();
      const float v = i < c.column.values.size() ? c.column.values[i] : kMissingValue;
      // Each value keeps its digits: a high-speed study in ms has accelerations of
      // 1e-6 m/ms², which fixed decimals would write as 0.
      if (v != kMissingValue) out.WriteValue(platform::FloatAsDecimal(c.units.OrdinateToUnit(v)));
    }
    out.WriteText("\n");
  }
}

bool Export(Document& doc, const std::string& folder, const std::vector<Item>& items,
            const std::vector<int>& codes, const UnitsOrigin& units) {
  std::vector<const Item*> written;
  std::vector<ExportTarget> targets;
  for (const Item& item : items) {
    // Items without a sequence or file name are skipped; written and targets stay parallel by
    // index.
    if (!item.sequence || item.fileName.empty()) continue;
    written.push_back(&item);
    targets.push_back({ascii::FileInFolder(folder, item.fileName),
                       platform::FormatString(kAnalysisDataKind, item.sequence->name)});
  }
  // A refusal comes before any file is opened, so nothing is written.
  if (!MayWriteExport(folder, targets)) return false;
  bool allWritten = true;
  for (std::size_t i = 0; i < written.size(); ++i) {
    TextOutFile out(targets[i].path);
    WriteSequence(doc, *written[i]->sequence, codes, units, out);
    // A failed close is reported for that file alone and the remaining files are still written.
    if (!out.Close()) {
      ReportFailedWrite(targets[i].path, out.Failure());
      allWritten = false;
    }
  }
  return allWritten;
}

}  // namespace analysis_export
