/*
 * Builds the program's modal message dialog from one of two control tables and serves it as the
 * message service. The question id gets a picture, the text and Yes, No and Cancel, and any other
 * id gets the error table with OK; the constructor draws the matching standard icon and fills in
 * the text. Show and Ask beep, build the dialog with a null parent so that it goes to the active
 * window, and return Execute's result. Ask first moves the default flag and the focus to the
 * button asked for.
 */
#include "base/ui/messagedlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "base/app_ids.h"
#include "platform/ui/drawnpicture.h"

namespace {

constexpr int kPictureSide = 32;

using platform::ControlKind;
using platform::ControlSpec;

const ControlSpec kErrorControls[] = {
    {ids::kErrorPicture, ControlKind::kPicture, "", 0, 0},
    {ids::kMessageText, ControlKind::kLabel, "", 0, 1},
    {1, ControlKind::kDefPushButton, "OK"},
};

const ControlSpec kQuestionControls[] = {
    {ids::kQuestionPicture, ControlKind::kPicture, "", 0, 0},
    {ids::kMessageText, ControlKind::kLabel, "", 0, 1},
    {6, ControlKind::kDefPushButton, "Yes"},
    {7, ControlKind::kPushButton, "No"},
    {2, ControlKind::kPushButton, "Cancel"},
};

// Any id other than the question dialog's gets the error table, and that includes ids that match
// neither form.
std::span<const ControlSpec> ControlsOf(int resourceId) {
  if (resourceId == ids::kQuestionDialog) return kQuestionControls;
  return kErrorControls;
}

// Null when the application object is no QApplication, or when no window is active; TableDialog
// then gets a null parent.
QWidget* MainWindow() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow()
                                                                   : nullptr;
}

}  // namespace

MessageDlg::MessageDlg(const QString& caption, const QString& text, int resourceId, QWidget* parent)
    : TableDialog(parent ? parent : MainWindow(), caption, ControlsOf(resourceId)) {
  auto* label = ControlAs<QLabel>(ids::kMessageText);
  label->setText(text);
  label->setAlignment(Qt::AlignCenter);
  // Plain text, so a message that holds markup characters is shown as typed.
  label->setTextFormat(Qt::PlainText);
  bool question = resourceId == ids::kQuestionDialog;
  auto* picture = ControlAs<QLabel>(question ? ids::kQuestionPicture : ids::kErrorPicture);
  QStyle::StandardPixmap icon =
      question ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxWarning;
  platform::ShowPicture(picture, style()->standardIcon(icon), QSize(kPictureSide, kPictureSide));
  if (question) SayWhatReturnDoes(ids::kMessageText);
}

int DialogMessageService::Ask(const std::string& caption, const std::string& text,
                              int defaultAnswer) {
  QApplication::beep();
  MessageDlg dialog(QString::fromStdString(caption), QString::fromStdString(text),
                    ids::kQuestionDialog, nullptr);
  // Return presses the default button, and a button with the focus acts as the default: both
  // go to the answer asked for.
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    button->setDefault(button->objectName() == QString::number(defaultAnswer));
  // Control is null for an id that no control has; the focus then stays where it is, and the loop
  // above has left no button marked default.
  if (QWidget* chosen = dialog.Control(defaultAnswer)) chosen->setFocus();
  return dialog.Execute();
}

int DialogMessageService::Show(platform::MessageKind kind, const std::string& caption,
                               const std::string& text) {
  QApplication::beep();
  // Every kind but kError gets the Yes, No and Cancel form, not just questions.
  const bool question = kind != platform::MessageKind::kError;
  MessageDlg dialog(QString::fromStdString(caption), QString::fromStdString(text),
                    question ? ids::kQuestionDialog : ids::kErrorDialog, nullptr);
  return dialog.Execute();
}
