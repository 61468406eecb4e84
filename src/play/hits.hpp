#pragma once

// What the combat updates report to the game: hit records, sound commands,
// signals and the player's hurt values. Each signal tag has a payload record
// here whose one field list both builds the 100-byte signal and reads it back;
// builders zero-fill, so two signals are equal exactly when their payloads are.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "cart/signal.hpp"

namespace play::hits {

namespace detail {
// A payload field: its member and its offset in the signal (or in the
// enclosing record, for a palette operation).
template <class P, class T>
struct At {
    T P::*member;
    std::size_t offset;
};
}  // namespace detail

// The palette operation of signal 17: a number and the fields that number
// uses; the others stay 0. Colours are console colour words, lines 0..3.
struct PaletteOp {
    static constexpr std::uint16_t SPLIT_OFF = 0;
    static constexpr std::uint16_t SPLIT_ON = 1;
    static constexpr std::uint16_t WHITEN = 2;
    static constexpr std::uint16_t STEP_LINE = 3;
    static constexpr std::uint16_t STEP_FIRST = 4;
    static constexpr std::uint16_t STEP_COLOUR = 5;
    static constexpr std::uint16_t FILL_LINE = 6;
    static constexpr std::uint16_t FILL_FIRST = 7;
    static constexpr std::uint16_t STEP_TO_STAGE = 8;
    static constexpr std::uint16_t RESTORE_STAGE = 9;
    static constexpr std::uint16_t SET_LINE = 10;
    static constexpr std::uint16_t SET_EIGHT = 11;
    static constexpr std::uint16_t SET_COLOUR = 12;
    static constexpr std::uint16_t ROTATE = 13;
    static constexpr std::uint16_t BACKDROP = 15;

    using Colours = std::array<std::uint16_t, 16>;

    std::uint16_t number = 0;
    // Sixteen colours (1, 3, 4, 10) or eight followed by zeros (11).
    Colours colours{};
    // The one colour of 5, 6, 7 and 12.
    std::uint16_t colour = 0;
    // The split's screen line (1).
    std::uint16_t screen_line = 0;
    std::uint8_t line = 0;
    std::uint8_t index = 0;  // 5, 12
    std::uint8_t start = 0;  // 11, 13
    std::uint8_t count = 0;  // 4, 7, 13
    std::uint8_t value = 0;  // the backdrop (15)

    static constexpr auto fields() {
        using detail::At;
        return std::tuple{At{&PaletteOp::number, 0},       At{&PaletteOp::colours, 2},
                          At{&PaletteOp::colour, 34},      At{&PaletteOp::screen_line, 36},
                          At{&PaletteOp::line, 38},        At{&PaletteOp::index, 39},
                          At{&PaletteOp::start, 40},       At{&PaletteOp::count, 41},
                          At{&PaletteOp::value, 42}};
    }
    // Number 14 is none of the game's, nor is anything above 15.
    constexpr bool valid() const { return number <= ROTATE || number == BACKDROP; }

    static constexpr PaletteOp split_off() { return with(SPLIT_OFF); }
    static constexpr PaletteOp split_on(const Colours& colours, std::uint16_t screen_line, std::uint8_t line) {
        PaletteOp op = with(SPLIT_ON);
        op.colours = colours;
        op.screen_line = screen_line;
        op.line = line;
        return op;
    }
    // Steps the line toward $0FFF.
    static constexpr PaletteOp whiten(std::uint8_t line) { return on_line(WHITEN, line); }
    static constexpr PaletteOp step_line(const Colours& colours, std::uint8_t line) {
        PaletteOp op = on_line(STEP_LINE, line);
        op.colours = colours;
        return op;
    }
    static constexpr PaletteOp step_first(const Colours& colours, std::uint8_t line, std::uint8_t count) {
        PaletteOp op = on_line(STEP_FIRST, line);
        op.colours = colours;
        op.count = count;
        return op;
    }
    static constexpr PaletteOp step_colour(std::uint16_t colour, std::uint8_t line, std::uint8_t index) {
        PaletteOp op = on_line(STEP_COLOUR, line);
        op.colour = colour;
        op.index = index;
        return op;
    }
    static constexpr PaletteOp fill_line(std::uint16_t colour, std::uint8_t line) {
        PaletteOp op = on_line(FILL_LINE, line);
        op.colour = colour;
        return op;
    }
    static constexpr PaletteOp fill_first(std::uint16_t colour, std::uint8_t line, std::uint8_t count) {
        PaletteOp op = fill_line(colour, line);
        op.number = FILL_FIRST;
        op.count = count;
        return op;
    }
    // Steps the line toward the stage's own colours for it.
    static constexpr PaletteOp step_to_stage(std::uint8_t line) { return on_line(STEP_TO_STAGE, line); }
    // Sets the line to the stage's own colours.
    static constexpr PaletteOp restore_stage(std::uint8_t line) { return on_line(RESTORE_STAGE, line); }
    static constexpr PaletteOp set_line(const Colours& colours, std::uint8_t line) {
        PaletteOp op = step_line(colours, line);
        op.number = SET_LINE;
        return op;
    }
    static constexpr PaletteOp set_eight(const std::array<std::uint16_t, 8>& eight, std::uint8_t line,
                                         std::uint8_t start) {
        PaletteOp op = on_line(SET_EIGHT, line);
        for (std::size_t i = 0; i < eight.size(); ++i) op.colours[i] = eight[i];
        op.start = start;
        return op;
    }
    static constexpr PaletteOp set_colour(std::uint16_t colour, std::uint8_t line, std::uint8_t index) {
        PaletteOp op = step_colour(colour, line, index);
        op.number = SET_COLOUR;
        return op;
    }
    // Rotates `count` colours from `start` one place toward the end.
    static constexpr PaletteOp rotate(std::uint8_t line, std::uint8_t start, std::uint8_t count) {
        PaletteOp op = on_line(ROTATE, line);
        op.start = start;
        op.count = count;
        return op;
    }
    static constexpr PaletteOp backdrop(std::uint8_t value) {
        PaletteOp op = with(BACKDROP);
        op.value = value;
        return op;
    }

