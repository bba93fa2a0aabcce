#pragma once

// How the widget and display tests wait: for what they check, with one limit long enough for a
// loaded CI machine (a load of 20 and more can hold the event loop, a window manager or the X
// server for many seconds). Each wait ends as soon as its condition holds, so on an idle machine
// the tests stay fast; only a test that fails waits the whole limit.

#include <QElapsedTimer>
#include <QWidget>
#include <QtTest/QTest>

namespace waits {

constexpr int kLimitMs = 60000;

template <class Condition>
bool Until(Condition condition, int limitMs = kLimitMs) {
  return QTest::qWaitFor(condition, limitMs);
}

inline bool WindowActive(QWidget* window) { return QTest::qWaitForWindowActive(window, kLimitMs); }

// Asks for window to be made active and waits until it is. The request is repeated every second:
// a window manager refuses one that reaches it while it is still handling another window's
// close, and then keeps the focus where it put it.
inline bool Activated(QWidget* window) {
  QElapsedTimer waited;
  waited.start();
  do {
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window, 1000)) return true;
  } while (waited.elapsed() < kLimitMs);
  return false;
}

inline bool WindowExposed(QWidget* window) {
  return QTest::qWaitForWindowExposed(window, kLimitMs);
}

}  // namespace waits
