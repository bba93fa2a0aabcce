/*
 * Implements DecimalField, which reads a QLineEdit's text as a decimal number. held_ keeps the
 * text the program last put in or accepted, and shown_ keeps the exact value behind it; the
 * textChanged handler keeps both in step with writes by the program and ignores typing. All three
 * Take overloads go through TakeHeld. An untouched field gives shown_ back exactly; any other text
 * is parsed, checked for an ambiguous grouping and for the caller's limit, and on success
 * rewritten and remembered. Every refusal goes through Refuse, which puts the held text back.
 */
#include "base/ui/decimalfield.h"

#include <QLineEdit>

#include "base/messages.h"
#include "platform/numbers.h"
#include "platform/numeric_locale.h"

namespace {
constexpr int kNotANumberCaption = 31200, kNotANumber = 31201;
constexpr int kOutOfRangeCaption = 31203, kCannotHold = 31205, kOutsideRange = 31209;
constexpr int kTwoReadingsCaption = 31207, kTwoReadings = 31208;
}  // namespace

DecimalField::DecimalField(QLineEdit* edit, const QString& name, std::optional<OwnRefusal> refusal)
    : QObject(edit), edit_(edit), name_(name), refusal_(refusal), held_(edit->text()) {
  edit->setValidator(nullptr);
  // A text the program puts in is the field's value; what the user types is not yet.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    // QLineEdit clears its modified flag on setText, so a set flag here means the change came from
    // typing.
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
  // setText runs the textChanged handler, which clears shown_, so shown_ must be set after it.
  edit_->setText(text);
  held_ = text;
  shown_ = value;
}

bool DecimalField::Untouched() const {
  return shown_ && !edit_->isModified() && edit_->text() == held_;
}

std::optional<double> DecimalField::Take() { return TakeHeld(nullptr, nullptr); }

std::optional<double> DecimalField::Take(const std::function<bool(double)>& holds,
                                         const std::string& limits) {
  // limits is captured by reference; the lambda runs only inside TakeHeld, before this call
  // returns.
  return TakeHeld(holds, [this, &limits](const std::string& text) {
    return platform::FormatString(kCannotHold, name_.toStdString(), text, limits,
                                  held_.toStdString());
  });
}

std::optional<double> DecimalField::Take(double low, double high, int decimals) {
  // Both ends are included, so a value equal to low or high is taken.
  return TakeHeld([low, high](double v) { return v >= low && v <= high; },
                  [this, low, high, decimals](const std::string& text) {
                    return platform::FormatString(kOutsideRange, name_.toStdString(), text,
                                                  platform::FormatFixed(low, decimals),
                                                  platform::FormatFixed(high, decimals),
                                                  held_.toStdString());
                  });
}

std::optional<double> DecimalField::TakeHeld(
    const std::function<bool(double)>& holds,
    const std::function<std::string(const std::string&)>& refusal) {
  if (Untouched()) {
    taken_ = shown_;
    return shown_;
  }
  const std::string typed = edit_->text().toStdString();
  const std::string name = name_.toStdString(), held = held_.toStdString();
  // The text the program put in is written with a point, never with a thousands separator.
  const std::string group =
      edit_->text() == held_ ? std::string() : platform::DesktopGroupSeparator();
  const auto number = platform::ReadTypedNumber(typed, !refusal_.has_value(), group);
  if (!number) {
    if (refusal_)
      Refuse(refusal_->captionId, platform::FormatString(refusal_->textId));
    else
      Refuse(kNotANumberCaption, platform::FormatString(kNotANumber, name, typed, held));
    return std::nullopt;
  }
  if (number->grouped) {
    // Either reading could be the one meant, and they lie a thousand times apart.
    const std::string decimal = platform::FormatShortest(number->value);
    Refuse(kTwoReadingsCaption,
           platform::FormatString(kTwoReadings, name, typed, *number->grouped, group, decimal,
                                  *number->grouped, decimal, held));
    return std::nullopt;
  }
  if (holds && !holds(number->value)) {
    Refuse(kOutOfRangeCaption, refusal(number->text));
    return std::nullopt;
  }
  // The accepted text becomes the held text. setText clears shown_ through the handler, so shown_
  // is set last; setModified(false) covers the case where the text did not change.
  held_ = QString::fromStdString(number->text);
  if (edit_->text() != held_) edit_->setText(held_);
  edit_->setModified(false);
  taken_ = number->value;
  shown_ = number->value;
  return number->value;
}

void DecimalField::Refuse(int captionId, const std::string& text) {
  // Copies are taken first because setText below runs the textChanged handler, which would clear
  // shown_.
  const QString held = held_;
  const std::optional<double> shown = shown_;
  // The field holds its value again before the message takes the focus from it.
  edit_->setText(held);
  shown_ = shown;  // the field holds its value again, exactly
  ShowErrorMessage(std::string(platform::LoadString(captionId)), text);
  edit_->selectAll();
  edit_->setFocus();
}
