#pragma once

// Windows that run an event loop of their own (the calibration window, the print preview) while
// their caller waits for them. When the desktop ends the program, each is left as its own Exit
// would leave it, so that its caller goes on and returns to the program's loop before the
// program asks about unsaved work and closes; a caller can tell such an end from the user's.

#include <functional>

namespace ownloops {

// Lives while a window's loop runs; leave ends that loop as the window's Exit does.
class Running {
 public:
  explicit Running(std::function<void()> leave);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  std::function<void()> leave_;
};

// True while some window runs its own loop.
bool AnyRunning();
// Asks every running loop to end (the innermost first); true when one was running.
bool LeaveAll();

}  // namespace ownloops
