#pragma once
// What the service widget tests share: widgets found by their control id.

#include "widget_ids.h"
#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace parvel::test {

inline void click(QWidget* parent, int id) {
    auto* button = child<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << "button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace parvel::test
