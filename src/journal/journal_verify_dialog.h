#pragma once
// "Overenie žurnálov": the report of an archive check against the fiscal
// memory. The verdict stands at the top with its icon, the number of blocks
// compared and the counts; the list then shows what fails first, each such
// row marked with the error icon, then the rest. The texts are those of
// "parvel-cli journal verify".

#include <QDialog>

namespace parvel {

namespace journal {
struct VerifyReport;
}

namespace journal_verify_view {
constexpr int kList = 1176;
constexpr int kClose = 1177;
// objectNames of the verdict's parts.
constexpr const char* kIcon = "verdictIcon";
constexpr const char* kHeadline = "verdict";
constexpr const char* kCounts = "counts";
constexpr const char* kNotes = "notes";
// A list row that fails the check carries true under this role.
constexpr int kFailsRole = Qt::UserRole + 1;
} // namespace journal_verify_view

class JournalVerifyDialog : public QDialog {
    Q_OBJECT
public:
    JournalVerifyDialog(QWidget* owner, const journal::VerifyReport& report);
};

} // namespace parvel
