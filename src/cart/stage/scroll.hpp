#pragma once

// Scroll models: what each stage's hand-written scroll routine does to the two
// tile planes, described as data instead of run as 68000 code, and the camera
// limits of a section.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/sections.hpp"

namespace stage::scroll {

struct CameraBounds {
    std::pair<std::int32_t, std::int32_t> x{};  // min, max
    std::pair<std::int32_t, std::int32_t> y{};
    std::uint16_t stride = 0;  // layout bytes per row

    static Result<CameraBounds> for_section(rom::Image rom, const sections::Section& section);

    friend bool operator==(const CameraBounds&, const CameraBounds&) = default;
};

// One band of 8-pixel screen rows that share a horizontal offset.
struct Band {
    enum Kind : std::int32_t { CAMERA0 = 0, CAMERA = 1, COUNTER = 2, FIXED = 3, SKIP = 4 };
    std::int32_t kind = CAMERA;
    std::int32_t speed = 0;  // 16.16 pixels per frame (counter bands)
    std::int32_t num = 1;
    std::int32_t den = 1;
    std::uint8_t round_up = 1;
    std::uint8_t rows = 0;

    friend bool operator==(const Band&, const Band&) = default;
};

struct ColumnSpan {
    std::uint32_t source = 0;  // 0 camera y, 1 frame counter, else the routine accumulator
    std::int32_t factor = 0;   // 16.16
    std::int32_t weight = 0;
    std::uint8_t count = 0;

    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

// Vertical scroll of a plane's 20 sixteen-pixel columns.
struct CameraY {
    friend bool operator==(const CameraY&, const CameraY&) = default;
};
struct CameraYOffset {
    friend bool operator==(const CameraYOffset&, const CameraYOffset&) = default;
};
struct Constant {
    std::int32_t value = 0;
    friend bool operator==(const Constant&, const Constant&) = default;
};
struct Shifted {
    std::uint32_t shift = 0;
    std::int32_t value = 0;
    friend bool operator==(const Shifted&, const Shifted&) = default;
};
struct Table {
    std::vector<ColumnSpan> spans;
    friend bool operator==(const Table&, const Table&) = default;
};
struct Blank {
    friend bool operator==(const Blank&, const Blank&) = default;
};
using ColumnMode = std::variant<CameraY, CameraYOffset, Constant, Shifted, Table, Blank>;

// The motion state the scene renderer keeps for `ScrollModel::columns`.
struct ColumnInputs {
    std::int32_t accumulator = 0;  // the routine's own accumulator
    std::int32_t wobble = 0;       // 16.16
    std::int32_t vertical_offset = 0;
    std::int64_t camera_y_fixed = 0;  // 16.16
    std::uint64_t frame = 0;
    std::int32_t camera_y = 0;
};

inline constexpr std::size_t COLUMNS = 20;
using Columns = std::array<std::int32_t, COLUMNS>;

struct ScrollModel {
    std::optional<std::uint32_t> split_line;
    std::optional<std::int32_t> fixed_camera_x;
    std::optional<std::int32_t> fixed_camera_y;
    ColumnMode plane_a_columns = Constant{0};
    ColumnMode plane_b_columns = Constant{0};
    std::vector<Band> plane_a_bands;
    std::vector<Band> plane_b_bands;
    std::string note;
    std::int32_t vertical_drift = 0;
    std::uint16_t routine = 0;
    bool arena_hold = false;

    static Result<ScrollModel> for_routine(std::uint16_t routine, std::uint8_t part);

    // Horizontal offset of screen line `line`, or none where no band covers it
    // or the band's routine does not write it.
    static std::optional<std::int64_t> offset(const std::vector<Band>& bands, std::uint32_t line,
                                              std::int64_t camera_x, std::uint64_t frame) {
        // Built here, where the caller keeps it in registers: returned from
        // the function that computes it, the optional would go through
        // memory, stored by parts and read back whole.
        std::int64_t value = 0;
        if (!band_offset(bands, line, camera_x, frame, value)) return std::nullopt;
        return value;
    }
    // `offset` as a flag, the offset written to `out` when true.
    static bool band_offset(const std::vector<Band>& bands, std::uint32_t line, std::int64_t camera_x,
                            std::uint64_t frame, std::int64_t& out);
    static Columns columns(const ColumnMode& mode, const ColumnInputs& inputs);

    // The final boss arena's wobble ($FF005F = 7), plane A then plane B.
    static std::pair<Columns, Columns> final_boss_vsram(std::uint64_t frame, const rom::Sine& sine);
    static std::pair<std::int32_t, std::int32_t> final_boss_hscroll(std::int32_t line, std::uint64_t frame,
                                                                    const rom::Sine& sine);

    friend bool operator==(const ScrollModel&, const ScrollModel&) = default;
};

Result<ScrollModel> scroll_model(rom::Image rom, id::StageId stage);

}  // namespace stage::scroll

template <>
struct fmt::formatter<stage::scroll::CameraBounds> : fmt::formatter<std::string_view> {
    auto format(const stage::scroll::CameraBounds& b, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "CameraBounds {{ x: ({}, {}), y: ({}, {}), stride: {} }}", b.x.first,
                              b.x.second, b.y.first, b.y.second, b.stride);
    }
};
