#include "base/ui/decimalfield.h"

#include <QLineEdit>

#include "base/messages.h"
#include "platform/numbers.h"

namespace {
constexpr int kNotANumberCaption = 31200, kNotANumber = 31201;
constexpr int kOutOfRangeCaption = 31203, kCannotHold = 31205;
}  // namespace

DecimalField::DecimalField(QLineEdit* edit, const QString& name, std::optional<OwnRefusal> refusal)
    : QObject(edit), edit_(edit), name_(name), refusal_(refusal), held_(edit->text()) {
  edit->setValidator(nullptr);
  // A text the program puts in is the field's value; what the user types is not yet.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (edit_->isModified()) return;
    held_ = text;
    shown_.reset();  // a text put in without Show stands for the number it reads as
  });
}

DecimalField* DecimalField::Govern(QLineEdit* edit, const QString& name) {
  return new DecimalField(edit, name, std::nullopt);
}

DecimalField* DecimalField::Govern(QLineEdit* edit, const QString& name, OwnRefusal refusal) {
  return new DecimalField(edit, name, refusal);
}

DecimalField* DecimalField::Of(const QLineEdit* edit) {
  return edit ? edit->findChild<DecimalField*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void DecimalField::Show(double value, const QString& text) {
  edit_->setText(text);
  held_ = text;
  shown_ = value;
}

bool DecimalField::Untouched() const {
  return shown_ && !edit_->isModified() && edit_->text() == held_;
}

std::optional<double> DecimalField::Take() { return Take(nullptr, std::string()); }

std::optional<double> DecimalField::Take(const std::function<bool(double)>& holds,
                                         const std::string& limits) {
  if (Untouched()) {
    taken_ = shown_;
    return shown_;
  }
  const std::string typed = edit_->text().toStdString();
  const auto number = platform::ReadTypedNumber(typed, !refusal_.has_value());
  if (!number) {
    if (refusal_)
      Refuse(refusal_->captionId, refusal_->textId, typed, limits);
    else
      Refuse(kNotANumberCaption, kNotANumber, typed, limits);
    return std::nullopt;
  }
  if (holds && !holds(number->value)) {
    Refuse(kOutOfRangeCaption, kCannotHold, number->text, limits);
    return std::nullopt;
  }
  held_ = QString::fromStdString(number->text);
  if (edit_->text() != held_) edit_->setText(held_);
  edit_->setModified(false);
  taken_ = number->value;
  shown_ = number->value;
  return number->value;
}

void DecimalField::Refuse(int captionId, int textId, const std::string& typed,
                          const std::string& limits) {
  const QString held = held_;
  const std::optional<double> shown = shown_;
  // The field holds its value again before the message takes the focus from it.
  edit_->setText(held);
  shown_ = shown;  // the field holds its value again, exactly
  if (textId == kNotANumber)
    ErrorMessage(captionId, textId, name_.toStdString(), typed, held.toStdString());
  else if (textId == kCannotHold)
    ErrorMessage(captionId, textId, name_.toStdString(), typed, limits, held.toStdString());
  else
    ErrorMessage(captionId, textId);  // the dialog's own refusal
  edit_->selectAll();
  edit_->setFocus();
}
