/*
 * Runs the scale panel for linear sizing. It shows the method radios, a Files button, the distance
 * between the two sizing points in pixels and as a length in the current unit, and the
 * pixel-relation radios with two custom fields. UpdateValues rereads everything from the camera on
 * show. Scale and relation changes go back through the host's SetScale. The three edits apply when
 * they lose the focus, through eventFilter. DecimalField parses them, names them in refusals and
 * tracks whether each is untouched, so a value shown but never edited is not written back.
 * Choosing a method switches the window to the calibration layout.
 */
#include "calibration/ui/scaledialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <cfloat>
#include <cmath>
#include <optional>

#include "base/ui/decimalfield.h"
#include "base/unitsorigin.h"
#include "calibration/calibrat.h"
#include "calibration/calibvalues.h"
#include "calibration/scalevalues.h"
#include "calibration/ui/calibfilesdlg.h"
#include "calibration/ui/calibhost.h"
#include "calibration/ui/calibrationwindow.h"
#include "calibration/ui/calibview.h"
#include "platform/strings.h"

namespace {

using platform::ControlKind;
using namespace scalevalues;

constexpr int kNormal = 20602, kOptimized = 20603, kGradient = 20604, kLinearSizing = 20605,
              kFiles = 20609;
constexpr int kPixels = 20651, kLengthLabel = 20652, kLength = 20653, kRelationA = 20658,
              kRelationB = 20659;
constexpr float kAnyRate = 1.0f;
constexpr int kScaleLimits = 31206;

// Below the method rows.
const platform::ControlSpec kOwnRows[] = {
    {kFiles, ControlKind::kPushButton, "Calibration &Files", 5, 0, 1, 2},
    {0, ControlKind::kGroupBox, "Distance", 6, 0, 3, 4},
    {0, ControlKind::kLabel, "Pixels:", 7, 0},
    {kPixels, ControlKind::kLabel, "", 7, 1, 1, 3},
    {kLengthLabel, ControlKind::kLabel, "&in mm:", 8, 0},
    {kLength, ControlKind::kEdit, "", 8, 1, 1, 3},
    {0, ControlKind::kGroupBox, "Pixel relation X : Y", 9, 0, 4, 4},
    {kRelation1to1, ControlKind::kRadioButton, "1 : &1", 10, 0, 1, 2, 2},
    {kRelation4to3, ControlKind::kRadioButton, "4 : &3", 10, 2, 1, 2, 2},
    {kRelation16to9, ControlKind::kRadioButton, "16 : &9", 11, 0, 1, 2, 2},
    {kRelationCustom, ControlKind::kRadioButton, "", 12, 0, 1, 1, 2},
    {kRelationA, ControlKind::kEdit, "", 12, 1},
    {0, ControlKind::kLabel, ":", 12, 2},
    {kRelationB, ControlKind::kEdit, "", 12, 3},
};

const std::vector<platform::ControlSpec>& Controls() {
  // Built once: the shared method rows, then this panel's own rows.
  static const std::vector<platform::ControlSpec> table = WithMethodRows(kOwnRows);
  return table;
}

// How a refusal names the three fields (the length's name follows its unit).
constexpr struct {
  int id;
  const char* name;
} kFields[] = {
    {kLength, "in mm"}, {kRelationA, "Pixel relation X"}, {kRelationB, "Pixel relation Y"}};

}  // namespace

ScaleDialog::ScaleDialog(CalibrationWindow& window, QWidget* parent)
    : CalibPanel(window, "Scale", Controls(), parent) {
  ConnectRadios({kNormal, kOptimized, kGradient, kRelation1to1, kRelation4to3, kRelation16to9,
                 kRelationCustom});
  for (const auto& field : kFields) {
    // Each edit gets its refusal name, and the filter routes its focus-out to eventFilter.
    DecimalField::Govern(ControlAs<QLineEdit>(field.id), field.name);
    Control(field.id)->installEventFilter(this);
  }
}

std::optional<double> ScaleDialog::Take(int id) {
  return DecimalField::Of(ControlAs<QLineEdit>(id))->Take();
}

void ScaleDialog::ShowLengthUnit() {
  const QString label = QString::fromStdString(scalevalues::LengthLabel(g_UnitsOrigin));
  ControlAs<QLabel>(kLengthLabel)->setText(label);
  // The field's refusal name follows the label. For "&in mm:", removing '&' and the trailing colon
  // gives "in mm".
  DecimalField::Of(ControlAs<QLineEdit>(kLength))->SetName(QString(label).remove('&').chopped(1));
}

void ScaleDialog::Show(int id, double value, const std::string& text) {
  DecimalField::Of(ControlAs<QLineEdit>(id))->Show(value, QString::fromStdString(text));
}

bool ScaleDialog::Untouched(int id) const {
  return DecimalField::Of(ControlAs<QLineEdit>(id))->Untouched();
}

