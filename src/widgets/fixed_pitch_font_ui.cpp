#include "widgets/fixed_pitch_font_ui.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace parvel {

namespace {

QFont ofFamily(const QString& family, int pixelSize, QFont::Weight weight) {
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

bool fixedAt16(const QString& family) {
    return drawsFixedPitch(ofFamily(family, 16, QFont::Normal));
}

// The family to ask for, found once: "Courier New" when it draws with a fixed
// pitch here, else the system's fixed-pitch face, else a well-known one.
const QString& fixedPitchFamily() {
    static const QString family = []() -> QString {
        const QString courier = QStringLiteral("Courier New");
        if (fixedAt16(courier))
            return courier;
        // The family the system's face resolves to, so that a size or weight
        // set later cannot make fontconfig pick another face.
        QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        system.setPixelSize(16);
        for (const QString& name : {QFontInfo(system).family(), system.family()})
            if (fixedAt16(name))
                return name;
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"DejaVu Sans Mono", "Liberation Mono", "Nimbus Mono PS",
                                 "Noto Sans Mono", "FreeMono"}) {
            const QString candidate = QString::fromLatin1(name);
            if (installed.contains(candidate, Qt::CaseInsensitive) && fixedAt16(candidate))
                return candidate;
        }
        return courier;
    }();
    return family;
}

} // namespace

QFont fixedPitchFont(int pixelSize, QFont::Weight weight) {
    return ofFamily(fixedPitchFamily(), pixelSize, weight);
}

bool drawsFixedPitch(const QFont& font) {
    const QFontMetrics metrics(font);
    const int i = metrics.horizontalAdvance(QLatin1Char('i'));
    return i > 0 && i == metrics.horizontalAdvance(QLatin1Char('W')) &&
           metrics.horizontalAdvance(QLatin1Char('.')) ==
               metrics.horizontalAdvance(QLatin1Char('M'));
}

} // namespace parvel
