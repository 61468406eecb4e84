// Art packs: decoding a large sheet (1280 x 640 RGBA within 20 ms), reading a
// 20,000-cell manifest (within 60 ms), opening a 1,000-entry ZIP pack (within
// 10 ms), loading a 1280 x 640 scale-10 sheet of 128 edited cells (within
// 40 ms), looking a tile up in a pack of 10,000 (within 100 ns, allocating
// nothing) and a player frame's cells once cut (allocating nothing).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

#include "art_pack/art_pack.hpp"
#include "art_pack/manifest.hpp"
#include "art_pack/png.hpp"
#include "art_pack/source.hpp"
#include "support/art_pack/pack_builder.hpp"
#include "support/art_pack/pack_fixture.hpp"
#include "support/art_pack/png_writer.hpp"
#include "support/art_pack/zip_writer.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"

namespace {

// A sheet as packs hold them: art painted at `scale` picture pixels per
// native pixel, with gradients, noise and transparent holes. Scale 1 is the
// worst case: noise in every pixel, next to incompressible.
std::string sheet_png(std::uint32_t width, std::uint32_t height, std::uint32_t scale) {
    // The size is widened to std::size_t before multiplying, so width times height is not computed
    // in 32 bits.
    std::vector<art_pack::Rgba> pixels;
    pixels.reserve(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Integer division gives every scale-by-scale block one native coordinate: at scale 4,
            // pixels x = 0 to 3 all get nx = 0 and therefore the same colour.
            const std::uint32_t nx = x / scale;
            const std::uint32_t ny = y / scale;
            // The hash depends only on the native coordinates, so a whole block shares one noise
            // value; `n` keeps its low 5 bits, 0 to 31.
            std::uint32_t h = nx * 0x9E3779B1u ^ ny * 0x85EBCA77u;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            const auto n = static_cast<std::uint8_t>(h & 0x1F);
            // Red and green are gradients plus noise, wrapped to 8 bits by the cast, and blue xors
            // the coordinates. Alpha is 0 wherever (nx / 8 + ny / 8) % 5 is 0. For example, nx = 0
            // and ny = 0 give 0, which is transparent, while nx = 8 and ny = 0 give 1, which is
            // opaque.
            pixels.push_back({static_cast<std::uint8_t>(nx * 5 + n), static_cast<std::uint8_t>(ny * 3 + n),
                              static_cast<std::uint8_t>((nx ^ ny) & 0xFF),
                              (nx / 8 + ny / 8) % 5 == 0 ? std::uint8_t{0} : std::uint8_t{255}});
        }
    }
    return support::rgba_png(width, height, pixels);
}

void BM_DecodeSheet(benchmark::State& state) {
    // The PNG is built once, outside the timed loop; the arguments run at scale 4 first and then
    // scale 1.
    const std::string png = sheet_png(1280, 640, static_cast<std::uint32_t>(state.range(0)));
    // The span views the string's bytes without copying, so `png` must outlive the loop.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    for (auto _ : state) {
        auto decoded = art_pack::decode_png(bytes);
        if (!decoded) {
            state.SkipWithError(decoded.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(decoded->pixels.data());
    }
    // The compressed size is reported so the two scales' decode times can be set against their
    // file sizes.
    state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_DecodeSheet)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);

