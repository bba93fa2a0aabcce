#pragma once

// DecimalField: the one rule for every dialog field that takes a number with decimals. A dialog
// puts it on its edit once and reads the edit only through Take, so in every dialog a comma
// typed as the decimal mark is the decimal point ("29,97" is 29.97) and the field then shows the
// number with a point, as the program writes it. No key is dropped while typing (the digits of
// "29,97" never run together); a text that is still no number when the dialog takes it is
// refused with a message naming the field (or the dialog's own message, where it has one), the
// field shows the value it held before and takes the focus, and the dialog keeps its value.
// A text that is also a number grouped by the desktop's thousands separator ("1,250" where the
// desktop writes 1,250 for 1250; "1.250" on a German desktop) is refused the same way, with a
// message naming both numbers: read either way it could be a thousand times off. The text the
// program itself put in the field is read with its point.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;

class DecimalField : public QObject {
  Q_OBJECT
 public:
  // A dialog's own refusal (caption and text ids of the string table, no arguments): its field
  // takes only a point as the decimal mark.
  struct OwnRefusal {
    int captionId;
    int textId;
  };

  // Puts the rule on edit (any validator goes: it would drop keys unseen). name is how the
  // message calls the field: its label without "&" and ":".
  static DecimalField* Govern(QLineEdit* edit, const QString& name);
  static DecimalField* Govern(QLineEdit* edit, const QString& name, OwnRefusal refusal);
  // The rule on edit, or null: how checks find every field it governs, in any dialog.
  static DecimalField* Of(const QLineEdit* edit);

  // Shows value as text (fixed decimals, say) and keeps it exactly: a field the user leaves
  // untouched gives back value itself, not the number its text reads as.
  void Show(double value, const QString& text);
  // The field's number, shown again with a point; none when the text is refused (see above).
  std::optional<double> Take();
  // The same for a field that cannot hold every number: one that holds() refuses is refused
  // with a message that names the field, what it holds, limits (what it can hold) and the
  // value it keeps.
  std::optional<double> Take(const std::function<bool(double)>& holds, const std::string& limits);
  // The same for a field with a range: a number outside low..high is refused with the range
  // message, its ends shown with decimals places.
  std::optional<double> Take(double low, double high, int decimals);
  // Whether the field still shows, unedited, the value Show put in.
  bool Untouched() const;

  QLineEdit* Edit() const { return edit_; }
  const QString& Name() const { return name_; }
  // For a label that changes, such as one naming the current unit.
  void SetName(const QString& name) { name_ = name; }
  // The value the last Take gave its dialog.
  std::optional<double> Taken() const { return taken_; }

 private:
  DecimalField(QLineEdit* edit, const QString& name, std::optional<OwnRefusal> refusal);
  // Take with the refusal of a number that holds() refuses: its caption and text.
  std::optional<double> TakeHeld(const std::function<bool(double)>& holds,
                                 const std::function<std::string(const std::string&)>& refusal);
  // Puts the value held back in the field, shows the message and gives the field the focus.
  void Refuse(int captionId, const std::string& text);

  QLineEdit* edit_;
  QString name_;
  std::optional<OwnRefusal> refusal_;
  QString held_;  // the text the program last put in the field or last took from it
  std::optional<double> taken_;
  std::optional<double> shown_;  // the exact value behind the text Show put in
};
