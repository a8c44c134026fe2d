#include "config/item_editor_ui.h"

#include "cp1250.h"
#include "link/job_engine.h"
#include "link/messages.h"

#include <QDialog>

namespace parvel {

QFont lineFieldFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(16);
    return font;
}

QFont editorFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    return font;
}

void setClientSize(QDialog* dialog, int width, int height) {
    dialog->setFixedSize(width, height);
}

bool quietReadSucceeded(QWidget* owner, int countFailure, int countCode) {
    if (jobSucceeded())
        return true;
    const JobState& state = jobState();
    if (state.resultCode != 0) {
        const int code = state.resultCode == countFailure ? countCode : state.resultCode;
        ShowMessage(owner, cpText("Chyba"), state.errorText, code, kMbIconWarning);
    }
    return false;
}

} // namespace parvel