// The cells are split evenly over 10 sheets, so 20,000 cells give 2,000 per sheet.
std::string large_manifest(std::size_t cells) {
    art_pack::Manifest manifest;
    manifest.version = 1;
    manifest.name = "Bench";
    for (std::size_t s = 0; s < 10; ++s) {
        art_pack::Sheet sheet;
        sheet.file = "sheet-" + std::to_string(s) + ".png";
        sheet.width = 1280;
        sheet.height = 640;
        for (auto& line : sheet.palettes) {
            // Red is i * 17 cast to 8 bits, which wraps once i reaches 16 (16 * 17 = 272 becomes
            // 16).
            for (std::size_t i = 0; i < line.size(); ++i) line[i] = {static_cast<std::uint8_t>(i * 17), 36, 218};
        }
        for (std::size_t c = 0; c < cells / 10; ++c) {
            art_pack::Cell cell;
            // Names are 60 'a's followed by four hex digits of c, so they are unique within a
            // sheet; c = 255 ends in "00ff".
            cell.tile = std::string(60, 'a') + fmt::format("{:04x}", c);
            cell.line = static_cast<std::uint8_t>(c % 4);
            // 160 cells of 8 pixels fill the 1280-pixel width exactly. For example, c = 161 lands
            // at x = 8, y = 8, and 2,000 cells reach rows up to y = 96.
            cell.x = c % 160 * 8;
            cell.y = c / 160 * 8;
            cell.flip_x = c % 3 == 0;
            sheet.cells.push_back(cell);
        }
        manifest.sheets.push_back(sheet);
    }
    // The manifest is serialized here so that the benchmark times only parsing.
    return art_pack::write_manifest(manifest);
}

