#pragma once
// A virtual printer behind a bare frame client, for tests of its commands.

#include "cp1250.h"
#include "frame_client.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace parvel::test {

class SimCommandFixture : public testing::Test {
protected:
    // A crash or a sanitizer report in the printer shows as a non-zero exit.
    void TearDown() override {
        if (sim.running()) {
            EXPECT_EQ(sim.stop(), 0);
        }
    }

    void startPrinter(const std::vector<std::string>& args = {"--report-ms", "200"}) {
        sim.start(args);
        connect();
    }

    void restartPrinter() {
        client.close();
        sim.restart();
        connect();
    }

    void connect() {
        ASSERT_TRUE(client.connectTcp(sim.port()));
        ASSERT_TRUE(client.hello());
    }

    Reply run(const std::string& name, const std::string& arguments = {}) {
        auto reply = client.command(name, arguments);
        EXPECT_TRUE(reply) << name << " got no response";
        return reply.value_or(Reply{});
    }

    // Runs a command that must succeed and returns its answer.
    std::string answer(const std::string& name, const std::string& arguments = {}) {
        const Reply reply = run(name, arguments);
        EXPECT_EQ(reply.code, 0) << name << " " << arguments;
        return reply.text;
    }

    // The value of a device parameter (field 2 of "gP").
    std::string param(int number) {
        const std::string text = answer("gP", std::to_string(number));
        const std::size_t tab = text.find('\t');
        return tab == std::string::npos ? std::string() : text.substr(tab + 1);
    }

    // A sales receipt of one item of `price`, paid in cash.
    void sellOne(const std::string& price) {
        answer("bFR");
        answer("pRI", "Tovar\t" + price + "\t1\t1\t\t\t\t");
        answer("pRT");
        answer("eFR");
    }

    bool paperHas(const std::string& utf8Line) const {
        return ("\n" + sim.paperText()).find("\n" + utf8ToCp1250(utf8Line) + "\n") !=
               std::string::npos;
    }

    // What the printer printed, without the cut lines.
    std::string paperWithoutCuts() const {
        std::string paper = sim.paperText();
        const std::string cut = "-------- cut --------\n";
        for (std::size_t at; (at = paper.find(cut)) != std::string::npos;)
            paper.erase(at, cut.size());
        return paper;
    }

    // The whole text journal, every line with its line feed.
    std::string textJournal() {
        const std::string summary = answer("gJSI", "1");
        const std::size_t tab = summary.find('\t');
        const long long lines = tab == std::string::npos ? 0 : std::stoll(summary.substr(tab + 1));
        std::string text;
        for (long long n = 1; n <= lines; ++n)
            text += answer("gJL", "1\t" + std::to_string(n)) + "\n";
        return text;
    }

    // A printed line of 42 with `left` and `right` at its ends (UTF-8 in, CP1250 out).
    static std::string spreadLine(const std::string& left, const std::string& right) {
        const std::string l = utf8ToCp1250(left);
        return l + std::string(42 - l.size() - right.size(), ' ') + right;
    }

    bool paperHasSpread(const std::string& left, const std::string& right) const {
        return ("\n" + sim.paperText()).find("\n" + spreadLine(left, right) + "\n") !=
               std::string::npos;
    }

    // DDMMYYYYhhmm of the host's local time `days` days from now.
    static std::string hostDate(int days) {
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::system_clock::now() + std::chrono::hours(24) * days);
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[16];
        std::strftime(text, sizeof text, "%d%m%Y%H%M", &tm);
        return text;
    }

    SimProcess sim;
    FrameClient client;
};

} // namespace parvel::test
