/*
 * Turns a stage's scroll routine address into a ScrollModel and evaluates that model per screen
 * line and per column. for_routine first fills in defaults. A per-routine scroll_XXXX function
 * then overwrites the bands, column modes, camera locks and note; some of them also vary by part.
 * scroll_model finds the routine word in a ROM table indexed by round and substage. band_offset
 * and columns then compute offsets in 16.16 fixed point, using floor shifts and Euclidean
 * division. CameraBounds::for_section reads a section's camera limits from a 16-byte ROM row, and
 * the final_boss functions derive sine wobble values.
 */
#include "cart/stage/scroll.hpp"

#include <initializer_list>
#include <limits>

namespace stage::scroll {

namespace {

// Arithmetic shift right (rounds toward minus infinity) without shifting a
// negative value.
constexpr std::int64_t asr(std::int64_t v, unsigned n) {
    // For negative v, complementing gives a non-negative value to shift, and complementing back
    // floors: -3 by 1 gives ~(2 >> 1) = -2, which is floor(-1.5).
    return v >= 0 ? v >> n : ~((~v) >> n);
}

constexpr std::int32_t low32(std::int64_t v) {
    // Keeps only the low 32 bits with wraparound: 0x1'0000'0005 becomes 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Division whose remainder is never negative. Operands that fit in 64 bits,
// as every line's scroll offset does, take the machine's own division
// rather than the 128-bit library call.
constexpr __int128 div_euclid(__int128 a, __int128 b) {
    const auto a64 = static_cast<std::int64_t>(a);
    const auto b64 = static_cast<std::int64_t>(b);
    // The 64-bit path is taken when both operands fit; INT64_MIN / -1 is excluded because it
    // overflows.
    if (a64 == a && b64 == b && !(a64 == std::numeric_limits<std::int64_t>::min() && b64 == -1)) {
        std::int64_t q = a64 / b64;
        // Moves C++'s truncated quotient down so that the remainder is non-negative: -7 / 2
        // truncates to -3 with remainder -1, and becomes -4 with remainder 1; -7 / -2 becomes 4.
        if (a64 % b64 < 0) q += b64 > 0 ? -1 : 1;
        return q;
    }
    __int128 q = a / b;
    if (a % b < 0) q += b > 0 ? -1 : 1;
    return q;
}

// 1.0 in 16.16 fixed point.
constexpr std::int32_t FP_ONE = 0x10000;

// A fraction num/den of the source value, applied to `rows` 8-pixel rows.
struct Rows {
    std::int32_t num;
    std::int32_t den;
    std::uint8_t rows;
};

// Bands that follow the camera x.
std::vector<Band> cam(std::initializer_list<Rows> list, bool round_up = true) {
    std::vector<Band> out;
    // round_up selects which rounding band_offset uses for each band.
    for (const Rows& r : list) out.push_back({Band::CAMERA, 0, r.num, r.den, round_up ? std::uint8_t{1} : std::uint8_t{0}, r.rows});
    return out;
}

// Bands that follow a frame counter advancing `speed` (16.16) per frame.
std::vector<Band> ctr(std::int32_t speed, std::initializer_list<Rows> list) {
    std::vector<Band> out;
    // Counter bands always take the round_up path.
    for (const Rows& r : list) out.push_back({Band::COUNTER, speed, r.num, r.den, 1, r.rows});
    return out;
}

// A single 1/1 band; band_offset yields 0 for FIXED and no offset for SKIP, because SKIP falls
// through to its default case.
std::vector<Band> fix(std::uint8_t rows) { return {{Band::FIXED, 0, 1, 1, 1, rows}}; }
std::vector<Band> skip(std::uint8_t rows) { return {{Band::SKIP, 0, 1, 1, 1, rows}}; }

// Concatenates in order; the order matters because band_offset walks the bands from the top of the
// screen down.
std::vector<Band> join(std::initializer_list<std::vector<Band>> parts) {
    std::vector<Band> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Band> default_plane_a() { return cam({{1, 1, 28}}); }
std::vector<Band> default_plane_b() { return ctr(FP_ONE / 2, {{7, 8, 5}}); }

// The surf stages' plane B: two counters, +0.5 and +8 pixels per frame.
std::vector<Band> surf_plane_b() {
    // Both counters cover 14 rows each (5+2+2+5 and 2+1+1+1+1+1+1+2+2+2), 28 rows in all.
    return join({ctr(FP_ONE / 2, {{7, 8, 5}, {6, 8, 2}, {5, 8, 2}, {4, 8, 5}}),
                 ctr(8 * FP_ONE, {{1, 16, 2}, {1, 4, 1}, {3, 8, 1}, {1, 2, 1}, {5, 8, 1}, {3, 4, 1}, {7, 8, 1},
                                  {1, 1, 2}, {5, 4, 2}, {3, 2, 2}})});
}

// Plane B of the tower: 3/4 .. 1/8 .. 3/4 of the camera y across the columns.
Table tower_table() {
    // columns shifts by 19, which is the 16.16 integer part divided by 8, so weight 6 is 3/4 and
    // weight 1 is 1/8. The counts 3+1+2+1+1+4+1+1+2+1+3 fill exactly the 20 columns.
    Table t;
    for (auto [weight, count] : std::initializer_list<std::pair<std::int32_t, std::uint8_t>>{
             {6, 3}, {5, 1}, {4, 2}, {3, 1}, {2, 1}, {1, 4}, {2, 1}, {3, 1}, {4, 2}, {5, 1}, {6, 3}})
        t.spans.push_back({0, 0, weight, count});
    return t;
}

// Plane B of $261C: per-column fractions of a -8 px/frame counter.
Table parallax_table() {
    // The columns are 9 counter columns, then 2 accumulator columns, then 9 more counter columns,
    // 20 in all.
    constexpr std::int32_t FACTOR = -8 * FP_ONE;
    Table t;
    for (auto [weight, count] : std::initializer_list<std::pair<std::int32_t, std::uint8_t>>{
             {7, 2}, {6, 2}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}})
        t.spans.push_back({1, FACTOR, weight, count});
    // Weight 8 with the shift by 19 takes the accumulator's 16.16 integer part, unscaled.
    t.spans.push_back({2, 0, 8, 2});
    for (auto [weight, count] : std::initializer_list<std::pair<std::int32_t, std::uint8_t>>{
             {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}})
        t.spans.push_back({1, FACTOR, weight, count});
    return t;
}

constexpr const char* BOB_NOTE = "counter +4 px per frame; $33C8 sine bob";

// The pieces several routines share.
void lock(ScrollModel& m, std::optional<std::int32_t> x, std::optional<std::int32_t> y, bool hold) {
    // A nullopt leaves that axis unlocked.
    m.fixed_camera_x = x;
    m.fixed_camera_y = y;
    m.arena_hold = hold;
}

void fixed_planes(ScrollModel& m) {
    m.plane_a_bands = fix(28);
    m.plane_b_bands = fix(28);
}

void tower(ScrollModel& m) {
    fixed_planes(m);
    m.plane_a_columns = CameraY{};
    m.plane_b_columns = tower_table();
    lock(m, 0, std::nullopt, true);
    m.note = "tower: plane B per-column vscroll 3/4..1/8..3/4 of bY";
}

void tower_base(ScrollModel& m) {
    // round_up off: each line gets floor(camera_x / 8).
    m.plane_b_bands = cam({{1, 8, 28}}, false);
    m.plane_a_columns = CameraYOffset{};
    m.plane_b_columns = Shifted{4, 0};
}

// What each scroll routine writes, over the defaults.
void scroll_1E16(ScrollModel& m) {
    // With both band lists empty, band_offset finds no band for any line.
    m.plane_a_bands.clear();
    m.plane_b_bands.clear();
    m.plane_a_columns = Blank{};
    m.plane_b_columns = Blank{};
    m.note = "rts: no scroll writes";
}

void scroll_1E18(ScrollModel& m) {
    // The rows are 9+11+2+2+2+2 = 28, and the fixed camera y of 288 matches plane A's constant
    // column scroll.
    m.plane_b_bands = cam({{3, 8, 9}, {1, 4, 11}, {3, 8, 2}, {1, 2, 2}, {5, 8, 2}, {3, 4, 2}});
    m.plane_a_columns = Constant{288};
    m.plane_b_columns = Constant{-24};
    m.fixed_camera_y = 288;
    m.note = "all rows 3/4 once $FF0199 bit 0 is set";
}

void scroll_1E88(ScrollModel& m) {
    // The rows are 7+5+10+1+1+4 = 28.
    m.plane_b_bands = cam({{3, 8, 7}, {1, 8, 5}, {3, 8, 10}, {1, 2, 1}, {5, 8, 1}, {3, 4, 4}});
    m.plane_a_columns = CameraY{};
    m.plane_b_columns = Constant{-24};
}

void scroll_1ED4(ScrollModel& m) {
    // Plane A covers 17+11 rows and plane B 12+1+4+3+8 rows, each 28.
    m.plane_a_bands = ctr(6 * FP_ONE, {{1, 16, 17}, {1, 1, 11}});
    m.plane_b_bands = ctr(6 * FP_ONE, {{1, 64, 12}, {1, 32, 1}, {1, 8, 4}, {1, 2, 3}, {3, 2, 8}});
    m.plane_a_columns = Constant{0};
    m.plane_b_columns = Constant{0};
    lock(m, std::nullopt, 0, true);
    m.note = "horse: counter $FF01B8 += 6 px per frame, no camera X term";
}

// for_routine sets m.routine before dispatching, so part 0 here can replace it with 0x1F68 and the
// model reports the routine that actually applies.
void scroll_1F52(ScrollModel& m, std::uint8_t part) {
    if (part == 0) {
        // Part 0 of this stage runs the plain scroll of $1F68.
        tower_base(m);
        m.routine = 0x1F68;
    } else {
        tower(m);
    }
}

void scroll_1F84(ScrollModel& m) {
    tower(m);
}

void scroll_1F68(ScrollModel& m) {
    tower_base(m);
}

void scroll_1F7E(ScrollModel& m) {
    // Only plane B's bands are cleared; plane A keeps the default camera band.
    m.plane_b_bands.clear();
    m.plane_a_columns = CameraYOffset{};
    m.plane_b_columns = Blank{};
    m.note = "plane B scroll is not written by this routine";
}

void scroll_202C(ScrollModel& m, std::uint8_t part) {
    // The rows are 7+10+11 = 28; only part 0 locks the camera y.
    m.plane_b_bands = cam({{1, 2, 7}, {1, 4, 10}, {1, 2, 11}});
    if (part == 0) {
        m.plane_a_columns = Constant{288};
        m.fixed_camera_y = 288;
    } else {
        m.plane_a_columns = CameraY{};
    }
    m.plane_b_columns = Constant{-24};
}

void scroll_207C(ScrollModel& m) {
    // The negative middle fraction moves its rows against the camera, floored: camera x 10 gives
    // -2.
    m.plane_b_bands = cam({{1, 2, 10}, {-1, 8, 12}, {1, 2, 6}});
    m.plane_a_columns = CameraY{};
    m.plane_b_columns = Constant{-24};
    m.note = "plane A rows add a +/-4 px sine wave ($FF3A00 phase, table $9748)";
}

void scroll_2366(ScrollModel& m) {
    m.plane_a_bands.clear();
    m.plane_b_bands.clear();
    m.plane_a_columns = Constant{280};
    m.plane_b_columns = Blank{};
    lock(m, 0, 280, true);
    m.note = "boss arena: hscroll and plane B vscroll written elsewhere";
}

void scroll_2386(ScrollModel& m) {
    // The rows are 14+8+6 = 28.
    m.plane_a_bands = join({ctr(FP_ONE / 2, {{1, 1, 14}}), ctr(8 * FP_ONE, {{1, 1, 8}, {3, 2, 6}})});
    m.plane_b_bands = surf_plane_b();
    m.plane_a_columns = Constant{0};
    m.plane_b_columns = Constant{32};
    lock(m, std::nullopt, 0, true);
    m.split_line = 200;
    m.note = "surf: counters +8 px and +0.5 px per frame; 4-1 installs an H-interrupt at line 200";
}

void scroll_23C0(ScrollModel& m) {
    m.plane_a_bands = join({ctr(FP_ONE / 2, {{1, 1, 3}}), skip(25)});
    m.plane_b_bands = surf_plane_b();
    m.plane_a_columns = Constant{256};
    m.plane_b_columns = Constant{32};
    lock(m, std::nullopt, 256, true);
    m.note = "surf arena: plane B as 4-1; plane A rows 3..27 and VSRAM are Boss4's hull scroll";
}

void scroll_24AE(ScrollModel& m) {
    // The counter rows are 5+2+1+1+1 = 10 and the camera rows 14+1+1+1+1 = 18.
    m.plane_b_bands = join({ctr(FP_ONE / 2, {{7, 8, 5}, {6, 8, 2}, {5, 8, 1}, {4, 8, 1}, {3, 8, 1}}),
                            cam({{1, 8, 14}, {1, 4, 1}, {3, 8, 1}, {1, 2, 1}, {5, 8, 1}})});
    m.plane_a_columns = CameraY{};
    m.plane_b_columns = Constant{0};
}

void scroll_254A(ScrollModel& m, std::uint8_t part) {
    m.plane_b_bands = cam({{1, 4, 28}}, false);
    m.plane_a_columns = CameraYOffset{};
    // Column scroll is value + floor(camera_y / 2^shift): camera y 100 in part 0 gives 256 + 12 =
    // 268.
    m.plane_b_columns = part <= 2 ? Shifted{3, 256} : Shifted{4, 112};
}

void scroll_261C(ScrollModel& m, std::uint8_t part) {
    fixed_planes(m);
    m.plane_a_columns = CameraY{};
    m.plane_b_columns = parallax_table();
    // The camera y is locked at 32 in every part but part 0.
    lock(m, 0, part != 0 ? std::optional<std::int32_t>{32} : std::nullopt, true);
    m.note = "column parallax: plane B per-column fractions of a -8 px/frame counter";
}

void scroll_2710(ScrollModel& m, std::uint8_t part) {
    m.plane_b_bands.clear();
    m.plane_a_columns = CameraYOffset{};
    m.plane_b_columns = Shifted{2, 0};
    // Locks the camera y in parts 0, 1, 4, 5 and 6.
    if (part <= 1 || (part >= 4 && part <= 6)) m.fixed_camera_y = 288;
    m.note = "per-line plane B: even lines +0.375, odd lines -0.5 px per frame (plane_b_line_offset)";
}

void scroll_2776(ScrollModel& m) {
    fixed_planes(m);
    m.plane_a_columns = Constant{-24};
    m.plane_b_columns = Constant{256};
    lock(m, 0, -24, true);
}

void scroll_27AA(ScrollModel& m, std::uint8_t part) {
    m.plane_a_columns = CameraYOffset{};
    m.plane_b_columns = Constant{-24};
    m.note = BOB_NOTE;
    // Each branch covers 28 rows: 21 counter + 7 fixed, 28 counter, or 10 fixed + 18 counter.
    if (part == 0) {
        m.plane_b_bands = join({ctr(4 * FP_ONE, {{3, 4, 8}, {5, 8, 6}, {1, 2, 1}, {3, 8, 2}, {1, 4, 3}, {1, 8, 1}}),
                                fix(7)});
        m.fixed_camera_y = 288;
    } else if (part == 1) {
        m.plane_a_bands = fix(28);
        m.plane_b_bands = ctr(4 * FP_ONE, {{3, 4, 5}, {5, 8, 4}, {1, 2, 1}, {3, 8, 3}, {1, 4, 1}, {1, 8, 3},
                                           {1, 4, 1}, {3, 8, 3}, {1, 2, 1}, {5, 8, 4}, {3, 4, 2}});
        lock(m, 0, std::nullopt, true);
    } else {
        m.plane_b_bands =
            join({fix(10), ctr(4 * FP_ONE, {{1, 8, 1}, {1, 4, 3}, {3, 8, 2}, {1, 2, 1}, {5, 8, 6}, {3, 4, 5}})});
        m.plane_b_columns = Constant{0};
        m.fixed_camera_y = 288;
    }
}

void scroll_291C(ScrollModel& m, std::uint8_t part) {
    m.plane_b_bands = cam({{1, 2, 28}});
    m.plane_a_columns = CameraYOffset{};
    m.plane_b_columns = Shifted{2, 0};
    if (part == 3) lock(m, 0, std::nullopt, true);
    // The vertical drift is -1 per frame.
    m.vertical_drift = -1;
    m.note = "plane B Y decreases by one each frame";
}

void scroll_295E(ScrollModel& m) {
    fixed_planes(m);
    m.plane_a_columns = Constant{0};
    m.plane_b_columns = Constant{0};
    lock(m, 0, 272, true);
    m.note = "final boss: sine wobble only when $FF005F = 7";
}

}  // namespace

// Selects a 16-byte ROM row with the low two bits of word 4, so w[4] = 6 reads at 0x1A2C. Word 11,
// if non-zero, replaces the row's x max. Any failed ROM read returns its error.
Result<CameraBounds> CameraBounds::for_section(rom::Image rom, const sections::Section& section) {
    const auto& w = section.words;
    const std::uint32_t row = 0x1A0C + 16u * (w[4] & 3u);
    CameraBounds b;
    auto x_min = rom::signed_word(rom, row);
    if (!x_min) return fail(x_min.error());
    b.x.first = *x_min;
    if (w[11] != 0) {
        // The cast sign-extends: 0xFFF0 becomes -16.
        b.x.second = static_cast<std::int16_t>(w[11]);
    } else {
        auto x_max = rom::signed_word(rom, row + 2);
        if (!x_max) return fail(x_max.error());
        b.x.second = *x_max;
    }
    // Arena sections, where word 12 is non-zero and word 7 has bit 12 set, pin both y limits to
    // word 12; otherwise the y max is word 8, sign-extended.
    const bool arena = w[12] != 0 && (w[7] & 0x1000) != 0;
    if (arena) {
        b.y = {static_cast<std::int16_t>(w[12]), static_cast<std::int16_t>(w[12])};
    } else {
        auto y_min = rom::signed_word(rom, row + 4);
        if (!y_min) return fail(y_min.error());
        b.y = {*y_min, static_cast<std::int16_t>(w[8])};
    }
    auto stride = rom::word(rom, row + 12);
    if (!stride) return fail(stride.error());
    b.stride = *stride;
    return b;
}

// The defaults are set before dispatch, so each routine writes only what differs; an unknown
// address returns an error rather than the defaults.
Result<ScrollModel> ScrollModel::for_routine(std::uint16_t routine, std::uint8_t part) {
    ScrollModel m;
    m.plane_a_columns = Constant{part};
    m.plane_b_columns = Constant{0};
    m.plane_a_bands = default_plane_a();
    m.plane_b_bands = default_plane_b();
    m.routine = routine;

    switch (routine) {
    case 0x1E16: scroll_1E16(m); break;
    case 0x1E18: scroll_1E18(m); break;
    case 0x1E88: scroll_1E88(m); break;
    case 0x1ED4: scroll_1ED4(m); break;
    case 0x1F52: scroll_1F52(m, part); break;
    case 0x1F84: scroll_1F84(m); break;
    case 0x1F68: scroll_1F68(m); break;
    case 0x1F7E: scroll_1F7E(m); break;
    case 0x202C: scroll_202C(m, part); break;
    case rom::address::RIPPLE_SCROLL: scroll_207C(m); break;
    case 0x2366: scroll_2366(m); break;
    case 0x2386: scroll_2386(m); break;
    case 0x23C0: scroll_23C0(m); break;
    case 0x24AE: scroll_24AE(m); break;
    case 0x254A: scroll_254A(m, part); break;
    case rom::address::PARALLAX_SCROLL: scroll_261C(m, part); break;
    case rom::address::LINE_SCROLL: scroll_2710(m, part); break;
    case 0x2776: scroll_2776(m); break;
    case rom::address::SWAY_SCROLL: scroll_27AA(m, part); break;
    case 0x291C: scroll_291C(m, part); break;
    case 0x295E: scroll_295E(m); break;
    default:
        return fail(fmt::format("unknown scroll routine ${:04x}", routine));
    }
    return m;
}

bool ScrollModel::band_offset(const std::vector<Band>& bands, std::uint32_t line, std::int64_t camera_x,
                              std::uint64_t frame, std::int64_t& out) {
    std::uint32_t row = line >> 3;
    const Band* band = nullptr;
    for (const Band& b : bands) {
        if (row < b.rows) {
            band = &b;
            break;
        }
        row -= b.rows;
    }
    if (band == nullptr) return false;

    std::int64_t v = 0;  // 16.16
    switch (band->kind) {
    case Band::CAMERA0:
    case Band::CAMERA:
        // The shift goes through unsigned so that a negative camera x is not left-shifted as a
        // signed value.
        v = static_cast<std::int64_t>(static_cast<std::uint64_t>(camera_x) << 16);
        break;
    case Band::COUNTER:
        // The product wraps in 64 bits.
        v = static_cast<std::int64_t>(frame * static_cast<std::uint64_t>(static_cast<std::int64_t>(band->speed)));
        break;
    case Band::FIXED:
        v = 0;
        break;
    default:
        return false;
    }

    // The fraction is dropped first, then the result is floored: camera x 10 at 1/8 gives 1.
    if (band->round_up == 0) {
        out = static_cast<std::int64_t>(div_euclid(static_cast<__int128>(asr(v, 16)) * band->num, band->den));
        return true;
    }
    // The result is sign(num) * ceil(|num| * v / (den * 65536)). At 3/8 with camera x 10, m =
    // floor(-3.75) = -4, giving 4. At -1/8, m = -2 and the output is -2. 128-bit arithmetic keeps
    // v * num from overflowing.
    const __int128 abs_num = band->num < 0 ? -static_cast<__int128>(band->num) : band->num;
    const __int128 m = div_euclid(-(static_cast<__int128>(v) * abs_num), static_cast<__int128>(band->den) * FP_ONE);
    out = band->num > 0 ? static_cast<std::int64_t>(-m) : band->num < 0 ? static_cast<std::int64_t>(m) : 0;
    return true;
}

Columns ScrollModel::columns(const ColumnMode& mode, const ColumnInputs& in) {
    Columns out{};
    auto fill = [&out](std::int64_t v) { out.fill(low32(v)); };
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, CameraY>) {
                fill(in.camera_y);
            } else if constexpr (std::is_same_v<M, CameraYOffset>) {
                // Adds the floored integer part of the 16.16 wobble.
                fill(std::int64_t{in.camera_y} + in.vertical_offset + asr(in.wobble, 16));
            } else if constexpr (std::is_same_v<M, Constant>) {
                fill(m.value);
            } else if constexpr (std::is_same_v<M, Shifted>) {
                // The shift is masked to 0..63.
                fill(std::int64_t{m.value} + asr(in.camera_y, m.shift & 63u));
            } else if constexpr (std::is_same_v<M, Table>) {
                std::size_t col = 0;
                for (const ColumnSpan& span : m.spans) {
                    std::int64_t s = 0;
                    if (span.source == 0) {
                        s = in.camera_y_fixed;
                    } else if (span.source == 1) {
                        const std::uint64_t product =
                            static_cast<std::uint64_t>(static_cast<std::int64_t>(span.factor)) * in.frame;
                        s = static_cast<std::int64_t>(0 - product);
                    } else {
                        s = in.accumulator;
                    }
                    // This is s * weight / 8 on the 16.16 integer, floored: 100 << 16 at weight 6
                    // gives 75.
                    const auto value = low32(asr(static_cast<std::int64_t>(static_cast<std::uint64_t>(s) *
                                                                           static_cast<std::uint64_t>(std::int64_t{span.weight})),
                                                 19));
                    // Spans fill columns left to right, stopping at 20; columns past the last span
                    // stay 0.
                    for (std::uint8_t k = 0; k < span.count && col < COLUMNS; ++k) out[col++] = value;
                }
            } else {
                fill(0);
            }
        },
        mode);
    return out;
}

