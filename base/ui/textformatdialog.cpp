/*
 * Dialog that edits the decimal separator, the precision and the column delimiter held in the
 * members decimal, precision and delimiter. The constructor checks the radio buttons that match
 * the current characters and puts a WholeField on the precision edit. CanClose takes the precision
 * first, then reads the radios back into the members and checks them with IsValid. It raises
 * storeOnDestroy_ only when everything is accepted.
 */
#include "base/ui/textformatdialog.h"

#include <QLineEdit>
#include <QRadioButton>

#include "base/messages.h"
#include "base/ui/wholefield.h"

namespace {

using platform::ControlKind;
constexpr int kDialog = 21150;
constexpr int kPoint = 21151, kComma = 21152, kPrecision = 21153;
constexpr int kTab = 21154, kSpace = 21155, kCommaDelimiter = 21156, kSemicolon = 21157,
              kColon = 21158;
constexpr int kHelpContext = 35018;
constexpr int kUsageError = 31102, kSameCharacters = 31064;

const platform::ControlSpec kControls[] = {
    {0, ControlKind::kGroupBox, "Floating Point Numbers", 0, 0, 4, 2},
    {0, ControlKind::kLabel, "Decimal Place:", 1, 0},
    {kPoint, ControlKind::kRadioButton, "&. Point", 1, 1, 1, 1, 1},
    {kComma, ControlKind::kRadioButton, "&, Comma", 2, 1, 1, 1, 1},
    {0, ControlKind::kLabel, "&Precision:", 3, 0},
    {kPrecision, ControlKind::kEdit, "", 3, 1},
    {0, ControlKind::kGroupBox, "Column Borders", 0, 2, 6, 1},
    {kSpace, ControlKind::kRadioButton, "&Space", 1, 2, 1, 1, 2},
    {kTab, ControlKind::kRadioButton, "&Tab", 2, 2, 1, 1, 2},
    {kCommaDelimiter, ControlKind::kRadioButton, "&Comma", 3, 2, 1, 1, 2},
    {kSemicolon, ControlKind::kRadioButton, "S&emicolon", 4, 2, 1, 1, 2},
    {kColon, ControlKind::kRadioButton, "&Colon", 5, 2, 1, 1, 2},
    {1, ControlKind::kDefPushButton, "OK"},
    {2, ControlKind::kPushButton, "Cancel"},
    {platform::kIdHelp, ControlKind::kPushButton, "Help"},
};

struct DelimiterButton {
  int id;
  char c;
};
constexpr DelimiterButton kDelimiterButtons[] = {
    {kSpace, ' '}, {kTab, '\t'}, {kCommaDelimiter, ','}, {kSemicolon, ';'}, {kColon, ':'}};

}  // namespace

TextFormatDialog::TextFormatDialog(QWidget* parent)
    : TableDialog(parent, "Text Format Settings", kControls) {
  // Stays false unless CanClose accepts the dialog, so a cancelled or refused dialog leaves it
  // unset.
  storeOnDestroy_ = false;
  SetHelpContext(kHelpContext);
  // Only ',' checks Comma; any other decimal character checks Point.
  ControlAs<QRadioButton>(decimal == ',' ? kComma : kPoint)->setChecked(true);
  // A delimiter that no button stands for falls back to Space.
  int delimiterButton = kSpace;
  for (const auto& b : kDelimiterButtons)
    if (b.c == delimiter) delimiterButton = b.id;
  ControlAs<QRadioButton>(delimiterButton)->setChecked(true);
  auto* edit = ControlAs<QLineEdit>(kPrecision);
  WholeField::Govern(edit, "Precision", kPrecisionLow, kPrecisionHigh, precision);
  (void)kDialog;
}

bool TextFormatDialog::CanClose() {
  const std::optional<int> typed = WholeField::Of(ControlAs<QLineEdit>(kPrecision))->Take();
  // A refused precision keeps the dialog open with decimal, delimiter and precision unchanged;
  // WholeField has already shown its message.
  if (!typed) return false;
  decimal = ControlAs<QRadioButton>(kComma)->isChecked() ? ',' : '.';
  for (const auto& b : kDelimiterButtons) {
    if (ControlAs<QRadioButton>(b.id)->isChecked()) {
      delimiter = b.c;
      break;
    }
  }
  precision = *typed;
  // The members already hold the new characters here. A refusal shows the usage message and keeps
  // the dialog open, and storeOnDestroy_ stays false.
  if (!IsValid()) {
    ErrorMessage(kUsageError, kSameCharacters);
    return false;
  }
  storeOnDestroy_ = true;
  return true;
}
