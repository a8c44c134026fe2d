#pragma once
// The folder chooser: the folders as a tree and a line in which a folder may
// be chosen by typing, one that does not exist yet too (the job that uses it
// makes it). Qt's own folder dialog cannot do that: it accepts only folders
// that exist.

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace parvel {

class FolderDialog : public QDialog {
public:
    // objectNames of the tree and the typed folder's line, for tests.
    static constexpr const char* kTreeName = "folderTree";
    static constexpr const char* kEditName = "folderEdit";

    // Starts at `start`, else at the user's home folder.
    FolderDialog(QWidget* owner, const QString& title, const QString& start);

    // The chosen folder as an absolute path, once accepted.
    const QString& folder() const { return chosen_; }

    void accept() override;

private:
    QString selected() const;

    QFileSystemModel* model_;
    QTreeView* tree_;
    QLineEdit* edit_;
    QString chosen_;
};

} // namespace parvel
