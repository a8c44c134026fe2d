// The window and the command line make the same logo from the same file: each
// made file goes through the logo page (offscreen, preview and all) into slot
// 1 and through `parvel-cli logo write` into slot 2 of one virtual printer;
// the two pictures the printer keeps are the same rows, and those rows are
// the file's known pixels. A bad file is refused by both with the same code
// and the same text, and neither sends a row.

#include "bmp_corpus.h"
#include "job_test_support.h"
#include "modal_steps.h"
#include "run_process.h"
#include "service_test_support.h"
#include "sim_pbm.h"

#include "cp1250.h"
#include "scripted_file_dialogs.h"
#include "service/logo_page.h"
#include "service/logo_preview_dialog.h"
#include "service/logo_rows.h"
#include "sim_process.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace parvel {
namespace {

using test::BmpRefusal;
using test::BmpSample;
using test::PbmPicture;
namespace ids = logo_page;

// A virtual printer, a folder for the files and the page's seams.
class BothPaths : public ::testing::Test {
protected:
    void SetUp() override {
        sim.start();
        harness = std::make_unique<test::JobHarness>(sim.tcpAddress());
    }

    QString write(const std::string& name, const std::string& bytes) const {
        const QString path = dir.filePath(QString::fromStdString(name));
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }

    // The page writes `path` into slot 1 and programs it; the picture its
    // preview showed.
    QImage throughThePage(const QString& path) {
        test::ScriptedFileDialogs dialogs;
        dialogs.answerOpen(path);
        LogoPage page;
        page.findChild<QComboBox*>(QString::number(ids::kSlotList))->setCurrentIndex(0);
        QImage shown;
        test::ModalSteps steps;
        steps.then([&](QWidget* dialog) {
            shown = qobject_cast<LogoPreviewDialog*>(dialog)->picture();
            dialog->findChild<QAbstractButton*>(QString::fromLatin1(logo_preview::kWrite))->click();
        });
        test::click(&page, ids::kWriteLogo);
        EXPECT_TRUE(steps.done());
        test::click(&page, ids::kProgramLogos);
        return shown;
    }

    // parvel-cli with the printer and --json; its document.
    nlohmann::json cli(const std::vector<std::string>& words) const {
        std::vector<std::string> args = {PARVEL_CLI_PATH, "--ethernet", sim.tcpAddress(), "--json"};
        args.insert(args.end(), words.begin(), words.end());
        const test::ProcessResult result = test::runProcess(args);
        nlohmann::json document = nlohmann::json::parse(result.out, nullptr, false);
        EXPECT_TRUE(document.is_object()) << result.out << result.err;
        return document;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> all;
        for (const auto& m : harness->messages())
            all.push_back(cp1250ToUtf8(m.title) + ": " + cp1250ToUtf8(m.text));
        return all;
    }

    test::SimProcess sim;
    std::unique_ptr<test::JobHarness> harness;
    QTemporaryDir dir;
};

class EveryKind : public BothPaths, public testing::WithParamInterface<BmpSample> {};

TEST_P(EveryKind, GivesTheSameRowsThroughTheWindowAndTheCommandLine) {
    const BmpSample& s = GetParam();
    const QString path = write(s.name + ".bmp", s.file);
    std::vector<std::string> known;
    for (int y = 0; y < s.height; ++y) {
        std::string row;
        for (int x = 0; x < s.width; ++x) {
            const BmpColour& c = s.pixels[static_cast<std::size_t>(y * s.width + x)];
            row += printsBlack(c.red, c.green, c.blue, c.alpha) ? '1' : '0';
        }
        known.push_back(row);
    }

    const QImage shown = throughThePage(path);
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    ASSERT_EQ(shown.size(), QSize(s.width, s.height));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            ASSERT_EQ(shown.pixel(x, y) == qRgb(0, 0, 0),
                      known[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1')
                << "preview dot " << x << "," << y;

    const nlohmann::json written = cli({"logo", "write", "2", path.toStdString()});
    EXPECT_EQ(written["code"], 0) << written.dump();
    EXPECT_EQ(cli({"logo", "program"})["code"], 0);

    const PbmPicture window = test::readPbm(sim.readFile("logo1.pbm"));
    const PbmPicture commandLine = test::readPbm(sim.readFile("logo2.pbm"));
    ASSERT_EQ(window.width, s.width);
    ASSERT_EQ(window.height, s.height);
    EXPECT_EQ(window.rows, known);
    EXPECT_EQ(commandLine.width, window.width);
    EXPECT_EQ(commandLine.rows, window.rows);
}

INSTANTIATE_TEST_SUITE_P(Corpus, EveryKind, testing::ValuesIn(test::bmpCorpus()),
                         [](const auto& p) { return p.param.name; });

class BadFile : public BothPaths, public testing::WithParamInterface<BmpRefusal> {};

TEST_P(BadFile, IsRefusedAlikeByTheWindowAndTheCommandLineAndNothingIsSent) {
    const BmpRefusal& r = GetParam();
    const QString path = write("bad.bmp", r.file);
    const int code = r.fault == BmpFault::TooLarge ? 3014 : 3013;

    test::ScriptedFileDialogs dialogs;
    dialogs.answerOpen(path);
    LogoPage page;
    test::click(&page, ids::kWriteLogo);
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 1u);

    const nlohmann::json refused = cli({"logo", "write", "2", path.toStdString()});
    EXPECT_EQ(refused["code"], code);
    EXPECT_EQ(shown[0],
              "Chyba " + std::to_string(code) + ": " + refused["text"].get<std::string>());
    EXPECT_EQ(sim.executedCount("sB"), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadFile, testing::ValuesIn(test::bmpRefusals()),
                         [](const auto& p) { return p.param.name; });

} // namespace
} // namespace parvel
