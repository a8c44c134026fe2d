#pragma once
// Widgets found by their control id: every page and dialog names its controls
// with the number the program gives them.

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace parvel::test {

template <class W = QWidget> W* child(QWidget* parent, int id) {
    W* widget = parent->findChild<W*>(QString::number(id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    return widget;
}

} // namespace parvel::test
