/*
 * Builds the news dialog, a list in a fixed-pitch font with a close button, and fills it from
 * NEWS.txt during construction. The constructor records whether the file was read, and exec()
 * checks that flag. A missing file gets a warning (3023), and exec() returns 0 without showing the
 * dialog. openNewsBox hands creation to launchDialog, with 3063 as its failure code.
 */
#include "app/news_box.h"

#include "app/news_file.h"
#include "cp1250.h"
#include "jobs/messages.h"
#include "widgets/fixed_pitch_font_ui.h"
#include "widgets/window_helpers_ui.h"

#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvel {

using namespace news_box;

NewsBox::NewsBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QString::number(kResource));
    setWindowTitle(QStringLiteral("Popis doplnených funkcií programu"));

    auto* list = new QListWidget(this);
    list->setObjectName(QString::number(kList));
    list->setFont(fixedPitchFont(16));

    auto* close = new QPushButton(QStringLiteral("Zatvoriť"), this);
    close->setObjectName(QString::number(kCloseButton));
    close->setDefault(true);
    // Closing returns 0, the same result as the missing-file path of exec().
    connect(close, &QPushButton::clicked, this, [this] { done(0); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    resize(640, 400);

    if (const auto lines = readNewsFile("NEWS.txt")) {
        loaded_ = true;
        // Each entry keeps its line end, so trailing CR and LF are removed before the CP1250 bytes
        // are converted for Qt.
        for (std::string line : *lines) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            list->addItem(QString::fromStdString(cp1250ToUtf8(line)));
        }
    }
}

int NewsBox::exec() {
    if (!loaded_) {
        ShowMessage(this, cpText("Chyba"), cpText(" Súbor NEWS.txt sa nenašiel "), kFileMissing,
                    kMbIconWarning);
        return 0;
    }
    return QDialog::exec();
}

int openNewsBox(QWidget* owner) {
    return launchDialog(owner, kCreateFailed,
                        [](QWidget* parent) { return std::make_unique<NewsBox>(parent); });
}

} // namespace parvel
