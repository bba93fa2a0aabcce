#pragma once

// Keys and clicks that travel the way a user's do. On the offscreen platform they enter through
// the window system's queue (shortcuts first, then the window, then the widget); on a real X
// display (run_on_display.sh runs the tests there under Xvfb with a window manager) xdotool types
// and clicks them through the X server, which hands them to the program on its own time.

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace real_input {

inline bool OnRealDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Waits a little for the X server to give window's top level the input focus: the window
// manager may call a window active before the server has moved the focus to it, and a key typed
// meanwhile goes to the window that had it. Types anyway after the wait: the check that follows
// a key says what went wrong.
inline void WaitForInputFocus(QWidget* window) {
  const QString wanted = QString::number(window->window()->winId());
  constexpr int kPolls = 60, kPollMs = 50;
  for (int i = 0; i < kPolls; ++i) {
    QProcess focus;
    focus.start("xdotool", {"getwindowfocus"});
    if (focus.waitForFinished() &&
        QString::fromLatin1(focus.readAllStandardOutput()).trimmed() == wanted)
      return;
    QTest::qWait(kPollMs);
  }
}

// xkeysym names the key for xdotool ("Escape", "KP_Add"); key and modifiers name it for Qt.
inline void Type(QWidget* window, const char* xkeysym, Qt::Key key,
                 Qt::KeyboardModifiers modifiers = {}) {
  if (OnRealDisplay()) {
    WaitForInputFocus(window);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", xkeysym}), 0);
  } else {
    QTest::keyClick(window->windowHandle(), key, modifiers);
  }
}

// Clicks the left button at point of widget (its own coordinates).
inline void ClickAt(QWidget* widget, QPoint point) {
  ASSERT_NE(widget, nullptr);
  if (OnRealDisplay()) {
    const QPoint at = widget->mapToGlobal(point);
    // A move with --sync waits for the pointer to move: one already there only clicks.
    const QStringList click =
        QCursor::pos() == at
            ? QStringList{"click", "1"}
            : QStringList{"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                          "click",     "1"};
    ASSERT_EQ(QProcess::execute("xdotool", click), 0);
  } else {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, point));
  }
}

// Clicks the left button at the centre of widget.
inline void Click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  ClickAt(widget, widget->rect().center());
}

// Lets typed keys and clicks in. On a real display the X server has taken them once xdotool
// has ended; a round trip to the server (however long a busy machine makes it) brings every
// event it sent before into the program, which handles them before this returns.
inline void Settle() {
  QGuiApplication::sync();
  QCoreApplication::processEvents();
}

// Makes window active as a pager asks the window manager, and waits until the manager says it
// is. A request the program sent before (a closing dialog hands the activation back to its
// parent) reaches the manager first, so none of them can take the focus away afterwards, when
// a key meant for window is typed.
inline bool ActivateByWindowManager(QWidget* window) {
  if (!OnRealDisplay()) return true;
  Settle();
  constexpr int kLimitSeconds = 60;
  return QProcess::execute("timeout", {QString::number(kLimitSeconds), "xdotool", "windowactivate",
                                       "--sync", QString::number(window->winId())}) == 0;
}

}  // namespace real_input
