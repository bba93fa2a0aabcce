#pragma once

#include <string>

class QLocale;

namespace platform {

// Puts the process back on the C numeric locale. QApplication adopts the desktop's locale, in
// which printf and scanf would write and read "0,495"; call this right after making it.
void UseCNumericLocale();

// The mark locale writes between thousands, as UTF-8 ("," for en_US, "." for de_DE, "’" for
// de_CH); empty where it writes none (QLocale::c(), which omits it).
std::string GroupSeparatorOf(const QLocale& locale);
// The same for the desktop's locale: Qt's default locale, which is the system's (from LC_ALL,
// LC_NUMERIC or LANG, untouched by UseCNumericLocale) unless a test sets another.
std::string DesktopGroupSeparator();

}  // namespace platform