void ScaleDialog::UpdateValues() {
  ShowLengthUnit();
  Calibration* c = OnShow();
  if (!c) return;
  // This panel is shown only in the scale layout, so linear sizing is checked here.
  Check(kLinearSizing, true);
  // The methods are enabled only for a ready camera; OnCommand checks again.
  for (int id : {kNormal, kOptimized, kGradient}) Enable(id, c->IsReady());
  // The relation is shown as aspect : 1. For example, aspect 1.333 shows A as "1.333" and B as
  // "1", and RelationButton checks the matching radio.
  Show(kRelationB, 1.0, "1");
  Show(kRelationA, c->aspect, Format("%.3lf", c->aspect));
  Check(RelationButton(c->aspect), true);
  // The pixel distance depends on the aspect, so a new relation changes both read-outs.
  const double d = PixelDistance(c->sizingPoint1, c->sizingPoint2, c->aspect);
  SetText(kPixels, Format("%.4lf", d));
  // The length comes from the distance and lengthScale and is then converted to the current unit.
  // The shown text stays exact while the user leaves the field untouched.
  const float length =
      g_UnitsOrigin.ToUnit(static_cast<float>(LengthOf(d, c->lengthScale)), -1, kAnyRate);
  Show(kLength, length, Format("%f", length));
}

void ScaleDialog::SetScale(double relation) {
  Calibration* c = OnShow();
  if (!c) return;
  // lengthScale is passed back unchanged, so only the relation moves; UpdateValues then shows the
  // new distance and length.
  window_.Host().SetScale(number_, static_cast<float>(c->lengthScale),
                          static_cast<float>(relation));
  UpdateValues();
}

void ScaleDialog::LengthEntered() {
  Calibration* c = OnShow();
  if (!c) return;
  if (Untouched(kLength)) return;  // the scale stays exactly as it is
  const double d = PixelDistance(c->sizingPoint1, c->sizingPoint2, c->aspect);
  // The scale is kept as a float: a length that makes it infinite or 0 there is refused.
  const auto scaleOf = [d](double length) -> std::optional<float> {
    // A NaN also fails this test, so NaN and infinities are refused.
    if (!(std::fabs(length) <= FLT_MAX)) return std::nullopt;
    const double mm = g_UnitsOrigin.FromUnit(static_cast<float>(length), -1, kAnyRate);
    const double scale = ScaleFromLength(mm, d);
    // A scale that would overflow a float, or round to 0 in one, is refused.
    if (!(std::fabs(scale) <= FLT_MAX) || static_cast<float>(scale) == 0.0f) return std::nullopt;
    return static_cast<float>(scale);
  };
  // Take runs the check and shows the kScaleLimits string on refusal. With none returned, nothing
  // changes.
  const std::optional<double> entered =
      DecimalField::Of(ControlAs<QLineEdit>(kLength))
          ->Take([&](double length) { return scaleOf(length).has_value(); },
                 platform::LoadString(kScaleLimits).data());
  if (!entered) return;
  // scaleOf already accepted this value, so it yields a scale here; the relation is kept.
  window_.Host().SetScale(number_, *scaleOf(*entered), static_cast<float>(c->aspect));
}

void ScaleDialog::ApplyCustomRelation() {
  Calibration* c = OnShow();
  if (!c) return;
  const std::optional<double> a = Take(kRelationA);
  // B is read only when A was accepted, so a refusal stops at the first bad field.
  const std::optional<double> b = a ? Take(kRelationB) : std::nullopt;
  if (!b) return;  // refused: the relation stays
  // CustomRelation combines a and b with the current aspect.
  SetScale(CustomRelation(*a, *b, c->aspect));
}

bool ScaleDialog::eventFilter(QObject* watched, QEvent* event) {
  // A field left as the window goes was read before it went (see ~CalibrationWindow).
  if (event->type() == QEvent::FocusOut && !Closing()) {
    // The length applies whenever its field is left.
    if (watched == Control(kLength)) {
      LengthEntered();
    } else if (auto* custom = ControlAs<QAbstractButton>(kRelationCustom);
               custom && custom->isChecked() && !(Untouched(kRelationA) && Untouched(kRelationB))) {
      // Leaving a relation field applies it while the custom relation is chosen.
      ApplyCustomRelation();
    }
  }
  // The event still goes on to the panel's own handling.
  return CalibPanel::eventFilter(watched, event);
}

void ScaleDialog::OnCommand(int id) {
  Calibration* c = OnShow();
  if (!c) return;
  switch (id) {
    case kNormal:
    case kOptimized:
    case kGradient:
      // An unready camera ignores the method radios, even if one is clicked.
      if (!c->IsReady()) return;
      ApplyMethod(*c, id);
      // The method is applied first; the layout switch then clears the camera's linear-sizing
      // flag.
      window_.SetLayout(CalibrationWindow::kCalibLayout);
      return;
    case kFiles:
      // The files dialog runs modally. Its files may have changed, so afterwards the frame, the
      // fields and the picture are redrawn.
      CalibFilesDlg(this, window_.Host(), number_, CalibFilesDlg::kPlainMode).Execute();
      window_.View()->SetCalibrationFrame(number_);
      UpdateValues();
      window_.View()->viewport()->update();
      return;
    case kRelation1to1:
      // The fixed relations keep the current linear scale.
      SetScale(1.0);
      return;
    case kRelation4to3:
      SetScale(1.33333);
      return;
    case kRelation16to9:
      SetScale(1.77778);
      return;
    case kRelationCustom:
      // Clicking the custom radio applies whatever the two fields hold, unless one of them is
      // refused.
      ApplyCustomRelation();
      return;
    default:
      return;
  }
}
