#include "journal/journal_verify_dialog.h"

#include "cp1250.h"
#include "widgets/page_helpers_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvel {

JournalVerifyDialog::JournalVerifyDialog(QWidget* owner, const std::vector<std::string>& lines,
                                         bool allAgree)
    : QDialog(owner) {
    setWindowTitle(QString::fromUtf8("Overenie žurnálov"));
    auto* layout = new QVBoxLayout(this);
    auto* verdict = new QLabel(
        QString::fromUtf8(allAgree ? "Archív žurnálov sa zhoduje s fiškálnou pamäťou."
                                   : "Archív žurnálov sa nezhoduje s fiškálnou pamäťou."),
        this);
    verdict->setObjectName(QStringLiteral("verdict"));
    auto* list = withId(new QListWidget(this), journal_verify_view::kList);
    for (const std::string& line : lines)
        list->addItem(fromCp(line));
    auto* close = withId(new QPushButton(QString::fromUtf8("Zatvoriť"), this), journal_verify_view::kClose);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addWidget(verdict);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    resize(720, 420);
}

} // namespace parvel
