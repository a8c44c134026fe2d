/*
 * Helpers for the journal download benchmarks. fill starts a virtual printer seeded with days and
 * copies journal lines until its text journal reaches a target count. pointAt and download, called
 * in that order as the window's job calls them, set the store folder, connection type and address,
 * then run the text download job through RunJob into a fresh folder. bareRoundTrips times plain
 * "gJL" requests per line. ask and bareRoundTrips share the one answer buffer gAnswer.
 */
#pragma once
// What the journal download benchmarks share: a virtual printer whose text
// journal is filled to a number of lines, bare "gJL" round trips over the
// library, and the window's download job pointed at that printer.

#include "fiscalmem/fm_jobs.h"
#include "jobs/job_engine.h"
#include "journal/journal_jobs.h"
#include "sim_process.h"
#include "store/settings_store.h"

#include <tervocomm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace journal_bench {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Inline, so every file including this header shares one buffer; each answer overwrites the last.
inline char gAnswer[16384];

// Sorts a copy; with an even count it takes the upper middle value (four values give the third
// smallest), and an empty list gives 0.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Gives an empty string when sending or reading fails.
inline std::string ask(TervoLink* link, const char* command, const std::string& arguments) {
    if (tervo_send_command(link, command, arguments.c_str()) != 0 ||
        tervo_read_response(link, gAnswer, sizeof gAnswer) < 0)
        return {};
    return gAnswer;
}

// Takes the number after the first tab, so "1\t2500" gives 2500; an answer with no tab gives 0.
inline long long journalLines(TervoLink* link) {
    const std::string summary = ask(link, "gJSI", "1");
    const auto tab = summary.find('\t');
    return tab == std::string::npos ? 0 : std::stoll(summary.substr(tab + 1));
}

// A printer whose text journal has at least `lines` lines; returns how many.
inline long long fill(parvel::test::SimProcess& sim, long long lines, int days = 100) {
    sim.start({"--seed-days", std::to_string(days)});
    TervoLink* link = tervo_open_ethernet(sim.tcpAddress().c_str());
    if (link == nullptr)
        return 0;
    long long have = journalLines(link);
    // Ends at the target or when a round adds no lines, so a journal that stops growing cannot
    // loop forever.
    while (have > 0 && have < lines) {
        ask(link, "SIMPAPER", "20000");
        // At 9500 of 10000 lines, copy is 500 and the argument sent is 499.
        const long long copy = std::min<long long>(999, lines - have);
        ask(link, "pJC", "1\t1\t" + std::to_string(std::max<long long>(copy - 1, 1)));
        const long long now = journalLines(link);
        if (now <= have)
            break;
        have = now;
    }
    tervo_close(link);
    return have;
}

inline void pointAt(const parvel::test::SimProcess& sim, const fs::path& store) {
    fs::create_directories(store);
    parvel::settings::setStoreFolder(store);
    parvel::settings::setConnectionType(2);
    parvel::settings::setNetworkAddress(sim.tcpAddress().c_str());
}

inline bool download(const fs::path& target) {
    // Cleared first, so nothing from an earlier run stays in the folder.
    fs::remove_all(target);
    parvel::JobState& state = parvel::GetJobState();
    state.jobCode = parvel::kTextDownloadJob;
    if (!parvel::setJobPath(target.c_str()))
        return false;
    parvel::RunJob(nullptr);
    return parvel::jobSucceeded();
}

// Seconds per round trip of "gJL" for lines 1..lines.
inline double bareRoundTrips(const parvel::test::SimProcess& sim, long long lines) {
    TervoLink* link = tervo_open_ethernet(sim.tcpAddress().c_str());
    if (link == nullptr)
        return 0;
    char argument[32];
    // Started after the link opens, so opening and closing are not timed.
    const auto start = Clock::now();
    for (long long n = 1; n <= lines; ++n) {
        std::snprintf(argument, sizeof argument, "1\t%lld", n);
        tervo_send_command(link, "gJL", argument);
        tervo_read_response(link, gAnswer, sizeof gAnswer);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    tervo_close(link);
    return seconds / static_cast<double>(lines);
}

} // namespace journal_bench
