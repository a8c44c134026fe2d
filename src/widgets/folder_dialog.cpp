/*
 * Builds a dialog with a tree that shows only folders and a line that mirrors the current tree
 * item. The user can choose in the tree or type a path. accept() resolves the typed text against
 * the folder selected in the tree and stores a cleaned absolute path in chosen_, which folder()
 * returns.
 */
#include "widgets/folder_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace parvel {

FolderDialog::FolderDialog(QWidget* owner, const QString& title, const QString& start)
    : QDialog(owner), model_(new QFileSystemModel(this)), tree_(new QTreeView(this)),
      edit_(new QLineEdit(this)) {
    setWindowTitle(title);

    // Only folders and drives are shown, without "." and "..", so a file can never become the
    // current item.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    tree_->setObjectName(QLatin1String(kTreeName));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    // Column 0 is the name; the size, type and date columns are hidden.
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree_->setMinimumSize(420, 320);

    edit_->setObjectName(QLatin1String(kEditName));
    auto* editLabel = new QLabel(QStringLiteral("&Adresár:"), this);
    editLabel->setBuddy(edit_);
    auto* hint = new QLabel(QStringLiteral("Vyberte adresár zo zoznamu alebo napíšte cestu aj k "
                                           "adresáru, ktorý ešte neexistuje."),
                            this);
    hint->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Qt's Slovak translation has no texts for the standard buttons.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Zrušiť"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &FolderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FolderDialog::reject);

    // Each move in the tree overwrites whatever was typed in the line.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    edit_->setText(QDir::toNativeSeparators(model_->filePath(current)));
            });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(tree_, 1);
    layout->addWidget(editLabel);
    layout->addWidget(edit_);
    layout->addWidget(buttons);

    // A start folder that is empty or does not exist falls back to the home folder.
    const QString from = !start.isEmpty() && QDir(start).exists() ? start : QDir::homePath();
    const QModelIndex startIndex = model_->index(QDir(from).absolutePath());
    tree_->setCurrentIndex(startIndex);
    tree_->scrollTo(startIndex);
    edit_->setText(QDir::toNativeSeparators(QDir(from).absolutePath()));
    edit_->setFocus();
    edit_->selectAll();
}

// With no current item, relative typed names are resolved against the home folder.
QString FolderDialog::selected() const {
    const QModelIndex current = tree_->currentIndex();
    return current.isValid() ? model_->filePath(current) : QDir::homePath();
}

void FolderDialog::accept() {
    QString typed = QDir::fromNativeSeparators(edit_->text().trimmed());
    // An empty line keeps the dialog open.
    if (typed.isEmpty())
        return;
    // Expands only "~" and "~/…"; for example, "~/logs" becomes the home folder followed by
    // "/logs".
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    // A name without a path is one in the folder selected in the tree.
    chosen_ = QDir::cleanPath(QDir(selected()).absoluteFilePath(typed));
    QDialog::accept();
}

} // namespace parvel
