// A dialog of the program's list that opens a child dialog gets the focus back on the button
// that opened it once the child has gone, so that the user goes on with the keys: Return in the
// Export dialog after Text Format exports, and Esc in Camera Parameters leaves "Edit..." in the
// Files of the Document with the focus.

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "analysis/ui/exportanalyzedlg.h"
#include "common/settings_fixture.h"
#include "dialog_subjects.h"
#include "platform/message_service.h"
#include "platform/ui/choosers.h"

namespace {

constexpr int kTextFormat = 20538, kCameraEdit = 20672;

bool EndsOrHelps(int id) { return id == 1 || id == 2 || id == 6 || id == 7 || id == 9; }

// The buttons of dialog that do not end it: the ones that may open a child.
std::vector<QString> CommandButtons(QWidget& dialog) {
  std::vector<QString> names;
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->isVisible() && b->isEnabled() && !EndsOrHelps(b->objectName().toInt()))
      names.push_back(b->objectName());
  return names;
}

// Shows the dialog as the active window.
void Activate(QWidget& dialog) {
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Presses the button with Space, as a keyboard user does, and closes with Esc any modal child
// it opens (with the dialog's Cancel when Esc keeps it open). True when a child was open.
bool PressClosingChildren(QWidget& dialog, QPushButton& button) {
  bool child = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &dialog || !modal->isVisible()) return;
    child = true;
    QTest::keyClick(modal, Qt::Key_Escape);
    if (auto* d = qobject_cast<QDialog*>(modal); d && d->isVisible()) d->done(2);
  });
  closer.start(20);
  button.setFocus();
  QTest::keyClick(&button, Qt::Key_Space);
  closer.stop();
  QCoreApplication::processEvents();
  return child;
}

using ChildFocus = TempSettings;

TEST_F(ChildFocus, TheFocusReturnsToTheButtonThatOpenedAChild) {
  platform::RecordingMessageService messages;
  platform::ScriptedChoosers choosers;  // file choosers answer Cancel, unseen
  Subjects subjects;
  std::set<std::string> openers;
  for (const DialogOpening& opening : ProgramDialogs()) {
    std::vector<QString> buttons;
    {
      std::unique_ptr<QWidget> probe = opening.open(subjects.all);
      if (!qobject_cast<QDialog*>(probe.get())) continue;
      probe->show();
      buttons = CommandButtons(*probe);
    }
    // Each button in a dialog of its own, as it opens.
    for (const QString& name : buttons) {
      SCOPED_TRACE(std::string(opening.name) + " button " + name.toStdString());
      std::unique_ptr<QWidget> dialog = opening.open(subjects.all);
      ASSERT_NO_FATAL_FAILURE(Activate(*dialog));
      auto* button = dialog->findChild<QPushButton*>(name);
      ASSERT_NE(button, nullptr);
      if (!PressClosingChildren(*dialog, *button) || !dialog->isVisible()) continue;
      openers.insert(std::string(opening.name) + "/" + name.toStdString());
      // The window manager activates the dialog again; the offscreen platform has none.
      ASSERT_NO_FATAL_FAILURE(Activate(*dialog));
      EXPECT_EQ(QApplication::focusWidget(), button)
          << "the focus is on "
          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                          : std::string("nothing"));
    }
  }
  // The two the users met, among the others the walk found.
  EXPECT_TRUE(openers.count("analysisexport/" + std::to_string(kTextFormat)));
  EXPECT_TRUE(openers.count("documentfiles/" + std::to_string(kCameraEdit)));
  EXPECT_TRUE(openers.count("export/" + std::to_string(kTextFormat)));
}

// After Text Format, Return in the Export dialog exports: the files are written.
TEST_F(ChildFocus, ReturnAfterTextFormatExports) {
  platform::RecordingMessageService messages;
  Subjects subjects;
  ExportAnalyzeData dialog(nullptr, subjects.document, subjects.document.Sequence(0));
  dialog.SetFolder(QString::fromStdString(subjects.folder.Path().string()));
  ASSERT_NO_FATAL_FAILURE(Activate(dialog));
  dialog.QuantityList()->item(0)->setSelected(true);
  ASSERT_TRUE(PressClosingChildren(dialog, *dialog.ControlAs<QPushButton>(kTextFormat)));
  ASSERT_NO_FATAL_FAILURE(Activate(dialog));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.isVisible()) << "Export keeps the dialog open";
  std::vector<std::filesystem::path> written;
  for (const auto& entry : std::filesystem::directory_iterator(subjects.folder.Path()))
    if (entry.path().extension() != ".cam") written.push_back(entry.path());
  EXPECT_FALSE(written.empty()) << "Return exported";
  for (const auto& m : messages.shown) ADD_FAILURE() << m.text;
}

}  // namespace
