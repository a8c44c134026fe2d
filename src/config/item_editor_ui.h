#pragma once
// What the line editor and the VAT editor share: their fonts, their size in
// pixels, and the report of a quiet read from the printer.

#include <QFont>

class QDialog;
class QWidget;

namespace parvel {

// The editors are built at run time as resource 403.
constexpr int kItemEditorResource = 403;

// "Courier New" for the line fields, "MS Sans Serif" for the rest, with the
// style hint that keeps the fallback right where neither is installed.
QFont lineFieldFont();
QFont editorFont();

// Fixes the dialog's client area at `width` by `height` pixels.
void setClientSize(QDialog* dialog, int width, int height);

// After a read job started with `quiet`: true when it did its work. A failure
// of the printer is shown here with the job's text under its code, a count
// the set cannot hold (`countFailure` from the job) under `countCode`; a
// cancel and unusable settings were reported by the progress dialog.
bool quietReadSucceeded(QWidget* owner, int countFailure, int countCode);

} // namespace parvel
