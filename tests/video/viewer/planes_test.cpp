/*
 * Tests how the viewer draws its two scrolling planes into render::Frame pixels. plain_viewer
 * builds a part whose planes and scroll data are emptied and gives it four tiles and palettes
 * whose colours can be told apart. tile_of packs the index patterns, fill sets every name-table
 * word, and at reads a pixel relative to the frame's origin. The tests cover priority passes,
 * 512-pixel wrapping, flips, widened frames, fractional offsets, clipping, layer choice, the
 * layout and event sources, boss planes and their raster tables, and composed lines against planes
 * drawn one by one. They also cover vector writers against pixel-by-pixel ones, world padding,
 * allocation-free repeat frames and scenery sprite placement.
 */
#include "video/viewer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "support/common/alloc_count.hpp"
#include "support/video/viewer_fixture.hpp"
#include "video/viewer/scene.hpp"

namespace {

using render::Color;
using viewer::Viewer;

// The tests expect this colour wherever a default-constructed frame has been left undrawn.
constexpr Color BLACK{0, 0, 0};

Color colour(std::uint8_t line, std::uint8_t index) {
    return Color{static_cast<std::uint8_t>(40 + 50 * line), static_cast<std::uint8_t>(10 * index), 7};
}

// A tile whose pixel (column, row) has index f(column, row).
template <typename F>
render::Tile tile_of(F f) {
    render::Tile t;
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            const auto i = static_cast<std::uint8_t>(f(x, y));
            // Each row takes four bytes with two pixels in each: even columns in the high nibble
            // and odd columns in the low one. Pixel (3, 0), for example, lands in the low nibble
            // of byte 1.
            t.bytes[4 * y + x / 2] |= static_cast<std::uint8_t>((x & 1) ? i : i << 4);
        }
    }
    return t;
}

using Edit = std::function<void(assets::StageAssets&)>;

// A horizontal part with no scroll bands, no scenery and no boss planes, its
// planes empty, tiles 1..4 and recognisable palettes; `edit` changes its
// assets further.
Viewer plain_viewer(const Edit& edit = {}, stage::id::StageId id = {7, 1, 0}) {
    Viewer v = support::stage_viewer(id, viewer::View::Scene, [&](assets::StageAssets& a) {
        auto& d = a.data;
        // Turns off the scroll routine and scroll bands, sets both planes' column values to zero,
        // clears the fixed camera x and the scenery, and gives both planes empty name tables. Any
        // later edit works on top of this.
        d.scroll_routine = 0;
        d.scroll.plane_a_bands.clear();
        d.scroll.plane_b_bands.clear();
        d.scroll.plane_a_columns = stage::scroll::Constant{0};
        d.scroll.plane_b_columns = stage::scroll::Constant{0};
        d.scroll.fixed_camera_x.reset();
        d.plane_b.table = stage::planes::NameTable(stage::planes::PLANE_B);
        d.plane_a = stage::planes::NameTable(stage::planes::PLANE_A);
        a.effects.scenery.clear();
        if (edit) edit(a);
    });
    // With no boss raster and the camera at the origin, screen pixel (x, y) is world pixel (x, y)
    // of the plane.
    v.boss_raster.reset();
    v.camera = {0, 0};
    // Tile 1 is solid index 5. Tile 2 has only its top-left pixel set, to index 9. Tile 3's index
    // is column + 1, and tile 4's is row + 1.
    v.state.tiles[1] = tile_of([](unsigned, unsigned) { return 5; });
    v.state.tiles[2] = tile_of([](unsigned x, unsigned y) { return x == 0 && y == 0 ? 9 : 0; });
    v.state.tiles[3] = tile_of([](unsigned x, unsigned) { return x + 1; });
    v.state.tiles[4] = tile_of([](unsigned, unsigned y) { return y + 1; });
    for (std::uint8_t n = 0; n < 4; ++n)
        for (std::uint8_t i = 0; i < 16; ++i) v.state.palettes[n][i] = colour(n, i);
    return v;
}

void fill(stage::planes::NameTable& table, std::uint16_t word) {
    for (auto& c : table.cells) c = word;
}

