// "Parvel.db" as the program finds it at start: any bytes in the file, loaded,
// read field by field and repaired by the start-up check, through real files
// in a scratch folder (on tmpfs where there is one, as saves sync to disk).

#include "store/settings_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace settings = parvel::settings;

// Made once, removed when the fuzzer ends.
struct Scratch {
    Scratch() {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "parvel-settings-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

const std::filesystem::path& scratch() {
    static const Scratch made;
    return made.folder;
}

void check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = scratch() / "Parvel.db";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;

    settings::setStoreFolder(scratch());
    settings::load();
    check(settings::unreadableReason().empty());
    check(settings::networkAddress().size() <= 128);
    settings::verifyPassword({});

    const int usable = settings::startupCheck();
    const int type = settings::connectionType();
    const int port = settings::comPort();
    const int baud = settings::baudRate();
    const int link = settings::linkAddress();
    check(usable == 1 || usable == -1);
    check(type >= -1 && type <= 2);
    check(port == -1 || (port >= 1 && port <= 256));
    check(baud == -1 || (baud >= 9600 && baud <= 115200));
    check(link >= 2 && link <= 250);
    if (usable == 1) {
        check(type != -1);
        check(type == 2 ? settings::addressSet() == 1 : port != -1);
        check(type != 1 || baud != -1);
    }

    // A repair rewrites the whole record and keeps the bytes nobody repairs.
    std::ifstream in(file, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), {}};
    if (after != input) {
        check(after.size() == settings::kRecordSize);
        for (std::size_t at : {0u, 20u, 39u, 52u, 55u, 186u, 187u})
            check(at >= input.size() || after[at] == input[at]);
    }
    return 0;
}