    friend bool operator==(const PaletteOp&, const PaletteOp&) = default;

private:
    static constexpr PaletteOp with(std::uint16_t number) {
        PaletteOp op;
        op.number = number;
        return op;
    }
    static constexpr PaletteOp on_line(std::uint16_t number, std::uint8_t line) {
        PaletteOp op = with(number);
        op.line = line;
        return op;
    }
};

// The payloads, one per tag. Offsets: the small arguments are bytes at +1,
// +2, +3; the word w at +4 with a second word at +6; 32-bit values from +4,
// 4 bytes apart.
namespace signals {

using detail::At;

// Tags 0..8: boss plane drawing commands.
struct PlaneDoor {
    static constexpr std::uint8_t TAG = 0;
    std::uint8_t door = 0;
    std::uint8_t source = 0;
    static constexpr auto fields() { return std::tuple{At{&PlaneDoor::door, 1}, At{&PlaneDoor::source, 2}}; }
    friend bool operator==(const PlaneDoor&, const PlaneDoor&) = default;
};

struct PlanePosition {
    static constexpr std::uint8_t TAG = 1;
    std::uint8_t mirror = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    static constexpr auto fields() {
        return std::tuple{At{&PlanePosition::mirror, 1}, At{&PlanePosition::x, 4}, At{&PlanePosition::y, 8}};
    }
    friend bool operator==(const PlanePosition&, const PlanePosition&) = default;
};

// Tags 2, 3 and 4: a map at a ROM address, stamped as a word map, a byte map
// or a compressed word map.
template <std::uint8_t Tag>
struct PlaneMap {
    static constexpr std::uint8_t TAG = Tag;
    std::int32_t address = 0;
    static constexpr auto fields() { return std::tuple{At{&PlaneMap::address, 4}}; }
    friend bool operator==(const PlaneMap&, const PlaneMap&) = default;
};
using PlaneWordMap = PlaneMap<2>;
using PlaneByteMap = PlaneMap<3>;
using PlaneLzMap = PlaneMap<4>;

// Fills a rectangle of cells from VRAM address `vram` with `word`.
struct PlaneFill {
    static constexpr std::uint8_t TAG = 5;
    std::uint8_t columns = 0;
    std::uint8_t rows = 0;
    std::uint16_t vram = 0;
    std::uint16_t word = 0;
    static constexpr auto fields() {
        return std::tuple{At{&PlaneFill::columns, 1}, At{&PlaneFill::rows, 2}, At{&PlaneFill::vram, 4},
                          At{&PlaneFill::word, 6}};
    }
    friend bool operator==(const PlaneFill&, const PlaneFill&) = default;
};

// Restores a rectangle of cells as loaded.
struct PlaneRestore {
    static constexpr std::uint8_t TAG = 6;
    std::uint8_t columns = 0;
    std::uint8_t rows = 0;
    std::uint16_t vram = 0;
    static constexpr auto fields() {
        return std::tuple{At{&PlaneRestore::columns, 1}, At{&PlaneRestore::rows, 2}, At{&PlaneRestore::vram, 4}};
    }
    friend bool operator==(const PlaneRestore&, const PlaneRestore&) = default;
};

// A raster block of 96 bytes for plane A, or plane B when bit 0 of `plane`.
struct PlaneRaster {
    static constexpr std::uint8_t TAG = 7;
    std::uint8_t plane = 0;
    std::array<std::uint8_t, Signal::RASTER_BLOCK> block{};
    static constexpr auto fields() { return std::tuple{At{&PlaneRaster::plane, 1}, At{&PlaneRaster::block, 2}}; }
    friend bool operator==(const PlaneRaster&, const PlaneRaster&) = default;
};

// One value for `count` lines from `first`.
struct PlaneLines {
    static constexpr std::uint8_t TAG = 8;
    std::uint8_t first = 0;
    std::uint8_t count = 0;
    std::uint8_t plane = 0;
    std::uint16_t value = 0;
    static constexpr auto fields() {
        return std::tuple{At{&PlaneLines::first, 1}, At{&PlaneLines::count, 2}, At{&PlaneLines::plane, 3},
                          At{&PlaneLines::value, 4}};
    }
    friend bool operator==(const PlaneLines&, const PlaneLines&) = default;
};

// Tags 9..12: the boss plane offset on and off, boss art, the plane window.
struct PlaneOffset {
    static constexpr std::uint8_t TAG = 9;
    std::uint16_t amplitude = 0;
    std::uint16_t phase = 0;
    static constexpr auto fields() {
        return std::tuple{At{&PlaneOffset::amplitude, 4}, At{&PlaneOffset::phase, 6}};
    }
    friend bool operator==(const PlaneOffset&, const PlaneOffset&) = default;
};

template <std::uint8_t Tag>
struct Bare {
    static constexpr std::uint8_t TAG = Tag;
    static constexpr auto fields() { return std::tuple<>{}; }
    friend bool operator==(const Bare&, const Bare&) = default;
};
using PlaneOffsetOff = Bare<10>;

struct BossArt {
    static constexpr std::uint8_t TAG = 11;
    std::uint8_t set = 0;
    static constexpr auto fields() { return std::tuple{At{&BossArt::set, 1}}; }
    friend bool operator==(const BossArt&, const BossArt&) = default;
};

struct PlaneWindow {
    static constexpr std::uint8_t TAG = 12;
    std::uint8_t kind = 0;
    std::uint16_t amplitude = 0;
    std::uint16_t phase = 0;
    static constexpr auto fields() {
        return std::tuple{At{&PlaneWindow::kind, 1}, At{&PlaneWindow::amplitude, 4}, At{&PlaneWindow::phase, 6}};
    }
    friend bool operator==(const PlaneWindow&, const PlaneWindow&) = default;
};

using NextSubstage = Bare<13>;
using RidingStop = Bare<14>;
using FrontLayer = Bare<15>;

struct GameFlags {
    static constexpr std::uint8_t TAG = 16;
    std::uint16_t flags = 0;
    static constexpr auto fields() { return std::tuple{At{&GameFlags::flags, 4}}; }
    friend bool operator==(const GameFlags&, const GameFlags&) = default;
};

struct Palette {
    static constexpr std::uint8_t TAG = 17;
    PaletteOp op;
    static constexpr auto fields() { return std::tuple{At{&Palette::op, 2}}; }
    constexpr bool valid() const { return op.valid(); }
    friend bool operator==(const Palette&, const Palette&) = default;
};

// Twenty column values.
struct StageEvent {
    static constexpr std::uint8_t TAG = 19;
    std::array<std::int32_t, 2 + Signal::COLUMN_VALUES> values{};
    static constexpr auto fields() { return std::tuple{At{&StageEvent::values, 4}}; }
    friend bool operator==(const StageEvent&, const StageEvent&) = default;
};

struct Pickup {
    static constexpr std::uint8_t TAG = 20;
    // No pickup is made for this flag.
    static constexpr std::uint8_t NONE = 2;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t value = 0;
    std::uint8_t type = 0;
    std::uint8_t flag = 0;
    static constexpr auto fields() {
        return std::tuple{At{&Pickup::x, 4}, At{&Pickup::y, 8}, At{&Pickup::value, 12}, At{&Pickup::type, 16},
                          At{&Pickup::flag, 17}};
    }
    friend bool operator==(const Pickup&, const Pickup&) = default;
};

using HoldPlayer = Bare<21>;

// Tags with one signed value.
template <std::uint8_t Tag>
struct Value {
    static constexpr std::uint8_t TAG = Tag;
    std::int32_t value = 0;
    static constexpr auto fields() { return std::tuple{At{&Value::value, 4}}; }
    friend bool operator==(const Value&, const Value&) = default;
};
using LimitPlayerX = Value<22>;
using SectionLimit = Value<23>;
using GameValue = Value<24>;

// The two mechanical hands at (x1, y1) and (x2, y2), or none.
struct MechHands {
    static constexpr std::uint8_t TAG = 25;
    std::uint8_t present = 0;
    std::array<std::int32_t, 4> hands{};
    static constexpr auto fields() { return std::tuple{At{&MechHands::present, 1}, At{&MechHands::hands, 4}}; }
    static constexpr MechHands none() { return {}; }
    static constexpr MechHands at(const std::array<std::int32_t, 4>& hands) { return {1, hands}; }
    std::optional<std::array<std::int32_t, 4>> positions() const {
        return present != 0 ? std::optional{hands} : std::nullopt;
    }
    friend bool operator==(const MechHands&, const MechHands&) = default;
};

struct CellChange {
    static constexpr std::uint8_t TAG = 26;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t value = 0;
    static constexpr auto fields() {
        return std::tuple{At{&CellChange::x, 4}, At{&CellChange::y, 8}, At{&CellChange::value, 12}};
    }
    friend bool operator==(const CellChange&, const CellChange&) = default;
};

struct Mark {
    static constexpr std::uint8_t TAG = 27;
    std::uint16_t word = 0;
    std::uint16_t second = 0;
    static constexpr auto fields() { return std::tuple{At{&Mark::word, 4}, At{&Mark::second, 6}}; }
    friend bool operator==(const Mark&, const Mark&) = default;
};

using ShovePlayer = Value<28>;

struct PlacePlayer {
    static constexpr std::uint8_t TAG = 29;
    std::int32_t x = 0;
    std::int32_t y = 0;
    static constexpr auto fields() { return std::tuple{At{&PlacePlayer::x, 4}, At{&PlacePlayer::y, 8}}; }
    friend bool operator==(const PlacePlayer&, const PlacePlayer&) = default;
};

struct PushBox {
    static constexpr std::uint8_t TAG = 30;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t half_width = 0;
    std::int32_t half_height = 0;
    static constexpr auto fields() {
        return std::tuple{At{&PushBox::x, 4}, At{&PushBox::y, 8}, At{&PushBox::half_width, 12},
                          At{&PushBox::half_height, 16}};
    }
    friend bool operator==(const PushBox&, const PushBox&) = default;
};

using Push = Value<31>;
using Flag32 = Bare<32>;
using Toggle33 = Bare<33>;
using Flag34 = Bare<34>;

}  // namespace signals

namespace detail {

inline void put(Signal& s, std::size_t at, std::uint8_t v) { s.set_byte(at, v); }
inline void put(Signal& s, std::size_t at, std::uint16_t v) { s.set_word(at, v); }
inline void put(Signal& s, std::size_t at, std::int32_t v) { s.set_long(at, static_cast<std::uint32_t>(v)); }
inline void get(const Signal& s, std::size_t at, std::uint8_t& v) { v = s.bytes[at]; }
inline void get(const Signal& s, std::size_t at, std::uint16_t& v) { v = s.word_at(at); }
inline void get(const Signal& s, std::size_t at, std::int32_t& v) { v = static_cast<std::int32_t>(s.long_at(at)); }

template <class T, std::size_t N>
void put(Signal& s, std::size_t at, const std::array<T, N>& values) {
    for (std::size_t i = 0; i < N; ++i) put(s, at + sizeof(T) * i, values[i]);
}
template <class T, std::size_t N>
void get(const Signal& s, std::size_t at, std::array<T, N>& values) {
    for (std::size_t i = 0; i < N; ++i) get(s, at + sizeof(T) * i, values[i]);
}

template <class P>
void put_fields(Signal& s, std::size_t base, const P& p);
template <class P>
void get_fields(const Signal& s, std::size_t base, P& p);

inline void put(Signal& s, std::size_t at, const PaletteOp& op) { put_fields(s, at, op); }
inline void get(const Signal& s, std::size_t at, PaletteOp& op) { get_fields(s, at, op); }

template <class P>
void put_fields(Signal& s, std::size_t base, const P& p) {
    std::apply([&](const auto&... f) { (put(s, base + f.offset, p.*(f.member)), ...); }, P::fields());
}
template <class P>
void get_fields(const Signal& s, std::size_t base, P& p) {
    std::apply([&](const auto&... f) { (get(s, base + f.offset, p.*(f.member)), ...); }, P::fields());
}

}  // namespace detail

// The signal carrying `payload`, every byte it does not name zero.
template <class P>
Signal build(const P& payload) {
    Signal s = Signal::with_tag(P::TAG);
    detail::put_fields(s, 0, payload);
    return s;
}

// The payload of a signal of P's tag; none for another tag (or, for a
// palette signal, an operation number the game does not have).
template <class P>
std::optional<P> read(const Signal& signal) {
    if (signal.tag() != P::TAG) return std::nullopt;
    P p;
    detail::get_fields(signal, 0, p);
    if constexpr (requires { p.valid(); }) {
        if (!p.valid()) return std::nullopt;
    }
    return p;
}

// Whether the list holds a signal equal to `signal`.
bool contains(std::span<const Signal> list, const Signal& signal);

// One strike that lowered an enemy's health: the object code, and the kind
// plus 256 when the hit took the last health.
struct HitRecord {
    static constexpr std::uint8_t SHOT = 0;
    static constexpr std::uint8_t SWORD = 1;
    static constexpr std::uint8_t SWORD_3 = 2;
    static constexpr std::uint8_t SWORD_4 = 3;
    static constexpr std::uint8_t NINJUTSU = 4;