Color at(const render::Frame& f, std::int32_t x, std::int32_t y) {
    const auto rgb = f.rgb();
    // x is taken relative to origin_x, so negative x reaches the widened columns to the left of
    // the content. Pixels are three bytes each, stored row by row.
    const std::size_t i = (static_cast<std::size_t>(y) * f.width() + static_cast<std::size_t>(x + f.origin_x())) * 3;
    return Color{rgb[i], rgb[i + 1], rgb[i + 2]};
}

TEST(ViewerPlanes, PassesSplitCellsByPriority) {
    struct Case {
        std::uint16_t word;
        unsigned pass;
        bool drawn;
    };
    // Bit 15 (0x8000) marks a cell high. Pass 0 draws only low cells, pass 1 only high cells, and
    // pass 2 both.
    const Case cases[] = {
        {0x8001, 0, false}, {0x8001, 1, true}, {0x8001, 2, true},
        {0x0001, 0, true},  {0x0001, 1, false}, {0x0001, 2, true},
    };
    for (const Case& c : cases) {
        const Viewer v = plain_viewer([&](assets::StageAssets& a) { fill(a.data.plane_b.table, c.word); });
        render::Frame f;
        v.plane_b_layer(f, 0, 224, c.pass);
        EXPECT_EQ(at(f, 100, 100), c.drawn ? colour(0, 5) : BLACK) << c.word << " pass " << c.pass;
    }
}

TEST(ViewerPlanes, NameTablesWrapEvery512Pixels) {
    // Only cell 0 holds a tile, and that tile has a single pixel, so any scroll that is not a
    // multiple of 512 moves the picture and changes its checksum.
    Viewer v = plain_viewer([](assets::StageAssets& a) { a.data.plane_a->cells[0] = 0x0002; });
    const auto picture = [&](std::int32_t x, std::int32_t y) {
        v.camera = {x, 0};
        v.column_override = viewer::Columns{};
        // The override sets every column's vertical value to y, which scrolls the plane vertically
        // by y.
        v.column_override->fill(y);
        render::Frame f;
        v.plane_a_layer(f, 0, 224, 2);
        return f.checksum();
    };
    const auto home = picture(0, 0);
    EXPECT_EQ(picture(512, 0), home);
    EXPECT_EQ(picture(0, 512), home);
    EXPECT_EQ(picture(-512, -512), home);
    EXPECT_NE(picture(8, 0), home);
}

TEST(ViewerPlanes, FlippedCellsMirrorTheirTile) {
    struct Case {
        std::uint16_t word;
        std::int32_t x, y;
        std::uint8_t index;
    };
    const Case cases[] = {
        {0x0003, 3, 0, 4},          // column 3 of x + 1
        {0x0803, 3, 0, 5},          // mirrored: tile column 4
        {0x2803, 0, 0, 8},          // line 1, mirrored column 7
        {0x1004, 0, 0, 8},          // flipped top to bottom: row 7
        {0x1804, 5, 2, 6},          // both: row 5
    };
    for (const Case& c : cases) {
        const Viewer v = plain_viewer([&](assets::StageAssets& a) { fill(*a.data.plane_a, c.word); });
        render::Frame f;
        v.plane_a_layer(f, 0, 224, 2);
        // The expected colour line comes from bits 13 and 14 of the word.
        EXPECT_EQ(at(f, c.x, c.y), colour((c.word >> 13) & 3, c.index)) << c.word;
    }
}

TEST(ViewerPlanes, WidenedFramesUseTheEdgeColumns) {
    Viewer v = plain_viewer([](assets::StageAssets& a) { fill(*a.data.plane_a, 0x0004); });
    viewer::Columns columns{};
    columns[0] = 1;
    columns[19] = 2;
    v.column_override = columns;
    render::Frame f(render::WIDE_WIDTH);
    f.center_content();
    v.plane_a_layer(f, 0, 224, 2);
    // Columns are 16 pixels wide. Widened pixels left of 0, and x up to 15, use column 0 (index
    // 2); x 16 is column 1 (index 1); and x 304 onward is column 19 (304 / 16), with the widened
    // pixels to the right, up to 358, reading column 19 as well (index 3).
    EXPECT_EQ(at(f, -39, 0), colour(0, 2));
    EXPECT_EQ(at(f, -1, 0), colour(0, 2));
    EXPECT_EQ(at(f, 15, 0), colour(0, 2));
    EXPECT_EQ(at(f, 16, 0), colour(0, 1));
    EXPECT_EQ(at(f, 304, 0), colour(0, 3));
    EXPECT_EQ(at(f, 358, 0), colour(0, 3));
}

