#include "base/messages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "base/ui/messagedlg.h"
#include "common/waits.h"

namespace {

// Caption 20010 "Error" and 20011 "Question" are string-table texts; they serve as caption and
// as a format here.
TEST(MessageDialogs, FormatAnyLengthAndReturnTheAnswer) {
  platform::RecordingMessageService messages;
  messages.answers = {platform::kIdNo};
  EXPECT_EQ(ErrorMessage(20011, 20010), platform::kIdOk);
  EXPECT_EQ(QuestionMessage(20010, 20011), platform::kIdNo);
  EXPECT_EQ(QuestionMessage(20010, 20011), platform::kIdCancel);
  ASSERT_EQ(messages.shown.size(), 3u);
  EXPECT_EQ(messages.shown[0].kind, platform::MessageKind::kError);
  EXPECT_EQ(messages.shown[0].caption, "Question");
  EXPECT_EQ(messages.shown[0].text, "Error");
  EXPECT_EQ(messages.shown[1].kind, platform::MessageKind::kQuestion);
}

int RunDialog(platform::TableDialog& dialog, std::function<void()> action) {
  QTimer::singleShot(0, &dialog, action);
  return dialog.Execute();
}

TEST(MessageDialogs, QuestionDialogAnswersYesNoAndCancelOnEsc) {
  const QString text = "File: " + QString(1000, 'x') + "\n\nsecond line";
  MessageDlg question("Caption", text, 20011, nullptr);
  EXPECT_EQ(question.windowTitle(), "Caption");
  EXPECT_EQ(question.ControlAs<QLabel>(20012)->text(), text);
  EXPECT_EQ(RunDialog(question, [&] { QTest::keyClick(&question, Qt::Key_Escape); }), 2);
  EXPECT_EQ(RunDialog(question, [&] { question.ControlAs<QPushButton>(6)->click(); }), 6);
  EXPECT_EQ(RunDialog(question, [&] { question.ControlAs<QPushButton>(7)->click(); }), 7);
  MessageDlg error("Caption", "text", 20010, nullptr);
  EXPECT_EQ(error.ControlAs<QPushButton>(6), nullptr);
  EXPECT_EQ(RunDialog(error, [&] { error.ControlAs<QPushButton>(1)->click(); }), 1);
}

// Every answer of a question has its key: Y, N (with or without Alt), Esc, and Return, which
// the question's text names. Letters typed into a dialog's field stay the field's.
TEST(MessageDialogs, EveryAnswerOfAQuestionHasItsKey) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int answer;
  };
  const Case cases[] = {
      {"Y", Qt::Key_Y, Qt::NoModifier, 6},        {"N", Qt::Key_N, Qt::NoModifier, 7},
      {"Alt+Y", Qt::Key_Y, Qt::AltModifier, 6},   {"Alt+N", Qt::Key_N, Qt::AltModifier, 7},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, 2}, {"Return", Qt::Key_Return, Qt::NoModifier, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDlg question("Replace", "Replace the file?", 20011, nullptr);
    QString shown;
    EXPECT_EQ(RunDialog(question,
                        [&] {
                          ASSERT_TRUE(waits::WindowActive(&question));
                          shown = question.ControlAs<QLabel>(20012)->text();
                          QTest::keyClick(question.windowHandle(), c.key, c.modifiers);
                        }),
              c.answer);
    EXPECT_EQ(shown, "Replace the file?\n\nReturn: Yes");
  }
  const platform::ControlSpec withField[] = {
      {10, platform::ControlKind::kEdit, ""},
      {6, platform::ControlKind::kDefPushButton, "Yes"},
      {7, platform::ControlKind::kPushButton, "No"},
  };
  platform::TableDialog dialog(nullptr, "Name", withField);
  auto* field = dialog.ControlAs<QLineEdit>(10);
  EXPECT_EQ(RunDialog(dialog,
                      [&] {
                        ASSERT_TRUE(waits::WindowActive(&dialog));
                        field->setFocus();
                        QTest::keyClicks(field, "ny");
                        EXPECT_EQ(field->text(), "ny");
                        EXPECT_TRUE(dialog.isVisible());
                        QTest::keyClick(dialog.windowHandle(), Qt::Key_N, Qt::AltModifier);
                      }),
            7);
}

// A question before something is replaced is asked with No, which keeps what is there, as the
// answer Return gives.
TEST(MessageDialogs, AReplaceQuestionIsAskedWithNoAsItsDefault) {
  platform::RecordingMessageService messages;
  ReplaceQuestionMessage(20010, 20011);
  QuestionMessage(20010, 20011);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].kind, platform::MessageKind::kQuestion);
  EXPECT_EQ(messages.shown[0].defaultAnswer, platform::kIdNo);
  EXPECT_EQ(messages.shown[1].defaultAnswer, platform::kIdYes);
}

// Return, the key a user presses to get a box out of the way, gives the question's default: Yes
// for a plain question, No for one before a file is replaced, with the focus on either button.
TEST(MessageDialogs, ReturnGivesTheDefaultAndAReplaceQuestionDefaultsToNo) {
  DialogMessageService service;
  platform::MessageService* old = platform::SetMessageService(&service);
  const auto pressReturn = [] {
    QTimer::singleShot(0, [] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
  };
  pressReturn();
  EXPECT_EQ(QuestionMessage(20010, 20011), platform::kIdYes);
  pressReturn();
  EXPECT_EQ(ReplaceQuestionMessage(20010, 20011), platform::kIdNo);
  platform::SetMessageService(old);
}

}  // namespace
