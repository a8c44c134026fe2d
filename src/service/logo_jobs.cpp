// The graphic logo jobs: writing a logo row by row, programming the written
// logos, and a test document with a chosen logo above it.

#include "service/logo_jobs.h"

#include "config/config_layouts.h"
#include "cp1250.h"
#include "jobs/batch.h"
#include "service/logo_rows.h"
#include "widgets/ui_call.h"

#include <atomic>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace parvel {

namespace {

// Stored by setLogoSlotQuery and loaded by logoTestPrintJob. Being atomic, a store and a load on
// different threads do not race.
std::atomic<LogoSlotQuery> slotQuery{nullptr};

// Rejects a logo number outside 1..kLogoSlots, an empty size, more than kMaxLogoRows rows, or a
// null pointer among the first `height` rows.
bool imageFits(const LogoImage& image) {
    if (image.logoNumber < 1 || image.logoNumber > kLogoSlots || image.width < 1 ||
        image.height < 1 || image.height > kMaxLogoRows)
        return false;
    for (int i = 0; i < image.height; ++i) {
        if (image.rows[i] == nullptr)
            return false;
    }
    return true;
}

// The result code and error text are written under the job-state lock.
void refuseImage() {
    LockJobState();
    jobState().resultCode = kBadLogoImage;
    std::snprintf(jobState().errorText, sizeof jobState().errorText, "%s",
                  cpText("Chyba pri načítavaní bitmapy"));
    jobState().progress = 101.0;
    UnlockJobState();
}

} // namespace

// The batch is "+++", a header entry, one "sB" per row in order, then "---". For example, logo 2
// at 300 × 40 gives the header "2\t0\t300;40" and 43 entries.
void writeLogoJob(void*) {
    const LogoImage& image = jobDataAs<LogoImage>(jobState());
    if (!imageFits(image)) {
        refuseImage();
        return;
    }
    char header[48];
    std::snprintf(header, sizeof header, "%d\t0\t%d;%d", image.logoNumber, image.width,
                  image.height);
    std::vector<CommandEntry> entries;
    // The three extra entries are the opening, the header and the closing.
    entries.reserve(static_cast<std::size_t>(image.height) + 3);
    entries.push_back({"+++", nullptr, nullptr, 0});
    entries.push_back({"sB", header, nullptr, 0});
    for (int i = 0; i < image.height; ++i)
        entries.push_back({"sB", image.rows[i], nullptr, 0});
    entries.push_back({"---", nullptr, nullptr, 0});
    RunBatch(entries.data(), static_cast<int>(entries.size()), 1);
}

void programLogosJob(void*) {
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},
        {"sAB", nullptr, nullptr, 0},
        {"---", nullptr, nullptr, 0},
    };
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

void logoTestPrintJob(void* page) {
    const LogoSlotQuery query = slotQuery.load();
    // Without an installed query, or when the page answers -1, the index is -1 and logo 1 is
    // printed.
    const int index = query != nullptr ? runOnUiThread([&] { return query(page); }) : -1;
    // A list without a selection stands for its first entry, as the page
    // selects it again when the list loses the focus.
    const int logoNumber = index >= 0 && index < kLogoSlots ? index + 1 : 1;
    char selection[16];
    std::snprintf(selection, sizeof selection, "28\t%d", logoNumber);
    const std::string line = utf8ToCp1250("        Test tlače grafického loga");
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},     {"sP", selection, nullptr, 0},
        {"bNF", nullptr, nullptr, 0},     {"pN", line.c_str(), nullptr, 0},
        {"eNF", "1", nullptr, 0},         {"---", nullptr, nullptr, 0},
    };
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

// Parses the whole text as a count bounded by kMaxLogoWidthFigure.
std::optional<int> maxLogoWidth(std::string_view widthFigure) {
    return parseCount(widthFigure, kMaxLogoWidthFigure);
}

void setLogoSlotQuery(LogoSlotQuery query) {
    slotQuery.store(query);
}

} // namespace parvel
