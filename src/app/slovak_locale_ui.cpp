/*
 * Sets Qt's default locale to Slovak, keeps the C number format and installs Qt's Slovak
 * translation once per process.
 */
#include "app/slovak_locale_ui.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace parvel {

bool useSlovakLocale() {
    const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
    QLocale::setDefault(slovak);
    std::setlocale(LC_NUMERIC, "C");

    // Installed once; it lives as long as the application.
    static QTranslator* qtTexts = nullptr;
    // qtTexts is set only after both load and install succeed, so a failed call leaves it null and
    // the next call tries again.
    if (qtTexts == nullptr) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(slovak, QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
            !QCoreApplication::installTranslator(translator)) {
            delete translator;
            return false;
        }
        qtTexts = translator;
    }
    return true;
}

} // namespace parvel
