// The tile-batch compositor: the CPU reference drawing and the palette rows
// on their own, then the same batches drawn by the GPU in a real GL window and
// compared with the CPU picture byte for byte.

#include "desktop/tile_batch.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/desktop/gl_window.hpp"

namespace {

using desktop::tile_batch::Batch;
using desktop::tile_batch::Command;
using desktop::tile_batch::GpuBatch;
using render::Color;

// Every ramp palette has green 200−7i, which is at least 95, so this backdrop can never be
// mistaken for a palette colour.
constexpr Color BACKDROP{17, 23, 31};

// Row y of the tile holds colour index y + 1 everywhere, so a picture row
// tells which source row it came from.
render::Tile striped_tile() {
    // Each tile row is 4 bytes holding two 4-bit pixels each. `index << 4 | index` fills both
    // nibbles, so row 2 becomes 0x33 in every byte.
    render::Tile tile;
    for (unsigned y = 0; y < 8; ++y) {
        const auto index = static_cast<std::uint8_t>(y + 1);
        for (unsigned b = 0; b < 4; ++b) tile.bytes[4 * y + b] = static_cast<std::uint8_t>(index << 4 | index);
    }
    return tile;
}

// Index 0 on the left half of every row, 9 on the right.
render::Tile half_tile() {
    render::Tile tile;
    for (unsigned y = 0; y < 8; ++y) {
        // Bytes 2 and 3 hold pixels 4 to 7, which gives the right half index 9.
        tile.bytes[4 * y + 2] = 0x99;
        tile.bytes[4 * y + 3] = 0x99;
    }
    return tile;
}

render::Palette ramp(std::uint8_t base) {
    render::Palette p;
    for (unsigned i = 0; i < 16; ++i) {
        // Entry i is (base+10i, 200−7i, base/2+i); for example ramp(5)[3] is (35, 179, 5).
        p[i] = Color{static_cast<std::uint8_t>(base + 10 * i), static_cast<std::uint8_t>(200 - 7 * i),
                     static_cast<std::uint8_t>(base / 2 + i)};
    }
    return p;
}

// Tile 0 is striped and tile 1 is halved. Palettes 0 and 1 are ramp(5) and ramp(40).
Batch small_batch(std::size_t width = render::WIDTH) {
    Batch batch;
    batch.width = width;
    batch.tiles = {striped_tile(), half_tile()};
    batch.palettes = {ramp(5), ramp(40)};
    batch.backdrop = BACKDROP;
    return batch;
}

// `rows`, `end` and `flip` keep their defaults unless a case sets them.
Command command(std::uint32_t tile, std::uint32_t palette, std::int32_t x, std::int32_t y) {
    Command c;
    c.tile = tile;
    c.palette = palette;
    c.x = x;
    c.y = y;
    return c;
}

// The CPU reference picture: a Frame of the batch's width filled by `cpu_draw`, then copied out as
// RGB.
std::vector<std::uint8_t> cpu_rgb(const Batch& batch) {
    render::Frame frame(batch.width);
    batch.cpu_draw(frame);
    const auto rgb = frame.rgb();
    return {rgb.begin(), rgb.end()};
}

Color at(const std::vector<std::uint8_t>& rgb, std::size_t width, std::size_t x, std::size_t y) {
    // Three bytes per pixel, stored row after row.
    const std::size_t i = (y * width + x) * 3;
    return Color{rgb[i], rgb[i + 1], rgb[i + 2]};
}

// The colour line drawn on each of the tile's 8 screen rows: the index it
// shows, 0 for the backdrop.
std::array<int, 8> shown_rows(const std::vector<std::uint8_t>& rgb, const Batch& batch, std::size_t column,
                              std::size_t top) {
    std::array<int, 8> rows{};
    for (std::size_t y = 0; y < 8; ++y) {
        const Color c = at(rgb, batch.width, column, top + y);
        // −1 marks a colour that is neither the backdrop nor a colour of palette 0. Index 0 is
        // never matched, because it shows what lies below.
        rows[y] = -1;
        if (c == batch.backdrop) rows[y] = 0;
        for (int i = 1; i < 16; ++i) {
            if (c == batch.palettes[0][static_cast<std::size_t>(i)]) rows[y] = i;
        }
    }
    return rows;
}

// --- The cases, shared by the CPU and the GPU checks.

struct Case {
    const char* name;
    Batch batch;
};

// The same five batches feed the CPU tests, by their position in this list, and the GPU
// comparison.
std::vector<Case> cases() {
    std::vector<Case> out;
    {
        Batch b = small_batch();
        Command c = command(0, 0, 8, 16);
        // Bit i selects screen row i, so 0b10110101 draws rows 0, 2, 4, 5 and 7.
        c.rows = 0b10110101;
        b.commands.push_back(c);
        c.x = 24;
        c.flip.y = true;
        b.commands.push_back(c);
        c.x = 40;
        c.flip = {true, true};
        b.commands.push_back(c);
        out.push_back({"row mask", b});
    }
    {
        Batch b = small_batch();
        for (std::uint8_t rows : {std::uint8_t{0xFF}, std::uint8_t{0b01111110}}) {
            Command c = command(0, 0, rows == 0xFF ? 0 : 16, 196);
            c.rows = rows;
            c.end = 200;
            b.commands.push_back(c);
        }
        out.push_back({"line clip", b});
    }
    {
        Batch b = small_batch();
        for (std::int32_t y = 104; y < 128; y += 8) b.commands.push_back(command(0, 1, 64, y));
        b.changes.push_back({113, 1, ramp(120)});
        out.push_back({"colour change", b});
    }
    {
        Batch b = small_batch();
        b.commands.push_back(command(0, 0, 100, 50));
        // The half tile over the striped one: its left half (index 0) lets the stripes show, and
        // its right half covers them. The masked copy redraws rows 0 to 3 with the same colours.
        b.commands.push_back(command(1, 1, 100, 50));
        Command masked = command(1, 1, 100, 50);
        masked.rows = 0x0F;
        b.commands.push_back(masked);
        out.push_back({"transparency", b});
    }
    {
        Batch b = small_batch(398);
        b.commands.push_back(command(0, 0, 0, 0));
        b.commands.push_back(command(0, 1, -39, 100));
        b.commands.push_back(command(0, 1, 354, 100));
        Command off = command(0, 0, -4, -4);
        off.flip.x = true;
        b.commands.push_back(off);
        out.push_back({"wide frame", b});
    }
    return out;
}

TEST(TileBatchCpu, RowMaskDrawsTheChosenScreenRowsFromFlippedSources) {
    const Batch b = cases()[0].batch;
    const auto rgb = cpu_rgb(b);
    // Rows 0, 2, 4, 5, 7; the source row shows as index row + 1.
    EXPECT_EQ(shown_rows(rgb, b, 8, 16), (std::array<int, 8>{1, 0, 3, 0, 5, 6, 0, 8}));
    // Flipped vertically: the same screen rows from source rows 7, 5, 3, 2, 0.
    EXPECT_EQ(shown_rows(rgb, b, 24, 16), (std::array<int, 8>{8, 0, 6, 0, 4, 3, 0, 1}));
    // Column 47 is the last pixel of the tile flipped both ways. Striped rows look the same when
    // flipped in x, so only the vertical flip shows.
    EXPECT_EQ(shown_rows(rgb, b, 47, 16), (std::array<int, 8>{8, 0, 6, 0, 4, 3, 0, 1}));
}

TEST(TileBatchCpu, LineClipStopsBothDrawingsAtTheLine) {
    const Batch b = cases()[1].batch;
    const auto rgb = cpu_rgb(b);
    // 196 + 4 = 200, the `end` line, so rows 4 to 7 stay backdrop.
    EXPECT_EQ(shown_rows(rgb, b, 0, 196), (std::array<int, 8>{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(shown_rows(rgb, b, 16, 196), (std::array<int, 8>{0, 2, 3, 4, 0, 0, 0, 0}));
}

TEST(TileBatchCpu, ColourChangeReachesItsLineAndBelowOnly) {
    const Batch b = cases()[2].batch;
    const auto rgb = cpu_rgb(b);
    for (std::size_t y = 104; y < 128; ++y) {
        const auto index = (y - 104) % 8 + 1;
        const auto& palette = y < 113 ? b.palettes[1] : b.changes[0].colors;
        EXPECT_EQ(at(rgb, b.width, 64, y), palette[index]) << "line " << y;
    }
    // The palette list itself is left as it was.
    EXPECT_EQ(b.palettes[1], ramp(40));
}

TEST(TileBatchCpu, IndexZeroLeavesWhatIsBelow) {
    const Batch b = cases()[3].batch;
    const auto rgb = cpu_rgb(b);
    for (std::size_t y = 50; y < 58; ++y) {
        EXPECT_EQ(at(rgb, b.width, 100, y), b.palettes[0][y - 50 + 1]) << "line " << y;
        // Column 107 lies in the right half, where index 9 of palette 1 covers the stripes on
        // every line.
        EXPECT_EQ(at(rgb, b.width, 107, y), b.palettes[1][9]) << "line " << y;
    }
}

TEST(TileBatchCpu, WideFramePutsConsoleXZeroAtTheCentredColumn) {
    const Batch b = cases()[4].batch;
    const auto rgb = cpu_rgb(b);
    EXPECT_EQ(at(rgb, 398, 38, 4), BACKDROP);
    EXPECT_EQ(at(rgb, 398, 39, 4), b.palettes[0][5]);
    EXPECT_EQ(at(rgb, 398, 0, 100), b.palettes[1][1]);
    EXPECT_EQ(at(rgb, 398, 397, 107), b.palettes[1][8]);
}

TEST(TileBatchCpu, PaletteRowsFollowTheChangesInOrder) {
    Batch b = small_batch();
    b.changes = {{0, 1, ramp(70)}, {113, 0, ramp(90)}, {113, 0, ramp(100)}, {150, 7, ramp(110)}};
    const auto rgb = b.palette_rgb();
    // One row per line (224 lines); each row holds 2 palettes × 16 colours × 3 bytes.
    ASSERT_EQ(rgb.size(), 2 * 16 * 224 * 3);
    const auto color = [&](std::size_t y, std::size_t p, std::size_t i) {
        const std::size_t at_byte = (y * 32 + p * 16 + i) * 3;
        return Color{rgb[at_byte], rgb[at_byte + 1], rgb[at_byte + 2]};
    };
    EXPECT_EQ(color(0, 0, 3), ramp(5)[3]);
    EXPECT_EQ(color(0, 1, 3), ramp(70)[3]);
    EXPECT_EQ(color(112, 0, 15), ramp(5)[15]);
    // Both changes at 113 apply, the later last.
    EXPECT_EQ(color(113, 0, 15), ramp(100)[15]);
    EXPECT_EQ(color(223, 0, 0), ramp(100)[0]);
    // A change of a palette that does not exist changes nothing.
    EXPECT_EQ(color(223, 1, 2), ramp(70)[2]);
}

// --- The GPU side in a GL window.

class TileBatchGpu : public ::testing::Test {
protected:
    // One 400×240 window is shared by the whole suite; it is large enough for the 398-wide case.
    static void SetUpTestSuite() { window_ = std::make_unique<support::GlWindow>(400, 240); }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(window_->error().empty()) << window_->error();
        // Cleared before each test, so no pixels carry over from an earlier draw.
        window_->clear();
    }

    static SDL_Renderer* renderer() { return window_->renderer(); }

    // The batch drawn at native size at the window's top-left, read back.
    static std::vector<std::uint8_t> gpu_rgb(const Batch& batch) {
        auto gpu = GpuBatch::create(renderer(), batch);
        EXPECT_TRUE(gpu.has_value()) << gpu.error();
        if (!gpu) return {};
        // The target is cleared to the backdrop first, as the CPU picture's empty pixels are, so
        // uncovered pixels can match.
        SDL_SetRenderDrawColor(renderer(), batch.backdrop.r, batch.backdrop.g, batch.backdrop.b, 255);
        SDL_RenderClear(renderer());
        auto uploaded = gpu->upload_palettes(renderer(), batch);
        EXPECT_TRUE(uploaded.has_value()) << uploaded.error();
        // Native size, one window pixel per frame pixel, so the read-back can be compared byte for
        // byte.
        const desktop::presentation::Rect rect{0, 0, static_cast<std::uint32_t>(batch.width), 224};
        auto drawn = gpu->draw(renderer(), rect, batch);
        EXPECT_TRUE(drawn.has_value()) << drawn.error();
        return window_->read(SDL_Rect{0, 0, static_cast<int>(batch.width), 224});
    }

    static std::unique_ptr<support::GlWindow> window_;
};

std::unique_ptr<support::GlWindow> TileBatchGpu::window_;

TEST_F(TileBatchGpu, DrawsEveryCaseAsTheCpuDoes) {
    for (const auto& [name, batch] : cases()) {
        SCOPED_TRACE(name);
        const auto cpu = cpu_rgb(batch);
        const auto gpu = gpu_rgb(batch);
        ASSERT_EQ(gpu.size(), cpu.size());
        std::size_t different = 0;
        // Counts the differing bytes and expects none; a single byte off fails the case.
        for (std::size_t i = 0; i < cpu.size(); ++i) different += cpu[i] != gpu[i];
        EXPECT_EQ(different, 0U);
    }
}

TEST_F(TileBatchGpu, ReportsTheSizesItUploadsAndTheDriver) {
    Batch b = small_batch();
    b.tiles.resize(17);
    auto gpu = GpuBatch::create(renderer(), b);
    ASSERT_TRUE(gpu.has_value()) << gpu.error();
    EXPECT_EQ(gpu->atlas_upload_bytes(), 128U * 16);
    // 2 × 16 × 224 × 3 = 21504 bytes, the same size as `palette_rgb`.
    EXPECT_EQ(gpu->palette_upload_bytes(), 2U * 16 * 224 * 3);
    auto uploaded = gpu->upload_palettes(renderer(), b);
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error();
    EXPECT_EQ(uploaded->bytes, 2U * 16 * 224 * 3);
    const std::string description = gpu->description();
    EXPECT_EQ(description.find("Mesa/X.org / llvmpipe"), 0U) << description;
    EXPECT_NE(description.find("llvmpipe"), std::string::npos) << description;
}

TEST_F(TileBatchGpu, RefusesBatchesOfAnotherShape) {
    const Batch built = small_batch();
    // A GpuBatch is tied to the shape of the batch it was created from. Later batches must keep
    // that shape.
    auto gpu = GpuBatch::create(renderer(), built);
    ASSERT_TRUE(gpu.has_value()) << gpu.error();
    const desktop::presentation::Rect rect{0, 0, 320, 224};

    // `draw` and `upload_palettes` report a change in the palette count with different messages.
    Batch more = built;
    more.palettes.push_back(ramp(9));
    EXPECT_EQ(gpu->draw(renderer(), rect, more).error(), "Invalid batch command or changed atlas");
    EXPECT_EQ(gpu->upload_palettes(renderer(), more).error(), "Palette atlas dimensions changed");

    Batch bad_tile = built;
    // Only tiles 0 and 1 and palettes 0 and 1 exist, so index 2 is out of range.
    bad_tile.commands.push_back(command(2, 0, 0, 0));
    Batch bad_palette = built;
    bad_palette.commands.push_back(command(0, 2, 0, 0));
    Batch narrow = built;
    narrow.width = 319;
    Batch fewer_tiles = built;
    fewer_tiles.tiles.pop_back();
    for (const Batch* b : {&bad_tile, &bad_palette, &narrow, &fewer_tiles}) {
        EXPECT_EQ(gpu->draw(renderer(), rect, *b).error(), "Invalid batch command or changed atlas");
    }

    Batch none = built;
    none.palettes.clear();
    // A batch with no palettes is refused when it is created, not later when drawn.
    EXPECT_EQ(GpuBatch::create(renderer(), none).error(), "Batch exceeds texture limits");
}

TEST_F(TileBatchGpu, LeavesSdlsStateAsItFoundIt) {
    Batch b = cases()[0].batch;
    auto gpu = GpuBatch::create(renderer(), b);
    ASSERT_TRUE(gpu.has_value()) << gpu.error();
    ASSERT_TRUE(gpu->draw(renderer(), {0, 0, 320, 224}, b).has_value());
    // SDL draws on as before: a rectangle lands where it asked.
    SDL_SetRenderDrawColor(renderer(), 200, 100, 50, 255);
    // The rectangle lies right of the 320-wide batch area, so the draw cannot have touched these
    // pixels.
    const SDL_Rect r{350, 10, 20, 20};
    SDL_RenderFillRect(renderer(), &r);
    EXPECT_EQ(window_->pixel(360, 20), (std::array<std::uint8_t, 3>{200, 100, 50}));
    // The pixel just left of the rectangle keeps the window's cleared black.
    EXPECT_EQ(window_->pixel(349, 20), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

}  // namespace