TEST(ViewerPlanes, FractionalOffsetsBlendNeighbouringPixels) {
    Viewer v = plain_viewer();
    // Every cell is tile 3, whose index is column + 1 within the tile, so world x 10 is tile
    // column 2 and gives index 3.
    const auto source = [](std::int64_t, std::int64_t) -> std::uint16_t { return 0x0003; };
    viewer::scene::Layer layer;
    layer.tiles = v.state.tiles;
    layer.pass = 2;
    for (const double offset : {10.0, 10.5}) {
        render::Frame f;
        layer.slots[0] = f.slot(render::PaletteRef::Cram(0, v.state.palettes[0]));
        viewer::scene::plane(f, layer, 0, 224, source, [&](std::int32_t) { return offset; });
        // Screen X 0 is world X 10 (index 3) and, at 10.5, half of world X 11 (index 4).
        if (offset == 10.0) {
            EXPECT_EQ(at(f, 0, 50), colour(0, 3));
            // At a whole offset the frame holds just the one slot registered above.
            EXPECT_EQ(f.slot_count(), 1u);
        } else {
            const Color c = at(f, 0, 50);
            // Because green rises with the index, a blend of index 3 and index 4 has a green value
            // strictly between theirs.
            EXPECT_GT(c.g, colour(0, 3).g);
            EXPECT_LT(c.g, colour(0, 4).g);
        }
    }
}

TEST(ViewerPlanes, LinesPastTheFrameAreNeverWritten) {
    const Viewer v = plain_viewer([](assets::StageAssets& a) { fill(a.data.plane_b.table, 0x0001); });
    render::Frame f;
    v.plane_b_layer(f, 220, 100, 2);
    v.plane_b_layer(f, -50, 40, 2);
    EXPECT_EQ(at(f, 0, 219), BLACK);
    EXPECT_EQ(at(f, 0, 220), colour(0, 5));
    EXPECT_EQ(at(f, 0, 223), colour(0, 5));
    EXPECT_EQ(at(f, 0, 0), BLACK);
}

TEST(ViewerPlanes, LayersAndThePriorityEffectChooseWhatTheSceneDraws) {
    struct Case {
        std::uint8_t layer;
        bool priority;
        Color expected;
    };
    // Plane B low on line 0's colour line 0, plane A high on colour line 1,
    // transparent except on odd columns.
    const Case cases[] = {
        {0, true, colour(0, 5)},   // A is high: only B in the low pass
        {0, false, colour(1, 5)},  // everything in one pass: A over B
        {1, false, colour(1, 5)},  // A alone
        {2, false, colour(0, 5)},  // B alone
        {1, true, BLACK},          // A alone, but it is high
    };
    for (const Case& c : cases) {
        Viewer v = plain_viewer([](assets::StageAssets& a) {
            fill(a.data.plane_b.table, 0x0001);
            fill(*a.data.plane_a, 0xA001);
        });
        // Layer 0 draws both planes, 1 draws plane A alone and 2 plane B alone. With the priority
        // effect on, scene_viewport leaves out the high plane A, so layer 1 shows black.
        v.layer = c.layer;
        v.effects.priority = c.priority;
        render::Frame f;
        v.scene_viewport(f, 0, 224, std::nullopt);
        EXPECT_EQ(at(f, 40, 40), c.expected) << int{c.layer} << c.priority;
    }
}

