#include "config/item_editor_ui.h"

#include "cp1250.h"
#include "jobs/job_engine.h"
#include "jobs/messages.h"
#include "widgets/fixed_pitch_font_ui.h"

#include <QDialog>

namespace parvel {

namespace {

// The editors' heights (16 and 14) are character cell heights, leading
// included; Qt sizes a font by its em, which is about four fifths of that.
int emOfCell(int cellHeight) {
    return cellHeight * 4 / 5;
}

} // namespace

QFont lineFieldFont() {
    return fixedPitchFont(emOfCell(16));
}

QFont editorFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(emOfCell(14));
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
