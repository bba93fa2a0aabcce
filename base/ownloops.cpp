/*
 * A process-wide list holds a pointer to each live Running's leave function, pushed at
 * construction and erased at destruction, so the list's order is the order the loops started.
 */
#include "base/ownloops.h"

#include <algorithm>
#include <vector>

namespace ownloops {
namespace {

std::vector<const std::function<void()>*>& Loops() {
  static std::vector<const std::function<void()>*> loops;
  return loops;
}

}  // namespace

Running::Running(std::function<void()> leave) : leave_(std::move(leave)) {
  Loops().push_back(&leave_);
}

Running::~Running() { std::erase(Loops(), &leave_); }

bool AnyRunning() { return !Loops().empty(); }

bool LeaveAll() {
  // A copy: leaving may end a registration.
  const std::vector<const std::function<void()>*> loops = Loops();
  // Reverse order calls the innermost loop first.
  for (auto it = loops.rbegin(); it != loops.rend(); ++it) (**it)();
  return !loops.empty();
}

}  // namespace ownloops
