/*
 * A non-modal dialog that lets the user pick one filter and a paint delay for a bitmap while the
 * main window stays usable. Its model_ wraps the bitmap and a callback that sends the parent a
 * refresh-image command. Each click on a filter button hands that button's id to the model at
 * once. The delay reaches the model when editing ends with a valid number, and again on closing.
 * Cancel calls the model's Cancel, while any other result closes the dialog only when the delay
 * field yields a value.
 */
#include "sequences/ui/filterdlg.h"

#include <QLineEdit>
#include <QRadioButton>

#include <optional>
#include <string>

#include "base/ui/wholefield.h"
#include "platform/events.h"
#include "platform/numbers.h"
#include "sequences/dib.h"
#include "sequences/sequences_ids.h"

namespace {

using platform::ControlKind;
// Every filter button carries this one group number, so a single filter is chosen across all four
// boxes.
constexpr int kFilterGroup = 1;

const platform::ControlSpec kControls[] = {
    {0, ControlKind::kGroupBox, "Linear Filters:", 0, 0, 7, 1},
    {seqid::kFilterOriginal, ControlKind::kRadioButton, "Original", 1, 0, 1, 1, kFilterGroup},
    {seqid::kFilterGreyScaleStretch, ControlKind::kRadioButton, "Grey Scale Stretch", 2, 0, 1, 1,
     kFilterGroup},
    {seqid::kFilterLowPass, ControlKind::kRadioButton, "Low Pass", 3, 0, 1, 1, kFilterGroup},
    {seqid::kFilterHighPass, ControlKind::kRadioButton, "High Pass", 4, 0, 1, 1, kFilterGroup},
    {seqid::kFilterContrastEnhancement, ControlKind::kRadioButton, "Contrast Enhancement", 5, 0, 1,
     1, kFilterGroup},
    {0, ControlKind::kGroupBox, "Edge Filters:", 0, 1, 7, 1},
    {seqid::kFilterSobel, ControlKind::kRadioButton, "Sobel", 1, 1, 1, 1, kFilterGroup},
    {seqid::kFilterPrewitt, ControlKind::kRadioButton, "Prewitt", 2, 1, 1, 1, kFilterGroup},
    {seqid::kFilterRobertsCross, ControlKind::kRadioButton, "Robert's Cross", 3, 1, 1, 1,
     kFilterGroup},
    {0, ControlKind::kGroupBox, "Morphological Filters:", 0, 2, 7, 1},
    {seqid::kFilterMedian, ControlKind::kRadioButton, "Median", 1, 2, 1, 1, kFilterGroup},
    {seqid::kFilterErosion, ControlKind::kRadioButton, "Erosion", 2, 2, 1, 1, kFilterGroup},
    {seqid::kFilterDilatation, ControlKind::kRadioButton, "Dilatation", 3, 2, 1, 1, kFilterGroup},
    {0, ControlKind::kGroupBox, "Texture Filters:", 0, 3, 7, 1},
    {seqid::kFilterMop8, ControlKind::kRadioButton, "MOP-8", 1, 3, 1, 1, kFilterGroup},
    {seqid::kFilterMop16, ControlKind::kRadioButton, "MOP-16", 2, 3, 1, 1, kFilterGroup},
    {seqid::kFilterMop24, ControlKind::kRadioButton, "MOP-24", 3, 3, 1, 1, kFilterGroup},
    {0, ControlKind::kLabel, "Delay (ms):", 7, 0},
    {seqid::kFilterPaintDelay, ControlKind::kEdit, "0", 7, 1},
    {1, ControlKind::kDefPushButton, "OK", 8, 1},
    {2, ControlKind::kPushButton, "Cancel", 8, 2},
    {platform::kIdHelp, ControlKind::kPushButton, "Help", 8, 3},
};

}  // namespace

FilterDlg::FilterDlg(QWidget* parent, CDIB& dib)
    : TableDialog(parent, "Filtering the Sequence", kControls), model_(dib, [parent] {
        platform::SendMessage(parent, seqid::kWmCommand, seqid::kCmRefreshImage);
      }) {
  setModal(false);
  SetHelpContext(seqid::kFilterHelpContext);
  // The loop takes every id from kFilterOriginal to kFilterMop24, so those ids must be exactly the
  // filter buttons listed in kControls.
  for (int id = seqid::kFilterOriginal; id <= seqid::kFilterMop24; ++id) {
    auto* radio = ControlAs<QRadioButton>(id);
    // model_.Filter() is compared with control ids, so it names the chosen filter by its button
    // id.
    radio->setChecked(id == model_.Filter());
    // clicked comes only from the user, not from the setChecked call above, so filling in the
    // buttons chooses nothing.
    connect(radio, &QRadioButton::clicked, this, [this, id] { model_.Choose(id); });
  }
  auto* delay = ControlAs<QLineEdit>(seqid::kFilterPaintDelay);
  // The starting value is the model's delay text parsed as a number, governed to the range 0
  // through kMaxPaintDelayMs.
  WholeField::Govern(delay, "Delay (ms)", 0, CDIB::kMaxPaintDelayMs,
                     static_cast<int>(platform::ParseLong(model_.PaintDelayText())));
  // A delay that is a whole number in range counts at once; anything else waits for OK,
  // which refuses it with its message.
  connect(delay, &QLineEdit::editingFinished, this, [this, delay] {
    const std::optional<long long> ms = platform::ReadTypedWhole(delay->text().toStdString());
    if (ms && *ms >= 0 && *ms <= CDIB::kMaxPaintDelayMs)
      model_.SetPaintDelayText(std::to_string(*ms));
  });
}

void FilterDlg::done(int result) {
  if (result == kCancel) {
    model_.Cancel();
  } else {
    // The delay counts even when OK is pressed while the edit still has the focus.
    const std::optional<int> ms =
        WholeField::Of(ControlAs<QLineEdit>(seqid::kFilterPaintDelay))->Take();
    if (!ms) return;  // refused: the dialog stays open
    // Stored as text, the form in which the model keeps its delay.
    model_.SetPaintDelayText(std::to_string(*ms));
  }
  TableDialog::done(result);
}
