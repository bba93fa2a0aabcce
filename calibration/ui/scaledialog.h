#pragma once

// ScaleDialog: linear sizing of an uncalibrated single camera. It shows the distance of the two
// sizing points in pixels and as a length in the current unit, takes the real length of that
// distance in that unit (which sets the linear scale) and the relation of a pixel's width to its
// height.

#include <optional>
#include <string>

#include "calibration/ui/calibpanel.h"

class ScaleDialog : public CalibPanel {
  Q_OBJECT
 public:
  static constexpr int kId = 20645;
  ScaleDialog(CalibrationWindow& window, QWidget* parent);

  // Refreshes the fields, the length's label naming the current unit among them.
  void UpdateValues() override;
  // Keeps the linear scale and sets the X-to-Y relation.
  void SetScale(double relation);
  // The length edit lost the focus: the linear scale from the entered length.
  void LengthEntered();

 protected:
  void OnCommand(int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowLengthUnit();
  void ApplyCustomRelation();
  // The number typed into edit id; none when it was refused.
  std::optional<double> Take(int id);
  // Shows value as text in a field that keeps it exactly while the user leaves it untouched.
  void Show(int id, double value, const std::string& text);
  bool Untouched(int id) const;
};