TEST(ViewerPlanes, LayoutSourceFastPathAndGeneralRoutineAgreeFromLineZero) {
    Viewer v = plain_viewer([](assets::StageAssets& a) {
        // With plane A's name table removed, the plane comes from the layout. CameraY makes every
        // column's vertical value the camera's y, which is 40 here.
        a.data.plane_a.reset();
        a.data.scroll.plane_a_columns = stage::scroll::CameraY{};
    });
    v.camera = {24, 40};
    render::Frame fast;
    v.plane_a_layer(fast, 0, 224, 2);
    // Unequal column values force the general routine; the difference is
    // nowhere visible because column 19 lies beyond the layout's blank cells.
    viewer::Columns columns{};
    columns.fill(40);
    columns[19] = 41;
    v.column_override = columns;
    render::Frame general;
    v.plane_a_layer(general, 0, 224, 2);
    // The comparison samples every seventh line and every fifth pixel up to x 300.
    for (std::int32_t y = 0; y < 224; y += 7) {
        for (std::int32_t x = 0; x < 300; x += 5) ASSERT_EQ(at(fast, x, y), at(general, x, y)) << x << "," << y;
    }
}

// Plane A from the layout shows the cells the game rewrote, not the layout as
// loaded, in the fast path and in the general routine.
TEST(ViewerPlanes, LayoutSourceShowsRewrittenCells) {
    Viewer v = plain_viewer([](assets::StageAssets& a) {
        a.data.plane_a.reset();
        // Metatile 0 is empty and metatile 1 is four cells of tile 1. With the layout all zero,
        // plane A starts out blank.
        a.data.metatiles = {{0, 0, 0, 0}, {0x0001, 0x0001, 0x0001, 0x0001}};
        std::fill(a.data.layout.begin(), a.data.layout.end(), std::uint8_t{0});
    });
    const auto shown = [&](std::optional<viewer::Columns> columns) {
        v.column_override = columns;
        render::Frame f;
        v.plane_a_layer(f, 0, 224, 2);
        return std::pair{at(f, 4, 4), at(f, 20, 4)};
    };
    viewer::Columns uneven{};
    uneven[19] = 1;
    // The first run has no override, which keeps the fast path. The second has uneven columns,
    // which force the general routine.
    for (const auto& columns : {std::optional<viewer::Columns>{}, std::optional{uneven}}) {
        EXPECT_EQ(shown(columns), std::pair(BLACK, BLACK));
        // After write_cell(0, 1), pixel (4, 4) takes tile 1's colour while (20, 4) stays blank.
        // restore_cells then returns the cells to their loaded state before the next run.
        v.state.write_cell(0, 1);
        EXPECT_EQ(shown(columns), std::pair(colour(0, 5), BLACK));
        v.state.restore_cells();
    }
}

// A high cell is drawn by the high pass whatever its plane's source, alone
// among cells that pass leaves out, and with the other plane as well.
TEST(ViewerPlanes, TheHighPassFindsAHighCellInEverySource) {
    enum class Source { NameTable, LayoutFastPath, Layout, Event, BossPlane };
    const Source cases[] = {Source::NameTable, Source::LayoutFastPath, Source::Layout, Source::Event,
                            Source::BossPlane};
    for (const Source source : cases) {
        // Only the event source uses the two-part forest stage {1, 1, 1}, whose assets carry the
        // forest event.
        const stage::id::StageId id = source == Source::Event ? stage::id::StageId{1, 1, 1} : stage::id::StageId{7, 1, 0};
        Viewer v = plain_viewer(
            [&](assets::StageAssets& a) {
                if (source == Source::NameTable) a.data.plane_a->cells[0] = 0x8001;
                if (source == Source::LayoutFastPath || source == Source::Layout) {
                    a.data.plane_a.reset();
                    // Metatile 1 starts with high tile 1 and continues with low tile 2. layout[0]
                    // = 1 places it at the top-left, so pixel (0, 0) is the only high pixel.
                    a.data.metatiles = {{0x0001, 0, 0, 0}, {0x8001, 0x0002, 0x0002, 0x0002}};
                    std::fill(a.data.layout.begin(), a.data.layout.end(), std::uint8_t{0});
                    a.data.layout[0] = 1;
                }
                if (source == Source::Event) {
                    // The event fills plane B, not plane A: a high tile 1 in its first cell and
                    // low tile 2 everywhere else.
                    a.effects.forest_event->tiles.fill(0x0002);
                    a.effects.forest_event->tiles[0] = 0x8001;
                }
            },
            id);
        if (source == Source::Layout) {
            // Unequal column values take the layout off its fast path.
            viewer::Columns columns{};
            columns[19] = 1;
            v.column_override = columns;
        }
        if (source == Source::Event) v.forest_event = 2;
        if (source == Source::BossPlane) {
            stage::planes::NameTable table(stage::planes::PLANE_B);
            for (auto& c : table.cells) c = 0x0002;
            table.cells[0] = 0x8001;
            stage::planes::BossRaster raster;
            raster.plane_a = stage::planes::BossPlane(table);
            v.boss_raster = raster;
        }
        for (const std::uint8_t layer : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
            v.layer = layer;
            const bool on_b = source == Source::Event;
            // Layer 0 draws both planes, layer 1 plane A only and layer 2 plane B only. With the
            // cell on plane B (event), only layers 0 and 2 show it; on plane A, only layers 0 and
            // 1.
            const bool drawn = layer == 0 || (layer == 1) != on_b;
            render::Frame f;
            // Pass 1 draws high cells only, so the low tile 2 cells are left out.
            v.planes(f, 0, 224, 1);
            EXPECT_EQ(at(f, 0, 0), drawn ? colour(0, 5) : BLACK) << static_cast<int>(source) << ", layer " << int{layer};
            EXPECT_EQ(at(f, 9, 1), BLACK) << static_cast<int>(source) << ", layer " << int{layer};
        }
    }
}