    std::uint16_t code = 0;
    std::uint16_t outcome = 0;

    static constexpr HitRecord make(std::uint16_t code, std::uint8_t kind, bool killed) {
        return {code, static_cast<std::uint16_t>(kind | (killed ? 0x100 : 0))};
    }
    constexpr std::uint8_t kind() const { return static_cast<std::uint8_t>(outcome); }
    constexpr bool killed() const { return (outcome >> 8) != 0; }

    friend bool operator==(const HitRecord&, const HitRecord&) = default;
};

// `hit_kind` values.
inline constexpr std::uint8_t HIT_NORMAL = 0;
inline constexpr std::uint8_t HIT_SHOCK = 1;
inline constexpr std::uint8_t HIT_NONE = 2;

// What one combat call reports. A fresh value has empty lists, `hit_kind`
// none and every other field 0.
struct CombatEvents {
    std::vector<HitRecord> hits;
    std::vector<std::uint8_t> sounds;
    std::vector<Signal> signals;
    // What knocks the player back: 0, or a value of `from_terrain` or `from_x`.
    std::uint64_t hit_value = 0;
    std::uint8_t damage = 0;
    std::uint8_t hit_kind = HIT_NONE;
    std::uint16_t hit_word = 0;
    std::uint8_t hurt = 0;
    std::uint8_t killed = 0;
    std::uint8_t recoil = 0;
    // Hazard marker: 10 drain, 11 contact, 1 and 2 harmless hits, 5 a trigger.
    std::uint8_t marker = 0;
    std::uint8_t blocked_damage = 0;
    // The action the player is forced into this tick, 0 for none.
    std::uint8_t event = 0;

