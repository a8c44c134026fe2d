#pragma once
// Small helpers every page shares: CP1250 at the widget boundary, and
// widgets that carry their control id as objectName.

#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace parvel {

// A CP1250 text as the widget shows it; CR LF becomes a plain line break.
QString fromCp(std::string_view cp1250);
// A widget's text as CP1250.
std::string toCp(const QString& text);

// Gives `widget` its control id as objectName and returns it.
template <class W> W* withId(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace parvel