TEST(ViewerPlanes, EventBackgroundEndsAfter25Rows) {
    // Every event cell is tile 1. The event covers 25 rows, 200 pixels, so vertical values 0 and
    // 199 show it and 200 to 511 do not, while 512 wraps back to 0 and shows it again.
    for (const auto& [top, drawn] : {std::pair{0, true}, {199, true}, {200, false}, {511, false}, {512, true}}) {
        Viewer v = plain_viewer(
            [&](assets::StageAssets& a) {
                ASSERT_TRUE(a.effects.forest_event.has_value());
                a.effects.forest_event->tiles.fill(0x0001);
                a.data.scroll.plane_b_columns = stage::scroll::Constant{top};
            },
            {1, 1, 1});
        v.forest_event = 2;
        render::Frame f;
        v.plane_b_layer(f, 0, 1, 2);
        EXPECT_EQ(at(f, 0, 0), drawn ? colour(0, 5) : BLACK) << top;
    }
}

TEST(ViewerPlanes, BossPlanesReplaceTheirPlane) {
    Viewer v = plain_viewer([](assets::StageAssets& a) { fill(a.data.plane_b.table, 0x0001); });
    stage::planes::NameTable table(stage::planes::PLANE_B);
    for (std::size_t r = 0; r < 64; ++r) table.cells[r * 64] = 0x2003;      // column 0, line 1
    for (std::size_t r = 0; r < 64; ++r) table.cells[r * 64 + 1] = 0x4004;  // column 1, line 2
    stage::planes::BossRaster raster;
    raster.plane_a = stage::planes::BossPlane(table);
    v.boss_raster = raster;
    v.camera = {300, 0};
    raster.plane_a->x = 300;
    v.boss_raster = raster;
    render::Frame f;
    v.plane_b_layer(f, 0, 224, 0);  // plane B is still the part's own
    v.plane_a_layer(f, 0, 224, 2);
    for (std::int32_t y : {0, 100, 223}) EXPECT_EQ(at(f, 0, y), colour(1, 1)) << y;
    // Boss column 2 is blank, so at x 20 plane B's low tile 1 shows through.
    EXPECT_EQ(at(f, 20, 5), colour(0, 5));

    // The raster tables: one horizontal value per 8 lines, the last for 216..223.
    v.boss_raster->plane_a->raster_active = true;
    v.boss_raster->plane_a->raster_rows[27] = -8;
    render::Frame g;
    v.plane_a_layer(g, 0, 224, 2);
    EXPECT_EQ(at(g, 0, 0), colour(1, 1));
    EXPECT_EQ(at(g, 0, 215), colour(1, 1));
    EXPECT_EQ(at(g, 0, 216), colour(2, 1));
    EXPECT_EQ(at(g, 0, 223), colour(2, 8));
}