    friend bool operator==(const CombatEvents&, const CombatEvents&) = default;
};

// A hit's value names the source of the knock-back in its upper 32 bits: 1
// for harmful terrain, whose low bit says it struck the head from above; 2 for
// a contact at a position, the low 32 bits its x.
constexpr std::uint64_t from_terrain(bool from_above) { return std::uint64_t{1} << 32 | (from_above ? 1u : 0u); }
constexpr std::uint64_t from_x(std::int32_t x) { return std::uint64_t{2} << 32 | static_cast<std::uint32_t>(x); }

// A hit offered to the player's check: a value (above), a damage byte, a kind
// (0 normal, 1 shock, 2 none) and a word.
struct HitCandidate {
    static constexpr std::uint8_t NONE = 2;
    std::uint64_t value = 0;
    std::uint8_t damage = 0;
    std::uint8_t kind = NONE;
    std::uint16_t word = 0;

    friend bool operator==(const HitCandidate&, const HitCandidate&) = default;
};

// How a strike treats an enemy, from the answer r of its behaviour's `hit_by`.
enum class Reaction : std::uint8_t {
    // No damage; the enemy's state and pending result stay (0, 1, 5, 7, 8).
    None,
    // No damage, pending result 2 (2, and any answer not listed).
    Deflect,
    // Damage; a kill shows the kill spark (4, and 3 for most codes).
    Hurt,
    // Damage; a kill shows no spark (6, and 3 for codes 0x94 and 0xEC).
    HurtWithoutSpark,
};

// Answer 3 asks the built-in table by object code. Codes 0x8C and 0x90 (the
// round-6 spikes) never take damage from the player, whatever the answer.
Reaction reaction(std::uint8_t answer, std::uint16_t code);

}  // namespace play::hits
