#pragma once
// The program speaks Slovak whatever the desktop's locale.

namespace parvel {

// Qt's default locale becomes Slovak (Qt carries its own locale data), so
// date pickers and calendars name months and days in Slovak. The C library's
// number format stays that of "C" (QApplication takes the desktop's): numbers
// written to the printer and to files never get a decimal comma.
// Call once, after QApplication exists.
void useSlovakLocale();

} // namespace parvel
