#pragma once
// "Overenie žurnálov": the report of an archive check against the fiscal
// memory, one line per block and version, then the tampered blocks and the
// counts; the same lines as "parvel-cli journal verify".

#include <QDialog>

#include <string>
#include <vector>

namespace parvel {

namespace journal_verify_view {
constexpr int kList = 1176;
constexpr int kClose = 1177;
} // namespace journal_verify_view

class JournalVerifyDialog : public QDialog {
    Q_OBJECT
public:
    // `lines` in CP1250; `allAgree` puts the verdict in the title.
    JournalVerifyDialog(QWidget* owner, const std::vector<std::string>& lines, bool allAgree);
};

} // namespace parvel
