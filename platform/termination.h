#pragma once

// The signals by which the system ends the program from outside: SIGTERM (a logout, a
// shutdown, kill) and SIGHUP (the terminal closed). The handler only writes the signal's number
// into a pipe; the event loop reads it and calls the program's own handler there, where it may
// ask, save and close as it would at Exit.
//
// StoppableWork marks long work the user can stop (a tracking run, a calibration, an import):
// a request to end the program that comes meanwhile stops it as its own Stop does, and the
// program's closing waits until the work has returned to the event loop.
//
// LastChance covers the end the program is not asked about: the toolkit ends the process itself
// (exit) when its display connection breaks. The function given runs then, once, from exit's
// handlers; it must not touch a window.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(int signal)>;

  // Catches SIGTERM and SIGHUP while it lives; their former handling comes back after.
  explicit TerminationSignals(Handler handler, QObject* parent = nullptr);
  ~TerminationSignals() override;

 private:
  void Read();

  Handler handler_;
  QSocketNotifier* notifier_ = nullptr;
};

// Long work the user can stop lives inside one StoppableWork (they may nest). The work looks at
// StopRequested() where it looks for its Stop button, and ends as after that Stop.
class StoppableWork {
 public:
  StoppableWork();
  ~StoppableWork();
  StoppableWork(const StoppableWork&) = delete;
  StoppableWork& operator=(const StoppableWork&) = delete;

  // True while some work runs.
  static bool Running();
};

// Asks running work to stop (true) or lets work run again (false).
void RequestStop(bool on);
// True while work is asked to stop.
bool StopRequested();
// What runs once the last running work has ended (nullptr: nothing). It must not open a window:
// the work's own code is still on the stack; it may queue what is to follow.
void SetWorkEndedHandler(std::function<void()> handler);

// While the program runs: what exit() does first when something ends the process without
// asking the program (nullptr: nothing).
void SetLastChance(std::function<void()> lastChance);

}  // namespace platform
