#pragma once

// The gunboat (round index 3): every constant of its object routine at
// $2D9E8 and the routines it calls, read out of the instructions that carry
// them once each instruction word has been checked, plus one palette table.
// Immutable once loaded.
//
// Constants the fight names by use are named; the rest are kept in tables by
// cartridge address, in the order the addresses are listed beside them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "bosses/boss4/parts.hpp"
#include "bosses/boss4/state.hpp"
#include "cart/addresses.hpp"
#include "cart/rom.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"
#include "enemies/roster.hpp"

namespace bosses::boss4 {

// A long kept as its high byte and next byte (both sign-extended) and its
// low word; read through the pointer reader.
struct ByteByteWord {
    std::int32_t high = 0, next = 0;
    std::uint32_t low = 0;
    friend bool operator==(const ByteByteWord&, const ByteByteWord&) = default;
};

// A long kept as its four bytes: the upper two sign-extended, the lower two
// unsigned; read through the pointer reader.
struct Split {
    std::int32_t b3 = 0, b2 = 0;
    std::uint32_t b1 = 0, b0 = 0;
    friend bool operator==(const Split&, const Split&) = default;
};

// One of the four shot spreads: launch offset, whole-pixel velocity and
// 16.16 acceleration.
struct Spread {
    std::int32_t dx = 0, dy = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    friend bool operator==(const Spread&, const Spread&) = default;
};

// A 20-byte missile record: ten signed words.
struct Missile {
    std::array<std::int32_t, 10> words{};
    static Result<Missile> read(rom::Image image, std::size_t addr);
    friend bool operator==(const Missile&, const Missile&) = default;
};

namespace parts {

// A burn entry of Func_02F2A2: the compared threshold and the table it picks.
struct Burn {
    std::int32_t threshold = 0;
    std::uint32_t table = 0;
    friend bool operator==(const Burn&, const Burn&) = default;
};

inline constexpr std::array<std::uint32_t, 8> OFFSET_LISTS = {0x2E5F6, 0x2E71E, 0x2E728, 0x2E82E,
                                                              0x2E838, 0x2EA54, 0x2EAB6, 0x2EAF8};
inline constexpr std::array<std::uint32_t, 4> BURNS = {0x2F2C8, 0x2F2D6, 0x2F2E4, 0x2F2F2};
inline constexpr std::array<std::uint32_t, 4> HIGH_WORDS = {0x30106, 0x3010C, 0x3018A, 0x30134};
inline constexpr std::array<std::uint32_t, 14> SIGNED = {0x30240, 0x30248, 0x2FE96, 0x2FE6C, 0x30040,
                                                         0x30272, 0x30278, 0x2FEAE, 0x2FF8E, 0x2F40A,
                                                         0x2F40E, 0x2E658, 0x2E040, 0x2E0AA};
inline constexpr std::array<std::uint32_t, 2> LONGS = {0x2FE8E, 0x2FF86};
inline constexpr std::array<std::uint32_t, 8> TAIL_WORDS = {0x303AE, 0x303B0, 0x303B2, 0x303B4,
                                                            0x303B6, 0x303B8, 0x303BA, 0x303BC};
inline constexpr std::array<std::uint32_t, 4> MOVEQS = {0x2DF92, 0x2E122, 0x300AE, 0x300B8};
inline constexpr std::array<std::uint32_t, 3> QUICKS = {0x2FF5E, 0x2FF7C, 0x2DD8C};
inline constexpr std::array<std::uint32_t, 3> MOVEQ_BYTES = {0x2F406, 0x2F30C, 0x2EA88};
inline constexpr std::array<std::uint32_t, 6> WORDS = {0x2FF3E, 0x2E03A, 0x2E04E, 0x3007C, 0x30280, 0x303A6};

struct Parts {
    std::uint16_t mapping_base = 0;
    std::vector<Spec> hull, second_hull;
    std::array<Pair, 4> pose{};
    std::array<std::vector<Pair>, OFFSET_LISTS.size()> offsets{};
    // signed $2E404, word $2E40C, signed $2E472, word $2E47A
    std::array<std::int32_t, 4> pairs_words{};
    std::int32_t neg_3004a = 0;  // -(signed $3004A)
    std::int32_t moveq_30050 = 0;
    std::int64_t moveq_3005c_plus_one = 0;
    std::array<std::int32_t, HIGH_WORDS.size()> high_words{};
    std::array<std::int32_t, SIGNED.size()> signed_words{};
    std::array<std::uint32_t, LONGS.size()> longs{};
    std::array<std::uint16_t, TAIL_WORDS.size()> tail_words{};
    std::int32_t neg_2e65e = 0;  // -(signed $2E65E)
    std::array<std::int32_t, MOVEQS.size()> moveqs{};
    std::array<std::uint32_t, QUICKS.size()> quicks{};
    std::array<std::uint8_t, MOVEQ_BYTES.size()> moveq_bytes{};
    std::int32_t shifted_36208 = 0;  // signed $36208 << 16
    std::array<std::uint16_t, WORDS.size()> words{};
    std::uint8_t contact_damage = 0;
    std::uint8_t head_half_width = 0, head_half_height = 0;
    std::array<Burn, BURNS.size()> burns{};

