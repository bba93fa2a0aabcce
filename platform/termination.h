#pragma once

// The signals by which the system ends the program from outside: SIGTERM (a logout, a
// shutdown, kill) and SIGHUP (the terminal closed). The handler only writes the signal's number
// into a pipe; the event loop reads it and calls the program's own handler there, where it may
// ask, save and close as it would at Exit.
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

// While the program runs: what exit() does first when something ends the process without
// asking the program (nullptr: nothing).
void SetLastChance(std::function<void()> lastChance);

}  // namespace platform
