// Reads art packs and PNGs the way the program does, for tests and people.
//
//   tavrel-artpack manifest PATH   "{name}: {n} sheets, {m} player sheets"
//   tavrel-artpack load PATH       "{name} ({scale}x, {n} tiles, {m} player frames)"
//   tavrel-artpack png FILE        "{width}x{height} {FNV-1a 64 of the RGBA bytes}"
//   tavrel-artpack library FOLDER  one "{label}" line per pack, then "error: {text}"
//                                  per unreadable one; exits with 1 when there are any
//   tavrel-artpack export IMAGE R-S PART SCALE FOLDER
//                                  "Template exported to {FOLDER}"
//
// A failure prints "error: {message}" to standard error and exits with 1.

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art_pack/art_pack.hpp"
#include "art_pack/library.hpp"
#include "art_pack/png.hpp"
#include "art_pack/source.hpp"
#include "art_pack/template.hpp"
#include "base/file_io.hpp"
#include "cart/rom_regions.hpp"

namespace {

int usage() {
    std::fputs("usage: tavrel-artpack manifest PATH\n"
               "       tavrel-artpack load PATH\n"
               "       tavrel-artpack png FILE\n"
               "       tavrel-artpack library FOLDER\n"
               "       tavrel-artpack export IMAGE R-S PART SCALE FOLDER\n",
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

// A whole decimal number of type T, nothing else.
template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int library(const std::string& folder) {
    const art_pack::library::Library packs(folder);
    for (const auto& entry : packs.entries()) fmt::print("{}\n", entry.label());
    for (const auto& error : packs.errors()) fmt::print("error: {}\n", error);
    return packs.errors().empty() ? 0 : 1;
}

int export_template(const std::vector<std::string>& args) {
    const std::size_t dash = args[2].find('-');
    const auto round = number<std::uint8_t>(std::string_view(args[2]).substr(0, dash));
    const auto substage =
        dash == std::string::npos ? std::nullopt : number<std::uint8_t>(std::string_view(args[2]).substr(dash + 1));
    const auto part = number<std::uint8_t>(args[3]);
    const auto scale = number<std::uint32_t>(args[4]);
    if (!round || !substage || !part || !scale) return usage();
    auto bytes = file_io::read_bounded(args[1], rom::regions::DUMP_SIZE, "not a 1 MiB cartridge image");
    if (!bytes) return failure(bytes.error());
    auto image = rom::regions::prepare(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    if (!image) return failure(image.error());
    const auto done = art_pack::template_::export_template(*image, {*round, *substage, *part}, args[5], *scale);
    if (!done) return failure(done.error());
    fmt::print("Template exported to {}\n", args[5]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 6 && args[0] == "export") return export_template(args);
    if (args.size() != 2) return usage();
    if (args[0] == "library") return library(args[1]);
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