std::pair<Columns, Columns> ScrollModel::final_boss_vsram(std::uint64_t frame, const rom::Sine& sine) {
    Columns a{};
    for (std::size_t c = 0; c < COLUMNS; ++c) {
        // The index is a multiple of 32 in 0..992. Columns 16..19 repeat the phases of columns
        // 0..3. Frame 1 at column 2 reads entry 160. Plane B stays all zeros.
        const std::size_t index = static_cast<std::size_t>((32 * frame + 64 * (c % 16)) & 0x3E0);
        a[c] = static_cast<std::int32_t>(asr(sine.values[index], 12)) + 4;
    }
    return {a, Columns{}};
}

std::pair<std::int32_t, std::int32_t> ScrollModel::final_boss_hscroll(std::int32_t line, std::uint64_t frame,
                                                                      const rom::Sine& sine) {
    if (line < 24 || line > 223) return {0, 0};
    const std::uint64_t l = static_cast<std::uint64_t>(line - 24);
    // sine entry >> n, as the 68000's ASR does it.
    const auto at = [&sine](std::uint64_t index, unsigned n) {
        return static_cast<std::int32_t>(asr(sine.values[static_cast<std::size_t>(index)], n));
    };
    // The first value follows the same phase pattern as final_boss_vsram, with the 8-line row in
    // place of the column. The second value sums two entries whose indices are halved and masked
    // to 0..1023.
    const std::int32_t first = at((64 * ((l >> 3) & 15) + 32 * frame) & 0x3E0, 12) + 4;
    const std::int32_t second = at(((35 * frame + 32 * l) >> 1) & 0x3FF, 9) + at(((19 * l + 4 * frame) >> 1) & 0x3FF, 9);
    return {first, second};
}

Result<ScrollModel> scroll_model(rom::Image rom, id::StageId stage) {
    auto rounds = rom::word(rom, id::ROUND_COUNT);
    if (!rounds) return fail(rounds.error());
    // For round 0, round - 1 wraps as unsigned and fails the check, as does any round past the
    // count.
    if (static_cast<unsigned>(stage.round) - 1u >= *rounds) return fail(fmt::format("{}: no such substage", stage));
    auto substages = id::substage_count(rom, stage.round);
    if (!substages) return fail(substages.error());
    if (static_cast<unsigned>(stage.substage) - 1u >= *substages) return fail(fmt::format("{}: no such substage", stage));
    // Eight bytes per round and two per substage: round 2, substage 3 reads at offset 12.
    auto routine = rom::word(rom, id::SCROLL_ROUTINES + 8u * (stage.round - 1u) + 2u * (stage.substage - 1u));
    if (!routine) return fail(routine.error());
    return ScrollModel::for_routine(*routine, stage.part);
}

}  // namespace stage::scroll
