#pragma once
// The program speaks Slovak whatever the desktop's locale.

namespace parvel {

// Qt's default locale becomes Slovak (Qt carries its own locale data), so
// date pickers and calendars name months and days in Slovak, and Qt's own
// texts (the file, folder and print dialogs) come from Qt's Slovak
// translation, qtbase_sk.qm, whatever LANG says. The C library's number
// format stays that of "C" (QApplication takes the desktop's): numbers
// written to the printer and to files never get a decimal comma.
// Call once, after QApplication exists. False when Qt's translation is not
// installed (Debian: qt6-translations-l10n); Qt's dialogs then speak English.
bool useSlovakLocale();

} // namespace parvel
