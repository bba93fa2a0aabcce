// A dialog of the program's list that opens a child dialog gets the focus back on the button
// that opened it once the child has gone, so that the user goes on with the keys: Return in the
// Export dialog after Text Format exports, and Esc in Camera Parameters leaves "Edit..." in the
// Files of the Document with the focus.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/ui/exportanalyzedlg.h"
#include "common/real_input.h"
#include "common/settings_fixture.h"
#include "common/waits.h"
#include "dialog_subjects.h"
#include "objects/docaccess.h"
#include "objects/subobjseq.h"
#include "objects/ui/exportdlg.h"
#include "platform/message_service.h"
#include "platform/ui/choosers.h"

namespace {

constexpr int kTextFormat = SequenceExportDialog::kTextFormat, kCameraEdit = 20672;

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
  ASSERT_TRUE(waits::Activated(&dialog));
}

// Waits for the dialog to be active again once its child has gone. On a real display the window
// manager activates it, as for a user; the offscreen platform has none, so the test does.
void BackToDialog(QWidget& dialog) {
  if (!real_input::OnRealDisplay()) dialog.activateWindow();
  ASSERT_TRUE(waits::WindowActive(&dialog));
  real_input::Settle();
}

// The letter of a text's mnemonic ("&Edit..." -> 'e'), or 0.
char MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u'&') {
      if (text[i + 1] != u'&') return static_cast<char>(text[i + 1].toLower().toLatin1());
      ++i;
    }
  return 0;
}

// The letter that presses the button with Alt, or 0: none, no letter, or shared with another
// control of the dialog (Alt then only moves the focus among them).
char Mnemonic(QWidget& dialog, const QPushButton& button) {
  const char letter = MnemonicOf(button.text());
  if (letter < 'a' || letter > 'z') return 0;
  for (QAbstractButton* other : dialog.findChildren<QAbstractButton*>())
    if (other != &button && other->isVisible() && MnemonicOf(other->text()) == letter) return 0;
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->buddy() && label->isVisible() && MnemonicOf(label->text()) == letter) return 0;
  return letter;
}

// Presses the button as a keyboard user does: with Alt and its mnemonic, which leaves the focus
// where it was, or else with Space once it has the focus. Closes with Esc any modal child it
// opens (with the child's Cancel when Esc keeps it open). True when a child was open.
bool PressClosingChildren(QWidget& dialog, QPushButton& button) {
  bool child = false, pressed = false;
  int escapes = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &dialog || !modal->isVisible()) return;
    child = true;
    // Esc goes to the child once it is the active window; Cancel ends one that keeps it open.
    if (escapes < 3 && (modal->isActiveWindow() || !real_input::OnRealDisplay())) {
      ++escapes;
      real_input::Type(modal, "Escape", Qt::Key_Escape);
    } else if (escapes >= 3) {
      if (auto* d = qobject_cast<QDialog*>(modal)) d->done(2);
    }
  });
  // Connected after the dialog's own handler: set once the command, child and all, is over.
  const QMetaObject::Connection over =
      QObject::connect(&button, &QPushButton::clicked, [&] { pressed = true; });
  closer.start(50);
  if (const char letter = Mnemonic(dialog, button)) {
    const std::string keys = std::string("alt+") + letter;
    real_input::Type(&dialog, keys.c_str(), Qt::Key(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
  } else {
    button.setFocus();
    real_input::Type(&dialog, "space", Qt::Key_Space);
  }
  const bool ran = waits::Until([&] { return pressed; });
  closer.stop();
  QObject::disconnect(over);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran) << "the key did not press the button";
  return child;
}

using ChildFocus = TempSettings;

TEST_F(ChildFocus, TheFocusReturnsToTheButtonThatOpenedAChild) {
  platform::RecordingMessageService messages;
  platform::ScriptedChoosers choosers;  // file choosers answer Cancel, unseen
  Subjects subjects;
  // A camera with calibration file and image, so that the Files of the Document offer "Edit...".
  FrameSequence& camera = *subjects.document.Sequence(0);
  camera.SetCalibrationFile(subjects.folder.File("left.cdc"));
  camera.SetCalibrationImage(subjects.folder.File("grid_left.bld"));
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
      ASSERT_NO_FATAL_FAILURE(BackToDialog(*dialog));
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

// After Text Format, Return in either export dialog exports (the files are written and the
// dialog stays open), and Esc then closes it.
TEST_F(ChildFocus, ReturnAfterTextFormatExportsAndEscCloses) {
  platform::RecordingMessageService messages;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<SequenceExportDialog>(Subjects&)> open;
  };
  const Case cases[] = {
      {"object sequences",
       [](Subjects& s) {
         FrameSequence& video = *s.document.Sequence(0);
         objdoc::SubsOf(video).Find(0)->AddPoint(1, 320.5f, 211.25f);  // "Hip"
         return std::make_unique<ObjectExport>(nullptr, s.document, video);
       }},
      {"analysis data",
       [](Subjects& s) {
         auto dialog =
             std::make_unique<ExportAnalyzeData>(nullptr, s.document, s.document.Sequence(0));
         dialog->QuantityList()->item(0)->setSelected(true);
         return dialog;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Subjects subjects;
    std::unique_ptr<SequenceExportDialog> dialog = c.open(subjects);
    const std::filesystem::path folder = subjects.folder.Path() / "out";
    std::filesystem::create_directory(folder);
    dialog->SetFolder(QString::fromStdString(folder.string()));
    ASSERT_NO_FATAL_FAILURE(Activate(*dialog));
    auto* textFormat = dialog->ControlAs<QPushButton>(SequenceExportDialog::kTextFormat);
    ASSERT_TRUE(PressClosingChildren(*dialog, *textFormat));
    ASSERT_NO_FATAL_FAILURE(BackToDialog(*dialog));
    real_input::Type(dialog.get(), "Return", Qt::Key_Return);
    real_input::Settle();
    EXPECT_TRUE(dialog->isVisible()) << "Export keeps the dialog open";
    EXPECT_FALSE(std::filesystem::is_empty(folder)) << "Return exported";
    real_input::Type(dialog.get(), "Escape", Qt::Key_Escape);
    EXPECT_TRUE(waits::Until([&] { return !dialog->isVisible(); })) << "Esc closes";
  }
  for (const auto& m : messages.shown) ADD_FAILURE() << m.text;
}

}  // namespace
