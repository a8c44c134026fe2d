// Decoding a logo file of the printer's largest size: 512 rows of the virtual
// printer's 384 pixels and of 10000 pixels (the widest figure the program
// believes), in the kinds a technician meets, from memory into black and
// white dots; and once from a file on disk as the page and parvel-cli read it.
// A decode stays well under a second (times are per decode, in ms).

#include "bmp_corpus.h"
#include "service/logo_bitmap.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using parvel::test::BmpHeaderKind;
using parvel::test::BmpParts;

constexpr int kRows = 512;

// A picture of `width` × 512 of kind `kind` with varied pixels.
std::string largest(int kind, int width) {
    BmpParts p;
    p.width = width;
    p.height = kRows;
    auto noise = [](int x, int y) {
        return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u);
    };
    switch (kind) {
    case 0: // 1 bit
        p.bits = 1;
        p.palette = {{0, 0, 0, 255}, {255, 255, 255, 255}};
        p.pixels = parvel::test::bmpRows(width, kRows, 1, false,
                                         [&](int x, int y) { return noise(x, y) & 1; });
        break;
    case 1: // 8 bits
        p.bits = 8;
        p.palette.resize(256);
        for (int i = 0; i < 256; ++i)
            p.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                      static_cast<std::uint8_t>(255 - i),
                                                      static_cast<std::uint8_t>(i * 7), 255};
        p.pixels = parvel::test::bmpRows(width, kRows, 8, false,
                                         [&](int x, int y) { return noise(x, y) & 255; });
        break;
    case 2: // 24 bits
        p.bits = 24;
        p.pixels = parvel::test::bmpRows(width, kRows, 24, false,
                                         [&](int x, int y) { return noise(x, y) & 0xFFFFFF; });
        break;
    case 3: // 16 bits, 5-6-5
        p.bits = 16;
        p.compression = 3;
        p.masks = {0xF800, 0x07E0, 0x001F, 0};
        p.pixels = parvel::test::bmpRows(width, kRows, 16, false,
                                         [&](int x, int y) { return noise(x, y) & 0xFFFF; });
        break;
    default: // 32 bits with alpha, top-down
        p.header = BmpHeaderKind::InfoV5;
        p.bits = 32;
        p.height = -kRows;
        p.compression = 3;
        p.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        p.pixels = parvel::test::bmpRows(width, kRows, 32, true, noise);
        break;
    }
    return parvel::test::bmpFile(p);
}

const char* const kKinds[] = {"1bit", "8bit", "24bit", "16bit_565", "32bit_alpha"};

void BM_DecodeLargest(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const std::string file = largest(kind, width);
    state.SetLabel(kKinds[kind]);
    for (auto _ : state) {
        const parvel::LoadedLogo logo = parvel::decodeLogoBitmap(file, width);
        if (logo.code != 0)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(logo.pixels.black.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_DecodeLargest)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {384, 10000}})
    ->Unit(benchmark::kMillisecond);

// Run lengths: every row a few runs and a literal, the most work per byte.
void BM_DecodeLargestRle8(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    std::string stream;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x + 255 <= width; x += 255)
            stream += {static_cast<char>(255), static_cast<char>(y & 255)};
        stream += '\0';
        stream += '\0';
    }
    stream += {'\0', '\1'};
    BmpParts p;
    p.width = width;
    p.height = kRows;
    p.bits = 8;
    p.compression = 1;
    p.palette.assign(256, {0, 0, 0, 255});
    p.pixels = stream;
    p.sizeImage = static_cast<std::uint32_t>(stream.size());
    const std::string file = parvel::test::bmpFile(p);
    for (auto _ : state) {
        const parvel::LoadedLogo logo = parvel::decodeLogoBitmap(file, width);
        if (logo.code != 0)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(logo.pixels.black.data());
    }
}
BENCHMARK(BM_DecodeLargestRle8)->Arg(384)->Arg(10000)->Unit(benchmark::kMillisecond);

// From a file: the headers first, then the rest, as the page and parvel-cli do.
void BM_LoadLargestFile(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const auto path = std::filesystem::temp_directory_path() /
                      ("parvel-bench-bmp-" + std::to_string(::getpid()) + ".bmp");
    std::ofstream(path, std::ios::binary) << largest(4, width);
    for (auto _ : state) {
        const parvel::LoadedLogo logo = parvel::loadLogoBitmap(path, width);
        if (logo.code != 0)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(logo.pixels.black.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadLargestFile)->Arg(384)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
