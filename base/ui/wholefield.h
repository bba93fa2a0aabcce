#pragma once

// WholeField: the one rule for every dialog field that takes a whole number, the counterpart of
// DecimalField. The field drops no key while typing; when the dialog takes it, a text that is
// not a whole number ("1,5", "12a", "-3" where the range holds no negatives) or a number
// outside the field's range is refused with a message that names the field, what it holds, its
// range and the value it keeps. The field then shows that value again and takes the focus, and
// the dialog keeps its value.

#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;

class WholeField : public QObject {
  Q_OBJECT
 public:
  // Puts the rule on edit (any validator goes: it would drop keys unseen) and shows value in it.
  // name is how the message calls the field: its label without "&" and ":".
  static WholeField* Govern(QLineEdit* edit, const QString& name, int low, int high, int value);
  // The rule on edit, or null: how checks find every field it governs, in any dialog.
  static WholeField* Of(const QLineEdit* edit);

  // Shows value as the field's own (a dialog filling its fields again).
  void Show(int value);
  // A range that follows what the field works on (the frame's size, say).
  void SetRange(int low, int high) {
    low_ = low;
    high_ = high;
  }
  // The field's number; none when the text is refused (see above).
  std::optional<int> Take();

  QLineEdit* Edit() const { return edit_; }
  const QString& Name() const { return name_; }
  int Low() const { return low_; }
  int High() const { return high_; }

 private:
  WholeField(QLineEdit* edit, const QString& name, int low, int high);

  QLineEdit* edit_;
  QString name_;
  int low_, high_;
  QString held_;  // the text the program last put in the field or last took from it
};
