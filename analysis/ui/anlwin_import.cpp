// The analysis window's imported acquisition data: the import and end-of-import commands, the
// selection of an imported curve and what the panes read from it.

#include "analysis/curves/curvelists.h"
#include "analysis/import/importliste.h"
#include "analysis/ui/anlwin.h"
#include "analysis/ui/daqdialogs.h"

// Imports count as shown only while the list exists and at least one import in it is valid; the
// selection path returns early otherwise.
bool AnlWin::ImportShown() const { return imports_ && imports_->AnyValid(); }

void AnlWin::ComputeImports() {
  if (imports_) imports_->ComputeAll(ImportOrderOf(kind_));
}

// A colour counts as used when any entry's own colour matches it, or when the distance, resultant
// or angle list reports it in use; a list that does not exist is skipped.
bool AnlWin::ColorUsedByCurves(ColorValue color) const {
  const bool series = std::any_of(entries_.begin(), entries_.end(),
                                  [&](const auto& e) { return e->OwnColor() == color; });
  return series || (distances_ && distances_->ColorInUse(color)) ||
         (resultants_ && resultants_->ColorInUse(color)) ||
         (angles_ && angles_->ColorInUse(color));
}

// The list is made on demand and reset again when a cancelled or unreadable import leaves it
// empty, so imports_ is null whenever no import exists.
void AnlWin::OnImportData() {
  if (!imports_) imports_ = std::make_unique<ImportListe>();
  QtDaqFileDialogs dialogs(this);
  // The new curve starts with the window's line width, style and connect setting.
  ImportZeichnen* added = imports_->AddImport(style_.width, style_.style, style_.connect, dialogs);
  if (added) {
    imports_->ComputeAll(ImportOrderOf(kind_));
    // A data file that could not be read (reported) leaves no curve.
    if (!added->IsValid()) {
      imports_->Remove(added);
      added = nullptr;
    }
  }
  if (!added) {
    if (imports_->Empty()) imports_.reset();
    return;
  }
  // Once, at the import: later rebuilds read the file again but tell nothing new.
  added->ReportLinesNotTaken();
  // The colour is chosen by asking, for each candidate, whether a series or curve of the window
  // already uses it.
  imports_->ChooseFreeColor(*added, [this](ColorValue c) { return ColorUsedByCurves(c); });
  // The crosshair values are taken before the axes change, so AfterScaleChange can place the
  // crosshairs at the same values on the new scale.
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kImport, *crosshairs_, axes_);
  axes_.imports = imports_.get();
  axes_.ExtendRangeByImport();
  // A fitted window is laid out anew only when it has entries to lay out.
  if (axes_.fitToWindow && !entries_.empty()) LayoutToWindow();
  axes_.LimitScalesAndReport(0, 0);
  ReportNothingToDraw();
  AfterScaleChange(CrosshairAnchor::kImport);
}

void AnlWin::OnEndImport() {
  if (!imports_) return;
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kImport, *crosshairs_, axes_);
  // The deselection still uses the selected import, so it runs while the list that holds it
  // exists.
  DeselectImport();
  axes_.imports = nullptr;
  imports_.reset();
  SelectValueRange();
  if (axes_.fitToWindow && !entries_.empty()) LayoutToWindow();
  UpdateMarkerPane();
  AfterScaleChange(CrosshairAnchor::kImport);
}

void AnlWin::SelectImportAt(QPoint plotPoint) {
  if (!ImportShown()) return;
  const float t = axes_.PixelToValueX(static_cast<float>(plotPoint.x()));
  const float p = axes_.PixelToValueY(static_cast<float>(plotPoint.y()));
  // The hit test works in values, with the current scales and y minimum; a miss keeps the present
  // selection.
  ImportZeichnen* hit = imports_->HitTest(t, p, axes_.xScale, axes_.yScale, axes_.yMin);
  if (!hit) return;
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kImportSelection, *crosshairs_, axes_);
  selectedImport_ = hit;
  selectedImport_->SetHighlight(true);
  // The ordinate shows the imported values now, with room for their labels.
  axes_.importSelected = true;
  if (axes_.fitToWindow) LayoutToWindow();
  ReplaceCrosshairs(CrosshairAnchor::kImportSelection);
}

void AnlWin::DeselectImport() {
  if (!selectedImport_) return;
  if (crosshairs_) anchor_.Take(CrosshairAnchor::kImportSelection, *crosshairs_, axes_);
  selectedImport_->SetHighlight(false);
  selectedImport_ = nullptr;
  axes_.importSelected = false;
  if (axes_.fitToWindow && !entries_.empty()) LayoutToWindow();
  ReplaceCrosshairs(CrosshairAnchor::kImportSelection);
}

float AnlWin::ShownOrdinate(float value) const {
  // Imported values are shown as they are; other values go into the display units.
  return selectedImport_ ? value : units_.OrdinateToUnit(value);
}

float AnlWin::OrdinateReadingAt(float pixelY) const {
  const float v = axes_.PixelToValueY(pixelY);
  if (!selectedImport_) return units_.OrdinateToUnit(v);
  // With an import selected, the window ordinate goes back to the imported value through the
  // list's scale relative to yMin.
  return imports_->FromWindowOrdinate(v, axes_.yScale, axes_.yMin);
}

float AnlWin::SelectedToWindowOrdinate(float value) const {
  if (!selectedImport_) return value;
  return imports_->ToWindowOrdinate(value, axes_.yScale, axes_.yMin);
}
