// Writes the bitmap files the tests make (every kind, and the bad ones) into
// a folder, as seeds of the bitmap fuzz harness.

#include "bmp_corpus.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream out(folder / name, std::ios::binary);
        out << bytes;
        return static_cast<bool>(out.flush());
    };
    bool ok = true;
    for (const auto& sample : parvel::test::bmpCorpus())
        ok = write(sample.name + ".bmp", sample.file) && ok;
    for (const auto& refusal : parvel::test::bmpRefusals())
        ok = write("bad_" + refusal.name + ".bmp", refusal.file) && ok;
    return ok ? 0 : 1;
}
