/*
 * Sets only LC_NUMERIC back to C, and reads a Qt locale's thousands separator, giving none when
 * the locale omits grouping.
 */
#include "platform/numeric_locale.h"

#include <QLocale>

#include <clocale>

namespace platform {

void UseCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

std::string GroupSeparatorOf(const QLocale& locale) {
  if (locale.numberOptions().testFlag(QLocale::OmitGroupSeparator)) return {};
  return locale.groupSeparator().toStdString();
}

std::string DesktopGroupSeparator() { return GroupSeparatorOf(QLocale()); }

}  // namespace platform