    static Result<Parts> load(rom::Image image);
};

}  // namespace parts

namespace effects {

struct Effects {
    // Routine 32's charge: four pairs of pointers.
    std::array<std::array<std::uint32_t, 2>, 4> charge{};
    // $2E1D2 .. $2E1E0; the first four are the colours routine 32 writes.
    std::array<std::uint16_t, 8> charge_words{};
    Split bow_wave;  // split long $2FAC4
    std::int32_t neg_2dfce = 0;
    std::int32_t four = 4;
    std::array<std::uint16_t, 4> words_2e1e2{};
    // signed $2DFB4, $2DFBA, $2E00C, $2FAE4
    std::array<std::int32_t, 4> signed_words{};
    // words $2DFE6, $2DFEA, $2E012, $2FAD2
    std::array<std::uint16_t, 4> words{};
    // pointers $2E084, $2E08A, $2E090, $2E192
    std::array<std::uint32_t, 4> pointers{};
    std::uint16_t low_2f096 = 0;  // low word of pointer $2F096
    std::uint8_t flash_count = 0;
    std::uint8_t byte_2facc = 0;

    static Result<Effects> load(rom::Image image);
};

}  // namespace effects

}  // namespace bosses::boss4

namespace bosses::boss4 {

// Every effect the gunboat pushes carries 1 in the byte after its kind (the
// spread's launcher sets 4 over it).
constexpr play::objects::Effect pushed(std::uint8_t kind) {
    play::objects::Effect e = play::objects::Effect::pushed(kind);
    e.kind_arg = 1;
    return e;
}

// Func_02EE38's splashes.
struct Splashes {
    std::int32_t s_2eeb0 = 0, s_2eeb6 = 0;
    std::uint32_t shift = 0;  // LSL.W #n,D0 at $2EEEC
    std::int32_t s_2eefc = 0, s_2ef00 = 0, s_2ef08 = 0;
    std::uint16_t w_2eec0 = 0;
    std::uint16_t bit = 0;  // 1 << (word $2EEC8 & 15)
    std::uint16_t w_2eeea = 0;
    static Result<Splashes> read(rom::Image image);
    friend bool operator==(const Splashes&, const Splashes&) = default;
};

// Func_02E1EA's plumes: signed $2E314, $2E31C, $2E328, $2E354, $2E360.
struct Plumes {
    std::array<std::int32_t, 5> values{};
    std::uint8_t count = 0;  // the MOVEQ immediate at $2E330
    static Result<Plumes> read(rom::Image image);
    friend bool operator==(const Plumes&, const Plumes&) = default;
};

// The smoke and debris of the sinking hull.
struct Sinking {
    std::uint16_t w_2f3f0 = 0, w_2f3d8 = 0;
    std::int32_t s_2f3ea = 0;
    std::uint8_t b_2f3f5 = 0;
    std::uint16_t w_2f1aa = 0, w_2f1ba = 0;
    std::uint32_t l_2f1dc = 0;
    std::int32_t s_2f1e4 = 0, s_2e370 = 0;
    static Result<Sinking> read(rom::Image image);
    friend bool operator==(const Sinking&, const Sinking&) = default;
};

// The colours Func_02EF80 loads part-way down the frame.
struct CramReload {
    std::array<std::uint16_t, 16> colours{};
    std::uint16_t lines = 0;  // low byte of $2DA2C, plus one
    std::uint8_t line = 0;    // the colour line of the CRAM write command
    friend bool operator==(const CramReload&, const CramReload&) = default;
};
Result<CramReload> cram_reload(rom::Image image);

inline constexpr std::array<std::uint32_t, 4> BYTE_BYTE_WORDS = {0x2DC6A, 0x2DC72, 0x2E266, 0x2E26E};
inline constexpr std::uint32_t SPREADS = 0x2FC4A;
inline constexpr std::array<std::uint32_t, 15> SIGNED = {0x2DC5E, 0x2DC64, 0x2E25A, 0x2E260, 0x2DC7A,
                                                         0x2F6F4, 0x2F986, 0x2FA24, 0x2FA2A, 0x2FA30,
                                                         0x2EF54, 0x2EF78, 0x2EF7A, 0x2EF7C, 0x2EF7E};
inline constexpr std::array<std::uint32_t, 5> WORDS = {0x2DDDA, 0x2F6D6, 0x2F976, 0x2FA14, 0x2FBA8};
inline constexpr std::array<std::uint32_t, 3> HIGH_BYTES = {0x2F6EE, 0x2F98C, 0x2FA3A};
inline constexpr std::array<std::uint32_t, 5> BYTES = {0x2EF51, 0x2DC83, 0x2E277, 0x2DC8B, 0x2E4FF};
inline constexpr std::array<std::array<std::uint32_t, 3>, 3> MISSILES = {{{0x2DE78, 0x2DE8C, 0x2DEA0},
                                                                         {0x2E776, 0x2E78A, 0x2E79E},
                                                                         {0x2E888, 0x2E89C, 0x2E8B0}}};
inline constexpr std::array<std::uint32_t, 11> SOUNDS = {0x2DD9B, 0x2F0FB, 0x2E667, 0x2E91D, 0x2FB91, 0x2EC97,
                                                         0x2EB2D, 0x2E2D9, 0x2ED77, 0x2DE41, 0x2DF69};
inline constexpr std::uint32_t PALETTES = rom::address::COLOUR_LINES;
// The routines that lay out the first and the second hull on plane A; the
// hull offsets are read from their code.
inline constexpr std::uint32_t HULL_A = rom::address::GUNBOAT_HULL;
inline constexpr std::uint32_t HULL_B = 0x2E20C;
// The HUD's colours, which the hit palette puts back on line 0.
inline constexpr std::uint32_t HUD_COLOURS = rom::address::HUD_PALETTE;
inline constexpr std::uint32_t PALETTE_INDEX = 0x4320F;

// Missile ids the boss still steers.
inline constexpr std::uint16_t STEERED_FIRST = 0x8000;
inline constexpr std::uint16_t STEERED_LAST = 0x80FF;
inline constexpr std::uint32_t SHOT_CAP = 8;
// The flash colour of the hull's hits and charge.
inline constexpr std::uint16_t WHITE = 0x0EEE;

inline std::int32_t sign8(std::uint32_t v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF)); }
inline constexpr std::uint32_t ROUTINE = 0x2D9E8;

