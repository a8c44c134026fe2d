#pragma once
// Answers the file, folder and print-setup dialogs in widget tests. Installed
// while it lives. Answers are queued per kind and used in order; a dialog asked
// without an answer queued is cancelled. Every request is recorded.
//
//   ScriptedFileDialogs dialogs;
//   dialogs.answerSave(dir.filePath("log.log"));
//   dialogs.cancelNext(ScriptedFileDialogs::Kind::Folder);
//   click(page, 1122);
//   EXPECT_EQ(dialogs.asked().front().request.defaultSuffix, "log");

#include "widgets/file_dialogs_ui.h"

#include <QPrinter>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace parvel::test {

class ScriptedFileDialogs final : public FileDialogs {
public:
    enum class Kind { Open, Save, Folder, Print };

    struct Asked {
        Kind kind;
        FileDialogRequest request;
    };

    ScriptedFileDialogs() { previous_ = setFileDialogs(this); }
    ~ScriptedFileDialogs() override { setFileDialogs(previous_); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void answerOpen(const QString& path) { paths_[Kind::Open].push_back(path); }
    void answerSave(const QString& path) { paths_[Kind::Save].push_back(path); }
    void answerFolder(const QString& path) { paths_[Kind::Folder].push_back(path); }
    void cancelNext(Kind kind) { paths_[kind].push_back(std::nullopt); }

    // The print-setup dialog: the outcome, and for Accepted the settings a
    // user would have chosen, applied to the printer (a PDF file, for example).
    void answerPrint(PrintSetup outcome, std::function<void(QPrinter&)> setUp = {}) {
        prints_.push_back({outcome, std::move(setUp)});
    }

    const std::vector<Asked>& asked() const { return asked_; }

    std::optional<QString> openFile(QWidget*, const FileDialogRequest& request) override {
        return next(Kind::Open, request);
    }
    std::optional<QString> saveFile(QWidget*, const FileDialogRequest& request) override {
        return next(Kind::Save, request);
    }
    std::optional<QString> pickFolder(QWidget*, const FileDialogRequest& request) override {
        return next(Kind::Folder, request);
    }
    PrintSetup setUpPrinter(QWidget*, QPrinter& printer) override {
        asked_.push_back({Kind::Print, {}});
        if (prints_.empty())
            return PrintSetup::Cancelled;
        auto [outcome, setUp] = std::move(prints_.front());
        prints_.pop_front();
        if (outcome == PrintSetup::Accepted && setUp)
            setUp(printer);
        return outcome;
    }

private:
    std::optional<QString> next(Kind kind, const FileDialogRequest& request) {
        asked_.push_back({kind, request});
        auto& queue = paths_[kind];
        if (queue.empty())
            return std::nullopt;
        std::optional<QString> answer = queue.front();
        queue.pop_front();
        return answer;
    }

    FileDialogs* previous_ = nullptr;
    std::map<Kind, std::deque<std::optional<QString>>> paths_;
    std::deque<std::pair<PrintSetup, std::function<void(QPrinter&)>>> prints_;
    std::vector<Asked> asked_;
};

// The program's own dialogs again while it lives, inside a test that has
// scripted answers otherwise: for the tests that drive the real dialogs.
class RealFileDialogs {
public:
    RealFileDialogs() : previous_(setFileDialogs(nullptr)) {}
    ~RealFileDialogs() { setFileDialogs(previous_); }
    RealFileDialogs(const RealFileDialogs&) = delete;
    RealFileDialogs& operator=(const RealFileDialogs&) = delete;

private:
    FileDialogs* previous_;
};

} // namespace parvel::test