void BM_ReadManifest(benchmark::State& state) {
    const std::string text = large_manifest(20'000);
    for (auto _ : state) {
        auto manifest = art_pack::parse_manifest(text);
        if (!manifest) {
            state.SkipWithError(manifest.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(manifest->sheets.data());
    }
    // Text size times iterations turns the timing into a parse throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ReadManifest)->Unit(benchmark::kMillisecond);

void BM_OpenZip(benchmark::State& state) {
    support::TempDir dir;
    // The archive holds pack.json and tiles 1 to 999, 1,000 entries in all, every tile with the
    // same tiny PNG.
    std::vector<std::pair<std::string, std::string>> files{{"Pack/pack.json", support::pack_json()}};
    const std::string png = support::tiny_png();
    for (int i = 1; i < 1000; ++i) files.emplace_back(fmt::format("Pack/art/tile-{:04}.png", i), png);
    support::write_zip(dir / "pack.zip", files);
    for (auto _ : state) {
        auto source = art_pack::source::Source::open(dir / "pack.zip");
        if (!source) {
            state.SkipWithError(source.error().c_str());
            break;
        }
        // The lookup result is kept so the open and the lookup of the first tile are not optimized
        // away.
        benchmark::DoNotOptimize(source->location("art/tile-0001.png"));
    }
}
BENCHMARK(BM_OpenZip)->Unit(benchmark::kMillisecond);

// A tile of its own for every `n`.
render::Tile numbered_tile(std::uint32_t n) {
    // The xorshift state is seeded from n, so a tile's bytes depend only on n. The +1 gives n = 0
    // a seed of 1 rather than 0, which xorshift would keep at zero for every byte.
    render::Tile tile;
    std::uint32_t h = n * 0x9E3779B1u + 1;
    for (auto& byte : tile.bytes) {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        byte = static_cast<std::uint8_t>(h);
    }
    return tile;
}

// `count` cells, `columns` to a row, each with one texel edited.
support::PackBuilder edited_pack(std::uint32_t count, std::size_t columns, std::uint32_t scale) {
    support::PackBuilder builder("Bench");
    std::vector<support::TileCell> cells;
    // Cell i uses line i % 4, the same rule that BM_Replacement uses to build its lookups.
    for (std::uint32_t i = 0; i < count; ++i) cells.push_back({numbered_tile(i), static_cast<std::uint8_t>(i % 4)});
    builder.add_sheet("tiles.png", cells, support::test_palettes(), scale, columns);
    // The last texel of each cell in both directions, (79, 79) at scale 10, is repainted so that
    // every cell differs from its native tile; the callers check this through replacement_count.
    for (std::size_t i = 0; i < count; ++i) builder.texel(0, i, 8 * scale - 1, 8 * scale - 1) = {1, 2, 3, 255};
    return builder;
}

void BM_LoadPack(benchmark::State& state) {
    support::TempDir dir;
    support::PackBuilder builder = edited_pack(128, 16, 10);
    // Painted art: a little noise in every picture pixel.
    std::uint32_t h = 1;
    // An LCG xors its top 3 bits (0 to 7) into the red channel of every picture pixel, after the
    // edits have been made.
    for (auto& pixel : builder.image("tiles.png").pixels) {
        h = h * 1664525u + 1013904223u;
        pixel[0] = static_cast<std::uint8_t>(pixel[0] ^ (h >> 29));
    }
    // The pack is written once; each iteration loads it from disk.
    builder.write(dir / "pack");
    for (auto _ : state) {
        auto pack = art_pack::ArtPack::load(dir / "pack");
        if (!pack || pack->replacement_count() != 128) {
            state.SkipWithError(pack ? "not every cell edited" : pack.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(pack->scale);
    }
}
BENCHMARK(BM_LoadPack)->Unit(benchmark::kMillisecond);

void BM_Replacement(benchmark::State& state) {
    support::TempDir dir;
    // 10,000 cells laid out 100 to a row at scale 1.
    edited_pack(10'000, 100, 1).write(dir / "pack");
    const auto pack = art_pack::ArtPack::load(dir / "pack");
    if (!pack || pack->replacement_count() != 10'000) {
        state.SkipWithError(pack ? "not every cell edited" : pack.error().c_str());
        return;
    }
    // Half the lookups find their tile (numbers below 10,000 in their own line).
    std::vector<std::pair<render::Tile, std::uint8_t>> lookups;
    for (std::uint32_t k = 0; k < 1024; ++k) {
        // The multiply and modulo spread 1,024 numbers over 0 to 19,999. For example, k = 1 gives
        // 7919, which matches a cell, while k = 2 gives 15838, which matches none.
        const std::uint32_t n = k * 7919 % 20'000;
        lookups.emplace_back(numbered_tile(n), static_cast<std::uint8_t>(n % 4));
    }
    // Masking with 1023 cycles through the 1,024 lookups without a bounds check.
    std::size_t i = 0;
    std::size_t found = 0;
    // The counter starts after all setup, so it sees only the lookups.
    const support::AllocationCount allocations;
    for (auto _ : state) {
        const auto& [tile, line] = lookups[i++ & 1023];
        auto art = pack->replacement(tile, line);
        found += art != nullptr;
        benchmark::DoNotOptimize(art);
    }
    state.counters["allocations"] = static_cast<double>(allocations.count());
    // Hits are divided by the number of lookups made, `i`.
    state.counters["hit_rate"] = static_cast<double>(found) / static_cast<double>(i);
}
BENCHMARK(BM_Replacement);

void BM_PlayerCellsCached(benchmark::State& state) {
    support::TempDir dir;
    support::PackBuilder builder("Bench");
    builder.add_player_sheet(support::player_sheet("hero.png", 48, 64, -24, -64, {12}), 10);
    builder.write(dir / "pack");
    const auto pack = art_pack::ArtPack::load(dir / "pack");
    if (!pack) {
        state.SkipWithError(pack.error().c_str());
        return;
    }
    // Places step 8 pixels over x = -24 to 16 and y = -64 to -8, giving 6 columns by 8 rows, 48
    // places in all.
    std::vector<art_pack::player::TilePlace> tiles;
    for (std::int32_t y = -64; y < 0; y += 8) {
        for (std::int32_t x = -24; x < 24; x += 8) tiles.push_back({x, y, {}});
    }
    // The first call runs outside the counter so that the frame's cells are already cut and the
    // counted loop measures only the cached path.
    benchmark::DoNotOptimize(pack->player().cells(12, tiles));
    const support::AllocationCount allocations;
    for (auto _ : state) benchmark::DoNotOptimize(pack->player().cells(12, tiles));
    state.counters["allocations"] = static_cast<double>(allocations.count());
}
BENCHMARK(BM_PlayerCellsCached);

}  // namespace