struct Boss4 final : enemies::Behavior {
    parts::Parts parts;
    std::array<Spread, 4> spreads{};
    effects::Effects effects;

    std::array<ByteByteWord, BYTE_BYTE_WORDS.size()> byte_byte_words{};
    std::array<std::uint16_t, 16> words_2f8e2{};
    std::array<std::uint16_t, 4> words_2f8da{};
    std::int32_t intro_hand_over = 0;  // signed $2E4E8, the MOVE.W #imm at $2E4E6
    std::uint8_t charge_end = 0;       // byte $2E059, the MOVEQ at $2E058
    std::array<std::int32_t, SIGNED.size()> signed_words{};
    // -(signed $2DDEA), -(signed $2DDF6), -(signed $2FA1E)
    std::array<std::int32_t, 3> negated{};
    std::array<std::uint16_t, WORDS.size()> words{};
    std::uint16_t w_2eb8c = 0;
    std::array<std::uint8_t, HIGH_BYTES.size()> high_bytes{};
    std::uint8_t high_2f79c = 0;
    std::array<std::uint16_t, 12> words_42122{};
    std::array<std::uint16_t, 16> palette{};
    std::array<Split, 2> splits{};  // $2DC56, $2E252
    std::array<parts::Pair, 2> hull_offsets{};  // hull readers at $2DC18, $2E20C
    std::array<std::uint16_t, 14> words_2fb70{};
    std::array<std::uint8_t, BYTES.size()> bytes{};
    std::uint8_t damage_2f22f = 0, damage_2f237 = 0;
    std::uint8_t voice = 0;  // the voices-table command at $2E451
    std::array<std::uint8_t, SOUNDS.size()> sounds{};