// Both planes composed line by line draw what plane B then plane A draw one
// at a time: name tables and the layout's fast path, boss planes, wide and
// too-wide frames, every pass, and lines behind marked pixels, with and
// without marking the pixels written.
TEST(ViewerPlanes, ComposedLinesMatchThePlanesDrawnOneAtATime) {
    enum class Source { NameTables, Layout, BossPlane };
    struct Case {
        const char* name;
        Source source;
        std::size_t width;
        bool behind;
        bool marking;
    };
    const Case cases[] = {
        {"name tables", Source::NameTables, render::WIDTH, false, false},
        {"layout fast path", Source::Layout, render::WIDTH, false, false},
        {"boss plane A", Source::BossPlane, render::WIDTH, false, false},
        {"widescreen", Source::NameTables, render::WIDE_WIDTH, false, false},
        {"wider than composed", Source::Layout, 4100, false, false},
        {"behind marks", Source::NameTables, render::WIDTH, true, false},
        {"behind marks while marking", Source::Layout, render::WIDTH, true, true},
        {"marking", Source::NameTables, render::WIDTH, false, true},
    };
    for (const Case& c : cases) {
        Viewer v = support::stage_viewer({1, 1, 0});
        // The edits go into a new copy of the assets, so the fixture's own assets are left
        // unchanged, and the viewer is then pointed at that copy.
        auto changed = std::make_shared<assets::StageAssets>(v.assets());
        support::pattern_cells(v.state.tiles, changed->data.plane_b.table, 37);
        if (c.source == Source::Layout) {
            changed->data.plane_a.reset();
        } else {
            changed->data.plane_a = stage::planes::NameTable(stage::planes::PLANE_A);
            support::pattern_cells(v.state.tiles, *changed->data.plane_a, 53);
        }
        v.state.assets = std::move(changed);
        if (c.source == Source::BossPlane) {
            stage::planes::NameTable table(stage::planes::PLANE_B);
            support::pattern_cells(v.state.tiles, table, 41);
            stage::planes::BossRaster raster;
            raster.plane_a = stage::planes::BossPlane(table);
            raster.plane_a->raster_active = true;
            for (std::size_t i = 0; i < raster.plane_a->raster_rows.size(); ++i) {
                // The rows vary widely, from −40 to 56, so each eight-line band of the raster has
                // a different horizontal value.
                raster.plane_a->raster_rows[i] = static_cast<std::int16_t>(5 * i * i % 97) - 40;
            }
            v.boss_raster = raster;
        }
        v.camera = {150, 20};
        for (const unsigned pass : {0u, 1u, 2u}) {
            render::Palette fills{};
            fills[1] = Color{255, 0, 0};
            fills[2] = Color{0, 255, 0};
            const auto picture = [&](bool composed) {
                render::Frame f(c.width);
                f.align_world(v.camera.first, 4096);
                // Marked pixels on every third line, then the planes.
                f.mark_high_sprites(true);
                // Every third line gets 100 pixels of fill colour 1 from x 0 while marking is on.
                // After that, marking and drawing behind marks are set per case.
                for (std::int32_t y = 0; y < 224; y += 3) f.index_fill(0, y, 100, f.slot(fills), 1);
                f.mark_high_sprites(c.marking);
                f.behind_high_sprites(c.behind);
                if (composed) {
                    v.planes(f, 0, 224, pass);
                } else {
                    v.plane_b_layer(f, 0, 224, pass);
                    v.plane_a_layer(f, 0, 224, pass);
                }
                const std::uint64_t drawn = f.checksum();
                // The marks left: a fill drawn behind them shows where they are.
                f.mark_high_sprites(false);
                f.behind_high_sprites(true);
                // A colour-2 fill drawn behind marks over every line shows which marks remain. The
                // pair compares both the drawn picture and the marks left behind.
                for (std::int32_t y = 0; y < 224; ++y) f.index_fill(-200, y, 1000, f.slot(fills), 2);
                return std::pair{drawn, f.checksum()};
            };
            EXPECT_EQ(picture(true), picture(false)) << c.name << ", pass " << pass;
        }
    }
}

