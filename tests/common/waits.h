#pragma once

// How the widget and display tests wait: for what they check, with one limit long enough for a
// loaded CI machine (a load of 20 and more can hold the event loop, a window manager or the X
// server for many seconds). Each wait ends as soon as its condition holds, so on an idle machine
// the tests stay fast; only a test that fails waits the whole limit.

#include <QWidget>
#include <QtTest/QTest>

namespace waits {

constexpr int kLimitMs = 60000;

template <class Condition>
bool Until(Condition condition, int limitMs = kLimitMs) {
  return QTest::qWaitFor(condition, limitMs);
}

inline bool WindowActive(QWidget* window) { return QTest::qWaitForWindowActive(window, kLimitMs); }

inline bool WindowExposed(QWidget* window) {
  return QTest::qWaitForWindowExposed(window, kLimitMs);
}

}  // namespace waits
