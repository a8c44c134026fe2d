#pragma once
// Dialog 400: the program, its version and the maker's contact data.

#include <QDialog>

namespace parvel {

namespace about_box {
constexpr int kResource = 400;
constexpr int kMail = 1001;
constexpr int kWeb = 1006;
constexpr int kCloseButton = 1009;
constexpr int kCreateFailed = 3001;
} // namespace about_box

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);
};

int openAboutBox(QWidget* owner);

} // namespace parvel
