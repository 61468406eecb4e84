// Reads art packs and PNGs the way the program does, for tests and people.
//
//   tavrel-artpack manifest PATH   "{name}: {n} sheets, {m} player sheets"
//   tavrel-artpack load PATH       "{name} ({scale}x, {n} tiles, {m} player frames)"
//   tavrel-artpack png FILE        "{width}x{height} {FNV-1a 64 of the RGBA bytes}"
//   tavrel-artpack library FOLDER  one "{label}" line per pack, then "error: {text}"
//                                  per unreadable one; exits with 1 when there are any
//   tavrel-artpack export IMAGE R-S PART SCALE FOLDER
//                                  writes a template into the new FOLDER,
//                                  making the folders above it, and prints
//                                  "Template exported to {FOLDER}"
//   tavrel-artpack render IMAGE R-S PART PACK SCALE OUT.ppm
//       draws the stage part's scene view with the pack at that output scale,
//       writes the picture as a PPM and prints
//       "{width}x{height} frame={native checksum} presented={FNV-1a 64 of the picture}"
//
// A failure prints "error: {message}" to standard error and exits with 1.

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "art_pack/art_pack.hpp"
#include "art_pack/library.hpp"
#include "art_pack/png.hpp"
#include "art_pack/source.hpp"
#include "art_pack/template.hpp"
#include "base/file_io.hpp"
#include "base/try.hpp"
#include "cart/assets/stage_assets.hpp"
#include "cart/rom_regions.hpp"
#include "video/render.hpp"
#include "video/viewer.hpp"

namespace {

int usage() {
    std::fputs("usage: tavrel-artpack manifest PATH\n"
               "       tavrel-artpack load PATH\n"
               "       tavrel-artpack png FILE\n"
               "       tavrel-artpack library FOLDER\n"
               "       tavrel-artpack export IMAGE R-S PART SCALE FOLDER\n"
               "       tavrel-artpack render IMAGE R-S PART PACK SCALE OUT.ppm\n",
               stderr);
    return 2;
}

// A whole decimal number of type T, nothing else.
template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A whole decimal number in [low, high].
std::optional<unsigned> number_in(std::string_view text, unsigned low, unsigned high) {
    const auto value = number<unsigned>(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

struct RenderArgs {
    std::string image;
    stage::id::StageId stage;
    std::string pack;
    std::size_t scale = 1;
    std::string out;
};

Result<RenderArgs> render_args(const std::vector<std::string>& args) {
    RenderArgs r;
    r.image = args[1];
    const std::string& rs = args[2];
    const auto dash = rs.find('-');
    const auto round = dash == std::string::npos ? std::nullopt : number_in(std::string_view(rs).substr(0, dash), 1, 7);
    const auto substage = dash == std::string::npos ? std::nullopt : number_in(std::string_view(rs).substr(dash + 1), 1, 3);
    if (!round || !substage) return fail(fmt::format("stage must be R-S with R 1..7 and S 1..3: {}", rs));
    const auto part = number_in(args[3], 0, 255);
    if (!part) return fail(fmt::format("part must be 0..255: {}", args[3]));
    r.stage = {static_cast<std::uint8_t>(*round), static_cast<std::uint8_t>(*substage), static_cast<std::uint8_t>(*part)};
    r.pack = args[4];
    const auto scale = number_in(args[5], 1, 10);
    if (!scale) return fail(fmt::format("scale must be 1..10: {}", args[5]));
    r.scale = *scale;
    r.out = args[6];
    return r;
}

std::uint64_t fnv1a(std::span<const std::byte> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::byte byte : bytes) hash = (hash ^ std::to_integer<std::uint8_t>(byte)) * 0x100000001b3u;
    return hash;
}

Result<std::string> render_scene(const std::vector<std::string>& args) {
    const RenderArgs r = TRY(render_args(args));
    auto bytes = file_io::read_bounded(r.image, rom::regions::DUMP_SIZE, "not a 1 MiB cartridge image");
    if (!bytes) return fail(fmt::format("{}: {}", r.image, bytes.error()));
    if (bytes->size() != rom::regions::DUMP_SIZE) return fail(fmt::format("{}: not a 1 MiB cartridge image", r.image));
    auto image = TRY(rom::regions::prepare(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
    auto assets = TRY(assets::StageAssets::load_stage(image, r.stage));
    auto pack = art_pack::ArtPack::load(r.pack);
    if (!pack) return fail(fmt::format("{}: {}", r.pack, pack.error()));

    render::Frame frame;
    frame.set_art_pack(std::make_shared<const art_pack::ArtPack>(std::move(*pack)));
    frame.set_output_scale(r.scale);
    const viewer::Viewer view(std::make_shared<const assets::StageAssets>(std::move(assets)), viewer::View::Scene);
    view.draw(frame);

    std::ofstream out(r.out, std::ios::binary | std::ios::trunc);
    if (!out) return fail(fmt::format("{}: {}", r.out, file_io::system_text(errno)));
    if (auto written = frame.write_ppm(out); !written) return fail(fmt::format("{}: {}", r.out, written.error()));
    return fmt::format("{}x{} frame={:016x} presented={:016x}\n", frame.output_width(), frame.output_height(),
                       frame.checksum(), fnv1a(std::as_bytes(frame.presentation_rgb())));
}

int failure(const std::string& message) {
    fmt::print(stderr, "error: {}\n", message);
    return 1;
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
    if (!bytes) return failure(fmt::format("{}: {}", args[1], bytes.error()));
    auto image = rom::regions::prepare(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    if (!image) return failure(fmt::format("{}: {}", args[1], image.error()));
    // The template is a new folder; the folders above it are made as needed,
    // as the panel's export makes the art-packs folder.
    const std::filesystem::path folder(args[5]);
    if (folder.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(folder.parent_path(), error);
        if (error) return failure(fmt::format("{}: {}", folder.parent_path().string(), error.message()));
    }
    const auto done = art_pack::template_::export_template(*image, {*round, *substage, *part}, folder, *scale);
    if (!done) return failure(done.error());
    fmt::print("Template exported to {}\n", args[5]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 6 && args[0] == "export") return export_template(args);
    if (args.size() == 7 && args[0] == "render") {
        auto done = render_scene(args);
        if (!done) return failure(done.error());
        std::fputs(done->c_str(), stdout);
        return 0;
    }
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
        fmt::print("{}x{} {:016x}\n", png->width, png->height, fnv1a(std::as_bytes(std::span(png->pixels))));
        return 0;
    }
    return usage();
}