    Splashes splashes;
    Plumes plumes;
    Sinking sinking;
    CramReload cram;
    std::array<std::array<Missile, 3>, 3> missiles{};

    static Result<Boss4> load(rom::Image image);

    std::string label(std::uint16_t code) const override;
    void activate(enemies::ctx::Ctx& ctx, play::objects::Enemy& object,
                  const play::spawns::Spawn& spawn) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code, std::uint8_t damage) const override;
    bool integrates() const override { return false; }
    bool touches_player() const override { return false; }

    // One step of the object's routine (routines.cpp): a dispatch over one
    // function per routine number.
    void routine(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // The routines, in routine-number order: the first hull's entry, cannon,
    // missiles, ram and charge; its sinking and the second hull's rise;
    // shelling, bombing, reaching, strafing and the spread; the wreck.
    void install_first_hull(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void first_entry(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void advance(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void cannon_run(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void back_off(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void missile_volley(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void ram(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void charge_line_up(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void charge_run(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void charge_return(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void first_hull_sinks(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void second_hull_rise(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void shelling_start(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void shelling(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void shelling_end(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void bombing_approach(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void bombing(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void bombing_retreat(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void reach_approach(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void reach(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void strafe_ready(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void strafe_approach(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void strafing(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void spread_approach(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void wreck_drift(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    void fade_out(enemies::ctx::Ctx& ctx, play::objects::Enemy& o) const;
    // Steps the parts of offset list k toward it; true while any moved.
    bool approach_list(enemies::ctx::Ctx& ctx, std::size_t k) const;
    // Fires missile group `group` in the timer's rhythm, then goes to `next`
    // once no shot is left.
    void volley(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::size_t group, std::uint16_t next) const;

    // Attacks.
    void launch_missile(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object, std::size_t group,
                        std::size_t index) const;
    void aim_missile(enemies::ctx::Ctx& ctx, play::objects::Projectile& p) const;
    void missile_exhaust(enemies::ctx::Ctx& ctx, const play::objects::Projectile& p) const;
    // Water contact and steering of the boss's own shots.
    void steer_shots(enemies::ctx::Ctx& ctx) const;
    void cannon(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void shell2(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void bombs(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void strafe(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void steam(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void charge_end_step(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void charge_flash(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void start_spread_charge(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void place_launcher(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void spread_step(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;

    // Parts, wreck and effects.
    void build_parts(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object,
                     const std::vector<parts::Spec>& chain) const;
    // Steps the listed parts one pixel toward their offsets; true while any moved.
    static bool approach(std::vector<play::objects::Effect>& effects, std::span<const parts::Pair> offsets,
                         std::size_t n);
    void start_rise(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, std::size_t i) const;
    // Every part's step by its role, then the parts' movement, the dead
    // parts taken out and, while the fight runs, the parts' hit boxes.
    void step_parts(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // The per-role steps of the part at list position k, part number i.
    void step_sliding_part(enemies::ctx::Ctx& ctx, const play::objects::Enemy& o, std::size_t k) const;
    void step_target_part(enemies::ctx::Ctx& ctx, const play::objects::Enemy& o, std::size_t k) const;
    void step_reaching_arm(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::size_t k, std::size_t i,
                           bool fighting, bool part1_gone) const;
    void step_rising_arm(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, std::size_t k, std::size_t i) const;
    void step_flicker_part(enemies::ctx::Ctx& ctx, const play::objects::Enemy& o, std::size_t k) const;
    // Hangs the links of part number `number` (at list position k) from it;
    // answers whether they are mirrored.
    std::uint8_t add_links(enemies::ctx::Ctx& ctx, std::size_t k, std::size_t number) const;
    // A splash where the effect meets the water line.
    void splash_test(enemies::ctx::Ctx& ctx, const play::objects::Effect& e) const;
    // Wrecks the part at list position `at`.
    void wreck(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object, std::size_t at,
               std::uint8_t debris) const;
    // The contact rule against a box centred at (x, y) of an object at
    // `tested_y`.
    void contact(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::int32_t half_width,
                 std::int32_t half_height, std::int32_t tested_y, std::uint8_t damage) const;
    static void strike(enemies::ctx::Ctx& ctx, std::uint8_t damage, std::int32_t from_x);
    // An explosion with a sound of the shared table.
    void explode_with(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint8_t sound) const;
    void smoke(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object, std::int32_t extra_y) const;
    void debris(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void plumes_step(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void splash_step(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    static void cells(enemies::ctx::Ctx& ctx, std::uint16_t tile, std::uint32_t s0, std::uint32_t s1,
                      std::uint32_t s2);
    static void draw_hull(enemies::ctx::Ctx& ctx, std::uint32_t layout);
    void restore_hit_palette(enemies::ctx::Ctx& ctx) const;

private:
    // The tick (tick.cpp): the prologue's steps, the routine's step, then the
    // epilogue's, in the order they run.
    void reload_colours(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void hits(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void body_contact(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    // Whether the epilogue runs: not for an object that is waiting or dying
    // unless it lingers.
    static bool epilogue_runs(const play::objects::Enemy& object);
    void epilogue(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void body_flash(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    static void sway_body(const enemies::ctx::Ctx& ctx, play::objects::Enemy& object);
    void drop_pickup(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void scroll_hull(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void carry_bow_wave(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    static void mark_off_screen(const enemies::ctx::Ctx& ctx, play::objects::Enemy& object);
    void hit_mode_step(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void register_boxes(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
};

// The boss behaviour of round index 3.
Result<enemies::SharedBehavior> fight(rom::Image image);

// Retires the boss's shots that are still steered missiles.
void retire_steered(enemies::ctx::Ctx& ctx);
// Whether any weighted shot is in the list.
bool shots_out(const enemies::ctx::Ctx& ctx);
// Owned by the object being run.
bool owned(const enemies::ctx::Ctx& ctx, const play::objects::Projectile& p);
// T(p): the product shifted right by 14, as a signed word.
std::int32_t scaled(std::int64_t product);

}  // namespace bosses::boss4
