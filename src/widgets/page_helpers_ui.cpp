/*
 * Converts between the widgets' QString and CP1250 strings by way of UTF-8; incoming text has its
 * CR LF pairs turned into plain line breaks.
 */
#include "widgets/page_helpers_ui.h"

#include "cp1250.h"

namespace parvel {

QString fromCp(std::string_view cp1250) {
    QString text = QString::fromStdString(cp1250ToUtf8(cp1250));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string toCp(const QString& text) {
    return utf8ToCp1250(text.toStdString());
}

} // namespace parvel
