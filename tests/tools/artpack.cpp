// Reads art packs and PNGs the way the program does, for tests and people.
//
//   tavrel-artpack manifest PATH   "{name}: {n} sheets, {m} player sheets"
//   tavrel-artpack load PATH       "{name} ({scale}x, {n} tiles, {m} player frames)"
//   tavrel-artpack png FILE        "{width}x{height} {FNV-1a 64 of the RGBA bytes}"
//
// A failure prints "error: {message}" to standard error and exits with 1.

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "art_pack/art_pack.hpp"
#include "art_pack/png.hpp"
#include "art_pack/source.hpp"

namespace {

int usage() {
    std::fputs("usage: tavrel-artpack manifest PATH\n"
               "       tavrel-artpack load PATH\n"
               "       tavrel-artpack png FILE\n",
               stderr);
    return 2;
}

int failure(const std::string& message) {
    fmt::print(stderr, "error: {}\n", message);
    return 1;
}

std::uint64_t fnv1a(const std::vector<art_pack::Rgba>& pixels) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const auto& pixel : pixels) {
        for (const std::uint8_t byte : pixel) hash = (hash ^ byte) * 0x100000001b3u;
    }
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() != 2) return usage();
    if (args[0] == "manifest") {
        auto source = art_pack::source::Source::open(args[1]);
        if (!source) return failure(source.error());
        auto manifest = source->manifest();
        if (!manifest) return failure(manifest.error());
        fmt::print("{}: {} sheets, {} player sheets\n", manifest->name, manifest->sheets.size(),
                   manifest->player_frames.size());
        return 0;
    }
    if (args[0] == "load") {
        auto pack = art_pack::ArtPack::load(args[1]);
        if (!pack) return failure(pack.error());
        fmt::print("{}\n", art_pack::describe(*pack));
        return 0;
    }
    if (args[0] == "png") {
        auto png = art_pack::read_png(args[1]);
        if (!png) return failure(png.error());
        fmt::print("{}x{} {:016x}\n", png->width, png->height, fnv1a(png->pixels));
        return 0;
    }
    return usage();
}