// The composed line's writers give the same entries four or eight pixels at
// a time as a pixel at a time (machines without SSE2 use the latter): whole
// and under writes, every flip, clipped cells at both ends and in between,
// any slot.
TEST(ViewerPlanes, ComposedLineWritersAgreeWithTheirPixelByPixelForm) {
    std::uint32_t seed = 12345;
    const auto next = [&] {
        // A fixed seed makes the tiles, cells and entries the same on every run.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    std::vector<render::Tile> tiles(8);
    for (auto& t : tiles) {
        // About a third of the bytes are zero, which gives runs of transparent pixels.
        for (auto& b : t.bytes) b = static_cast<std::uint8_t>(next() % 3 == 0 ? 0 : next());
    }
    auto cells = std::make_unique<viewer::scene::LineCells>();
    // Cells side by side from column 3: a clipped first cell, then whole ones
    // and clipped ones between them.
    std::size_t at = 3;
    for (std::size_t i = 0; i < 40; ++i) {
        // Every fifth cell is clipped to 1 to 7 pixels. next() % (9 − count) picks its first pixel
        // from 0 to 8 − count, so first + count never exceeds 8.
        const auto count = static_cast<std::uint8_t>(i % 5 == 0 ? 1 + next() % 7 : 8);
        const auto first = static_cast<std::uint8_t>(count < 8 ? next() % (9 - count) : 0);
        cells->cells[i] = viewer::scene::LineCell{at, &tiles[next() % tiles.size()], next() % 256,
                                                  static_cast<std::int32_t>(next() % 16), static_cast<std::uint16_t>(next()),
                                                  first, count};
        // Each cell starts where the previous one ended, so the cells cover columns 3 to width − 1
        // without gaps.
        at += count;
    }
    cells->count = 40;
    const std::size_t width = at;
    for (std::int32_t y = 0; y < 8; ++y) {
        // Opaque and transparent entries at random, some runs of eight opaque.
        std::vector<std::uint16_t> below(width + 8);
        for (std::size_t k = 0; k < below.size(); ++k) {
            below[k] = static_cast<std::uint16_t>(next() & 0x0FFF);
            // Entries whose k / 16 leaves remainder 1 when divided by 3 (for example k 16 to 31
            // and 64 to 79) get bit 0 set.
            if ((k / 16) % 3 == 1) below[k] |= 1;
        }
        using viewer::scene::Put;
        // Each writer runs on two copies of the same line, once in vector form (true) and once
        // pixel by pixel (false). EXPECT_NE makes sure the write changed something, so that equal
        // results are not trivially equal.
        const auto both = [&]<Put put>(const char* name) {
            auto vector = below;
            auto scalar = below;
            viewer::scene::put_cells<put, true>(*cells, y, vector.data());
            viewer::scene::put_cells<put, false>(*cells, y, scalar.data());
            EXPECT_EQ(vector, scalar) << "line " << y << ", " << name;
            EXPECT_NE(vector, below) << "line " << y << ", " << name;
        };
        both.operator()<Put::Whole>("whole");
        both.operator()<Put::Under>("under");
        std::vector<std::uint32_t> frame_line(width);
        for (auto& e : frame_line) e = next();
        auto vector = frame_line;
        auto scalar = frame_line;
        // put_line writes the whole line of entries into a frame line of random words, in both
        // forms.
        viewer::scene::put_line<true>(vector.data(), below.data(), width);
        viewer::scene::put_line<false>(scalar.data(), below.data(), width);
        ASSERT_EQ(vector, scalar) << "line " << y;
        ASSERT_NE(vector, frame_line);
    }
}

TEST(ViewerPlanes, WorldPaddingFillsWhatLiesOutsideTheStage) {
    // A stage with x bounds {0, 0} leaves the widened columns outside the 320-pixel content to the
    // padding.
    const Viewer v = plain_viewer([](assets::StageAssets& a) { a.data.bounds.x = {0, 0}; });
    for (const std::size_t width : {render::WIDTH, render::WIDE_WIDTH}) {
        render::Frame f(width);
        f.center_content();
        f.clear(Color{1, 2, 3});
        v.clear_world_padding(f);
        const bool wide = width != render::WIDTH;
        for (std::int32_t x : {-39, -1, 320, 358}) {
            if (wide) {
                EXPECT_EQ(at(f, x, 10), colour(0, 0)) << x;
            }
        }
        EXPECT_EQ(at(f, 0, 10), (Color{1, 2, 3}));
        EXPECT_EQ(at(f, 319, 223), (Color{1, 2, 3}));
    }
}

TEST(ViewerPlanes, LaterFramesAllocateNothing) {
    // The 4096-wide frame is checked as well as the normal width, and the stage is asserted to
    // have scenery, so scenery drawing runs too.
    for (const std::size_t width : {render::WIDTH, std::size_t{4096}}) {
        const Viewer v = support::stage_viewer({1, 1, 1});
        ASSERT_FALSE(v.assets().effects.scenery.empty());
        render::Frame f(width);
        const auto picture = [&] {
            f.clear(BLACK);
            v.scene_viewport(f, 0, 224, std::nullopt);
            v.planes(f, 0, 224, 1);
            v.clear_world_padding(f);
            return f.rgb().size();
        };
        // The first frame sizes whatever buffers drawing needs. The counter then covers only the
        // second, identical frame, which must allocate nothing.
        picture();
        const support::AllocationCount count;
        picture();
        EXPECT_EQ(count.count(), 0u) << width;
    }
}

TEST(ViewerScenery, PlacesSpritesBySpriteTableCoordinates) {
    struct Case {
        const char* what;
        bool anchored;
        std::pair<std::int32_t, std::int32_t> at;  // anchor, or the position in every part
        std::int32_t lift;
        std::pair<std::int32_t, std::int32_t> shows;  // screen pixel of the sprite's first cell
        bool drawn;
    };
    // Positions are sprite table coordinates, 128 to the left of and above the screen's corner:
    // 228 shows at 100 and 236 at 108. Adding 512 to both wraps back to the same place, and a lift
    // of 6 moves the sprite down by 3. The anchored case at x 512 draws nothing, so it is checked
    // against an empty frame.
    const Case cases[] = {
        {"anchored", true, {228, 228}, 0, {100, 100}, true},
        {"anchored at plane B's offset", true, {512, 228}, 0, {-28, 100}, false},
        {"placed per part", false, {236, 228}, 0, {108, 100}, true},
        {"placed, lifted by half", false, {236, 228}, 6, {108, 103}, true},
        {"wrapping at 512", false, {236 + 512, 228 + 512}, 0, {108, 100}, true},
    };
    for (const Case& c : cases) {
        stage::scenery::Scenery record;
        record.pieces = {rom::SpritePiece{0, 0, 0x0001, 1, 1}};
        record.anchored = c.anchored;
        record.anchor_x = c.at.first;
        record.anchor_y = c.at.second;
        record.positions.fill(c.at);
        Viewer v = plain_viewer([&](assets::StageAssets& a) { a.effects.scenery = {record}; });
        v.lift = c.lift;
        render::Frame f;
        v.scene_viewport(f, 0, 224, std::nullopt);
        const auto [x, y] = c.shows;
        // A drawn sprite is one 8-by-8 cell of tile 1: both its corners take index 5, and the
        // pixels just left of it and just above it stay black.
        if (c.drawn) {
            EXPECT_EQ(at(f, x, y), colour(0, 5)) << c.what;
            EXPECT_EQ(at(f, x + 7, y + 7), colour(0, 5)) << c.what;
            EXPECT_EQ(at(f, x - 1, y), BLACK) << c.what;
            EXPECT_EQ(at(f, x, y - 1), BLACK) << c.what;
        } else {
            render::Frame empty;
            EXPECT_EQ(f.checksum(), empty.checksum()) << c.what;
        }
    }
}

TEST(ViewerScenery, CutLineAndTheForestEventHideIt) {
    stage::scenery::Scenery record;
    record.pieces = {rom::SpritePiece{0, 0, 0x0001, 1, 1}};
    record.positions.fill({228, 228});
    Viewer v = plain_viewer([&](assets::StageAssets& a) { a.effects.scenery = {record}; });
    render::Frame cut;
    // With the cut line at 104, the sprite's row 103 is drawn and row 104 is not.
    v.scene_viewport(cut, 0, 224, std::size_t{104});
    EXPECT_EQ(at(cut, 100, 103), colour(0, 5));
    EXPECT_EQ(at(cut, 100, 104), BLACK);
    // Event counter 6 hides the scenery altogether.
    v.forest_event = 6;
    render::Frame hidden;
    v.scene_viewport(hidden, 0, 224, std::nullopt);
    EXPECT_EQ(at(hidden, 100, 100), BLACK);
}

}  // namespace
