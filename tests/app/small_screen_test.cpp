// Every dialog of the program on a 1024 x 600 screen (the offscreen platform, configured with
// that one screen): its frame lies within the screen and its OK, Cancel and Help buttons within
// the dialog, where the mouse reaches them; a dialog taller than the screen scrolls its
// controls. A picture of the presettings dialog goes into the build folder.

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/dialogcatalog.h"
#include "common/settings_fixture.h"
#include "common/waits.h"
#include "dialog_subjects.h"
#include "platform/message_service.h"

namespace {

constexpr int kOk = 1, kCancel = 2, kHelp = 9;

using SmallScreen = TempSettings;

TEST_F(SmallScreen, EveryDialogAndItsButtonsLieOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(screen.size(), QSize(1024, 600)) << "the test's screen is not configured";
  platform::RecordingMessageService messages;
  Subjects subjects;
  int dialogs = 0;
  bool presettingsScrolls = false;
  for (const DialogOpening& opening : ProgramDialogs()) {
    SCOPED_TRACE(opening.name);
    std::unique_ptr<QWidget> window = opening.open(subjects.all);
    if (!window) continue;
    QWidget* top = window->window();
    if (top == window.get()) {
      ++dialogs;
      window->show();
      ASSERT_TRUE(waits::WindowExposed(window.get()));
      EXPECT_TRUE(screen.contains(window->frameGeometry()))
          << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    }
    for (int id : {kOk, kCancel, kHelp}) {
      auto* button = window->findChild<QPushButton*>(QString::number(id));
      if (!button || !button->isVisible()) continue;
      const QRect place(button->mapTo(top, QPoint(0, 0)), button->size());
      EXPECT_TRUE(top->rect().contains(place)) << "button " << id << " lies outside its dialog";
    }
    if (std::string(opening.name) == "presettings") {
      presettingsScrolls = window->findChild<QScrollArea*>() != nullptr;
      const auto file = std::filesystem::path(ZORVAT_BUILD_DIR) / "presettings_small_screen.png";
      EXPECT_TRUE(window->grab().save(QString::fromStdString(file.string())));
    }
  }
  EXPECT_GT(dialogs, 20);
  EXPECT_TRUE(presettingsScrolls) << "the presettings dialog is taller than this screen";
}

}  // namespace
