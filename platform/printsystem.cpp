#include "platform/printsystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

PrintSystem& CupsPrintSystem();  // cups_printsystem.cpp

namespace {

PrintSystem* g_system = nullptr;

// Paper sizes differ by rounding between naming schemes (Letter is 215.9 x 279.4 mm, named
// 216 x 279 elsewhere).
constexpr double kSamePaperMm = 1.0;

QSizeF Upright(QSizeF s) {
  return {std::min(s.width(), s.height()), std::max(s.width(), s.height())};
}

}  // namespace

bool HandedOver(PrintJobState state) {
  return state != PrintJobState::kCanceled && state != PrintJobState::kAborted;
}

PrintSystem& GetPrintSystem() { return g_system ? *g_system : CupsPrintSystem(); }

PrintSystem* SetPrintSystem(PrintSystem* system) {
  PrintSystem* previous = g_system;
  g_system = system;
  return previous;
}

bool QueueTakesPaper(const PrintQueueState& queue, QSizeF paperMm) {
  const bool custom = !queue.customMax.isEmpty();
  if (queue.media.empty() && !custom) return true;
  const QSizeF paper = Upright(paperMm);
  for (const QSizeF& m : queue.media) {
    const QSizeF media = Upright(m);
    if (std::abs(media.width() - paper.width()) <= kSamePaperMm &&
        std::abs(media.height() - paper.height()) <= kSamePaperMm)
      return true;
  }
  if (!custom) return false;
  // A custom range is given by its narrowest and its widest sheet, each upright.
  const QSizeF low = Upright(queue.customMin), high = Upright(queue.customMax);
  return paper.width() + kSamePaperMm >= low.width() &&
         paper.height() + kSamePaperMm >= low.height() &&
         paper.width() - kSamePaperMm <= high.width() &&
         paper.height() - kSamePaperMm <= high.height();
}

}  // namespace platform
