#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];

// Only what is safe in a signal handler: one write, errno kept.
void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (g_pipe[1] >= 0) (void)!::write(g_pipe[1], &byte, 1);
  errno = saved;
}

// Made before main, so that it is destroyed after the exit handler that reads it has run.
std::function<void()> g_lastChance;

void RunLastChance() {
  // Taken out first: it runs once, and a second exit from within it does not run it again.
  if (std::function<void()> run = std::exchange(g_lastChance, nullptr)) run();
}

int g_runningWork = 0;
bool g_stopRequested = false;
std::function<void()> g_workEnded;

}  // namespace

StoppableWork::StoppableWork() { ++g_runningWork; }

StoppableWork::~StoppableWork() {
  if (--g_runningWork == 0 && g_workEnded) g_workEnded();
}

bool StoppableWork::Running() { return g_runningWork > 0; }

void RequestStop(bool on) { g_stopRequested = on; }

bool StopRequested() { return g_stopRequested; }

void SetWorkEndedHandler(std::function<void()> handler) { g_workEnded = std::move(handler); }

TerminationSignals::TerminationSignals(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  delete notifier_;
  for (int& fd : g_pipe) {
    ::close(fd);
    fd = -1;
  }
}

void TerminationSignals::Read() {
  // One signal at a time: the handler may open a question, whose loop reads the next one.
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::read(g_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    handler_(byte);
  }
}

void SetLastChance(std::function<void()> lastChance) {
  static const bool registered = std::atexit(RunLastChance) == 0;
  (void)registered;
  g_lastChance = std::move(lastChance);
}

}  // namespace platform
