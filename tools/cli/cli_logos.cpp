// The graphic logos of the logo page: a BMP written into a slot, the written
// logos programmed, a test document with a slot's logo.

#include "cli_command_support.h"

#include "device/device_job_data.h"
#include "jobs/job_engine.h"
#include "jobs/window_controls.h"
#include "service/logo_bitmap.h"
#include "service/logo_jobs.h"
#include "service/logo_rows.h"

namespace parvel::cli {

namespace {

constexpr int kNoSlot = 3016; // the logo page's code for no slot

std::optional<int> slotOf(const Request& request) {
    return wholeNumber(request.words.at(0), 1, kLogoSlots);
}

Result logoWrite(const Request& request) {
    const auto slot = slotOf(request);
    if (!slot)
        return usage(kNoSlot, "the slot is 1 to 8");
    Result result;
    if (!run(result, job::kBitmapMemory))
        return result;
    const auto& memory = jobDataAs<BitmapMemoryData>(jobState());
    const std::optional<int> maxWidth =
        maxLogoWidth(std::string_view(memory.width, strnlen(memory.width, sizeof memory.width)));
    if (!maxWidth)
        return fromOutcome({kBadMaxWidth, "Vznikla chyba pri získavaní dát zo zariadenia"});
    const LoadedLogo loaded = loadLogoBitmap(request.words.at(1), *maxWidth);
    if (loaded.code != 0)
        return fromOutcome({loaded.code, cp1250ToUtf8(logoBitmapText(loaded, *maxWidth))});
    LogoRows rows;
    if (!rows.encode(loaded.pixels, *slot))
        return fromOutcome({logo_bitmap::kLoadFailed, "Chyba pri načítavaní bitmapy"});
    JobState& state = GetJobState();
    auto& image = jobDataAs<LogoImage>(state);
    std::memset(&image, 0, sizeof image);
    image.logoNumber = *slot;
    image.width = loaded.pixels.width;
    image.height = loaded.pixels.height;
    for (int i = 0; i < rows.count(); ++i)
        image.rows[i] = rows.row(i);
    run(result, job::kWriteLogo);
    // The row texts go with `rows`; nothing may point at them after the job.
    std::memset(image.rows, 0, sizeof image.rows);
    if (result.outcome.ok()) {
        result.data = {
            {"slot", *slot}, {"width", loaded.pixels.width}, {"height", loaded.pixels.height}};
        result.lines.push_back("Logo " + std::to_string(*slot) + ": " +
                               std::to_string(loaded.pixels.width) + " x " +
                               std::to_string(loaded.pixels.height));
    }
    return result;
}

Result logoProgram(const Request&) {
    Result result;
    if (run(result, job::kProgramLogos))
        result.lines.push_back("Logá boli aktivované.");
    return result;
}

// The test print asks the window it was started from which slot its list
// selects; the command line's stand-in answers with the slot given.
int standInSlot(WindowHandle window) {
    return comboSelection(window, kLogoSlotList);
}

Result logoPrint(const Request& request) {
    const auto slot = slotOf(request);
    if (!slot)
        return usage(kNoSlot, "the slot is 1 to 8");
    setComboAnswer(*slot - 1);
    setLogoSlotQuery(standInSlot);
    Result result;
    if (run(result, job::kLogoTestPrint))
        result.data["slot"] = *slot;
    return result;
}

} // namespace

std::vector<Command> logoCommands() {
    return {
        {"logo", "graphic logos"},
        {"logo write",
         "load FILE.bmp into logo SLOT (1-8)",
         {{"SLOT", "1-8"}, {"FILE", "BMP picture"}},
         logoWrite},
        {"logo program", "activate the loaded logos", {}, logoProgram},
        {"logo print",
         "print a test document with logo SLOT in the header",
         {{"SLOT", "1-8"}},
         logoPrint},
    };
}

} // namespace parvel::cli
