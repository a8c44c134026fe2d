#pragma once
// Dialog 411: what this version of the program adds, from "NEWS.txt".

#include <QDialog>

namespace parvel {

namespace news_box {
constexpr int kResource = 411;
constexpr int kCloseButton = 1168;
constexpr int kList = 1169;
constexpr int kCreateFailed = 3063;
constexpr int kFileMissing = 3023;
} // namespace news_box

class NewsBox : public QDialog {
    Q_OBJECT
public:
    explicit NewsBox(QWidget* owner);
    // Without the news file: reports it and closes at once.
    int exec() override;

private:
    bool loaded_ = false;
};

int openNewsBox(QWidget* owner);

} // namespace parvel
