/*
 * Keeps a whole-number rule as a QObject child of the line edit it governs, so the edit owns and
 * deletes it and Of finds it again as a direct child. The rule holds the field's name, its range
 * and held_, which is the last text the program showed or accepted. Take reads the typed text and
 * accepts an in-range whole number by showing it again. Otherwise it restores held_, shows a
 * message and hands the focus back to the field.
 */
#include "base/ui/wholefield.h"

#include <QLineEdit>

#include "base/messages.h"
#include "platform/numbers.h"

namespace {
constexpr int kNotANumberCaption = 31200, kNotWhole = 31202;
constexpr int kOutOfRangeCaption = 31203, kOutOfRange = 31204;
}  // namespace

WholeField::WholeField(QLineEdit* edit, const QString& name, int low, int high)
    : QObject(edit), edit_(edit), name_(name), low_(low), high_(high) {
  edit->setValidator(nullptr);
}

WholeField* WholeField::Govern(QLineEdit* edit, const QString& name, int low, int high, int value) {
  auto* rule = new WholeField(edit, name, low, high);
  rule->Show(value);
  return rule;
}

WholeField* WholeField::Of(const QLineEdit* edit) {
  // A null edit, or one that has no governing rule, yields null.
  return edit ? edit->findChild<WholeField*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void WholeField::Show(int value) {
  held_ = QString::number(value);
  edit_->setText(held_);
  // Text that the program put in the field counts as unmodified.
  edit_->setModified(false);
}

std::optional<int> WholeField::Take() {
  const std::string typed = edit_->text().toStdString();
  const std::optional<long long> number = platform::ReadTypedWhole(typed);
  // The range is checked on the long long before it is narrowed to int, so a typed value beyond
  // int fails the check instead of wrapping.
  if (number && *number >= low_ && *number <= high_) {
    Show(static_cast<int>(*number));
    return static_cast<int>(*number);
  }
  // The field holds its value again before the message takes the focus from it, so that a
  // panel reading the field as it loses the focus reads that value.
  edit_->setText(held_);
  const std::string name = name_.toStdString(), held = held_.toStdString();
  if (number)
    ErrorMessage(kOutOfRangeCaption, kOutOfRange, name, typed, low_, high_, held);
  else
    ErrorMessage(kNotANumberCaption, kNotWhole, name, typed, low_, high_, held);
  edit_->selectAll();
  edit_->setFocus();
  return std::nullopt;
}
