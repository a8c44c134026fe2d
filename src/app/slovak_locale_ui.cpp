#include "app/slovak_locale_ui.h"

#include <QLocale>

#include <clocale>

namespace parvel {

void useSlovakLocale() {
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace parvel
