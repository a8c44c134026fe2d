#pragma once
// What the configuration widget tests share: widgets found by their control
// id, CP1250 texts, files read whole, and commands sent straight to a printer
// beside the program.

#include "widget_ids.h"
#include "cp1250.h"

#include <tervocomm.h>

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace parvel::test {

inline void click(QWidget* parent, int id) {
    auto* button = child<QAbstractButton>(parent, id);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

inline std::string cp(const char* utf8) {
    return utf8ToCp1250(utf8);
}

inline std::string readAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sends raw commands to the printer at `address`; the answer of the last one.
inline std::string sendDirect(const std::string& address,
                              const std::vector<std::pair<const char*, std::string>>& commands) {
    TervoLink* link = tervo_open_ethernet(address.c_str());
    if (link == nullptr)
        return "no link";
    char answer[TERVO_MAX_RESPONSE + 1] = {};
    for (const auto& [command, arguments] : commands) {
        if (tervo_send_command(link, command, arguments.c_str()) != 0) {
            tervo_close(link);
            return std::string(command) + " refused";
        }
        tervo_read_response(link, answer, sizeof answer);
    }
    tervo_close(link);
    return answer;
}

} // namespace parvel::test
