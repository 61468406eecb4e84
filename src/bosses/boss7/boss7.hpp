#pragma once

// The round-7 boss (round indexes 6 and 7), the object routine at $33102: a
// swordsman who drops into the arena, lights up, measures the player, parries
// and attacks, changes into a second phase when his stamina is spent and ends
// the stage in a white fade. Immutable once loaded; the fight's state lives in
// the boss object's work area (bosses/boss7/state.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "bosses/bosses.hpp"
#include "cart/addresses.hpp"
#include "cart/rom.hpp"
#include "play/hits.hpp"
#include "play/objects.hpp"
#include "enemies/behavior.hpp"

namespace bosses::boss7 {

using Colours = play::hits::PaletteOp::Colours;

// The boss-art sets the fight loads: the shine (whose set also redraws the
// final arena), then the second phase's art.
inline constexpr std::uint8_t SHINE_ART = 7, SECOND_PHASE_ART = 8;
inline constexpr std::array<std::uint8_t, 2> ART_SETS{SHINE_ART, SECOND_PHASE_ART};

inline constexpr std::uint32_t ROUTINE = 0x33102;
inline constexpr std::uint32_t FRAME_BASE = 0x34746;
inline constexpr std::uint32_t ANIMATIONS = 0x3474E;
inline constexpr std::size_t ANIMATION_COUNT = 24;
inline constexpr std::size_t MAX_FRAMES = 64;
inline constexpr std::uint32_t SOUND_BYTES = rom::address::VOICE_ROWS;
inline constexpr std::uint32_t SEQUENCE = 0x339F2;
inline constexpr std::size_t MAX_SEQUENCE = 128;
inline constexpr std::uint32_t POINT_TABLE = 0x1E9F0;
inline constexpr std::uint32_t BOXES = 0x1EA6E;
inline constexpr std::uint32_t OFFSET_PAIR = 0x1EDF8;
inline constexpr std::uint32_t ENERGY_TABLE = 0x1F194;
inline constexpr std::size_t ENERGY_ENTRIES = 9;
inline constexpr std::uint32_t SPREAD = 0x1EF4E;
inline constexpr std::uint32_t REACTIONS = rom::address::POSE_PUSHES;
inline constexpr std::size_t REACTION_COUNT = 74;
inline constexpr std::uint32_t START_PALETTE = 0x36582;
inline constexpr std::uint32_t FLASH_PALETTE = 0x36562;
inline constexpr std::uint32_t SHOT_DAMAGES = rom::address::SHOT_DAMAGE;
inline constexpr std::array<std::uint32_t, 6> DAMAGE_INDEXES = {0x33427, 0x333C5, 0x1E5A9, 0x339C5, 0x3382F, 0x33797};
inline constexpr std::uint32_t PIECES_SMALL = 0x1EA02;
inline constexpr std::uint32_t PIECES = 0x1EA8E;
inline constexpr std::uint32_t SPAWN_POINTS = 0x36B26;
inline constexpr std::uint32_t BURST_FRAMES = 0x36B66;
inline constexpr std::size_t MAX_BURST_FRAMES = 16;
inline constexpr std::uint32_t DEATH_ANIMATION = 0x38ED0;
inline constexpr std::uint32_t DASH_SPEED = 0x34484;
inline constexpr std::uint32_t DASH_MAPPING = 0x344AC;

// How a constant of the routine is read.
enum class Read : std::uint8_t {
    // A word zero-extended to 32 bits.
    W32,
    WORD,
    // 32 bits as stored.
    LONG,
    SIGNED_BYTE,
    BYTE,
};

struct Constant {
    std::uint32_t address;
    Read read;
};

// Every scalar of the routine and its tables, in the order they are read:
// $331A2 first, then the named ones, then the rest as the routine uses them.
inline constexpr auto CONSTANTS = std::to_array<Constant>({
    {0x331A2, Read::WORD},        {0x33182, Read::W32},         {0x346A2, Read::W32},
    {0x33190, Read::W32},         {0x3319C, Read::W32},         {0x331A9, Read::SIGNED_BYTE},
    {0x33234, Read::W32},         {0x33288, Read::W32},         {0x33294, Read::W32},
    {0x332B4, Read::W32},         {0x332D6, Read::W32},         {0x332EC, Read::W32},
    {0x344A2, Read::W32},         {0x34438, Read::W32},         {0x34468, Read::W32},
    {0x33D08, Read::W32},         {0x33D64, Read::W32},         {0x34389, Read::SIGNED_BYTE},
    {0x342B6, Read::W32},         {0x342C4, Read::W32},         {0x342D8, Read::W32},
    {0x342D2, Read::W32},         {0x33534, Read::WORD},        {0x342FA, Read::WORD},
    {0x34302, Read::WORD},        {0x3341D, Read::BYTE},        {0x336B1, Read::BYTE},
    {0x338ED, Read::BYTE},        {0x3439F, Read::BYTE},        {0x342BB, Read::BYTE},
    {0x3329D, Read::BYTE},        {0x33C8B, Read::BYTE},        {0x33666, Read::WORD},
    {0x33D82, Read::WORD},        {0x33EAC, Read::WORD},
    {0x333A8, Read::W32},         {0x333B6, Read::WORD},        {0x333D4, Read::WORD},
    {0x333DC, Read::W32},         {0x333E4, Read::LONG},        {0x333FC, Read::W32},
    {0x3340E, Read::WORD},        {0x33425, Read::SIGNED_BYTE}, {0x3346C, Read::W32},
    {0x3347C, Read::W32},         {0x33498, Read::WORD},        {0x334AB, Read::BYTE},
    {0x334C4, Read::W32},         {0x334CA, Read::LONG},        {0x334E4, Read::WORD},
    {0x334FE, Read::W32},         {0x33506, Read::W32},         {0x335BE, Read::W32},
    {0x3360E, Read::WORD},        {0x33628, Read::LONG},        {0x33636, Read::W32},
    {0x3363A, Read::W32},         {0x33646, Read::W32},         {0x33658, Read::LONG},
    {0x33660, Read::W32},         {0x33674, Read::WORD},        {0x33684, Read::LONG},
    {0x33696, Read::LONG},        {0x336A2, Read::W32},         {0x336B9, Read::SIGNED_BYTE},
    {0x3376C, Read::WORD},        {0x33780, Read::LONG},        {0x33788, Read::W32},
    {0x3446E, Read::LONG},        {0x337AE, Read::WORD},        {0x337FE, Read::W32},
    {0x3383E, Read::WORD},        {0x33864, Read::W32},         {0x3386A, Read::WORD},
    {0x3436A, Read::W32},         {0x3437A, Read::W32},         {0x338E0, Read::W32},
    {0x3390A, Read::LONG},        {0x3393C, Read::W32},         {0x33956, Read::WORD},
    {0x33972, Read::W32},         {0x33978, Read::LONG},        {0x339E9, Read::BYTE},
    {0x33AC6, Read::W32},         {0x33ACC, Read::W32},         {0x33AD2, Read::LONG},
    {0x33AD8, Read::LONG},        {0x33AE2, Read::W32},         {0x33AE8, Read::W32},
    {0x33AEE, Read::LONG},        {0x33AF4, Read::LONG},        {0x33AFE, Read::W32},
    {0x33B06, Read::LONG},        {0x33B42, Read::W32},         {0x33B5C, Read::LONG},
    {0x33B70, Read::LONG},        {0x33BA6, Read::W32},         {0x33BAC, Read::LONG},
    {0x33BC0, Read::LONG},        {0x33D46, Read::WORD},        {0x33E8E, Read::WORD},
    {0x33FD2, Read::WORD},        {0x34017, Read::SIGNED_BYTE}, {0x345F6, Read::W32},
    {0x345D0, Read::LONG},        {0x345E4, Read::LONG},        {0x34044, Read::W32},
    {0x34092, Read::W32},         {0x340FF, Read::BYTE},        {0x34127, Read::BYTE},
    {0x3459F, Read::SIGNED_BYTE}, {0x345B9, Read::SIGNED_BYTE}, {0x34626, Read::WORD},
    {0x34632, Read::WORD},        {0x1E49E, Read::W32},         {0x1E4B0, Read::W32},
    {0x1E4BC, Read::W32},         {0x1E57C, Read::W32},         {0x1E58C, Read::WORD},
    {0x1F1EC, Read::W32},         {0x1EFD0, Read::W32},         {0x1F042, Read::WORD},
    {0x1F076, Read::WORD},        {0x1F2D8, Read::W32},         {0x1F2E4, Read::W32},
    {0x1F342, Read::W32},         {0x1F346, Read::W32},         {0x1F414, Read::WORD},
    {0x1F424, Read::WORD},        {0x1F366, Read::W32},         {0x338A2, Read::WORD},
    {0x337D3, Read::BYTE},        {0x33C7C, Read::WORD},        {0x1F088, Read::WORD},
    {0x1F098, Read::WORD},        {0x1F124, Read::WORD},        {0x1F134, Read::WORD},
    {0x1F18E, Read::WORD},        {0x1F0BE, Read::WORD},        {0x1F108, Read::WORD},
    {0x1EF02, Read::W32},         {0x1EF3A, Read::WORD},        {0x37D72, Read::WORD},
    {0x37D6A, Read::W32},         {0x37D8E, Read::LONG},        {0x331FB, Read::BYTE},
    {0x34E3, Read::BYTE},
});

// The slot of a constant; a compile error for an address not in the list.
consteval std::size_t constant_slot(std::uint32_t address) {
    for (std::size_t i = 0; i < CONSTANTS.size(); ++i)
        if (CONSTANTS[i].address == address) return i;
    throw "not a constant of the round-7 boss";
}

struct Frame {
    std::uint16_t mapping = 0;
    std::uint16_t duration = 1;

    friend bool operator==(const Frame&, const Frame&) = default;
};
using Animation = std::vector<Frame>;

struct Box {
    std::int32_t dx = 0, dy = 0;
    std::uint8_t width = 0, height = 0;

    friend bool operator==(const Box&, const Box&) = default;
};

struct EnergyEntry {
    std::uint8_t direction = 0;
    std::uint16_t mapping = 0;

    friend bool operator==(const EnergyEntry&, const EnergyEntry&) = default;
};

// (first word, second word, third word, fourth word) as (32-bit, 32-bit,
// 16-bit, 32-bit): the attacks read them as offsets, speeds or a direction
// and shift.
struct SpawnPoint {
    std::int32_t first = 0, second = 0;
    std::uint16_t third = 0;
    std::int32_t fourth = 0;

    friend bool operator==(const SpawnPoint&, const SpawnPoint&) = default;
};

// A point of the point table: two signed bytes and two signed words.
struct TablePoint {
    std::int32_t byte_a = 0, byte_b = 0, word_a = 0, word_b = 0;

    friend bool operator==(const TablePoint&, const TablePoint&) = default;
};

// One debris piece of a burst weapon: a sine-table angle and a shift.
struct BurstPiece {
    std::int32_t angle = 0;
    std::int32_t shift = 0;

    friend bool operator==(const BurstPiece&, const BurstPiece&) = default;
};

class Boss7 final : public enemies::Behavior {
public:
    std::uint16_t frame_base = 0;
    std::vector<Animation> animations;
    std::array<std::uint8_t, 32> sound_bytes{};
    std::vector<std::uint8_t> sequence;
    std::array<TablePoint, 3> point_table{};
    std::array<Box, 8> boxes{};
    std::array<std::int32_t, 2> offset_pair{};
    std::array<EnergyEntry, ENERGY_ENTRIES> energy_table{};
    std::array<std::int32_t, 8> spread{};
    std::array<std::uint8_t, REACTION_COUNT> reactions{};
    Colours start_palette{};
    Colours flash_palette{};
    std::vector<Pair> half_turn;
    std::array<std::int32_t, CONSTANTS.size()> constants{};
    std::uint8_t attack_damage = 0, trail_damage = 0, echo_damage = 0, energy_shot_damage = 0, chain_damage = 0,
                 weapon_damage = 0;
    std::array<std::pair<std::uint16_t, std::uint16_t>, 3> pieces_small{};
    std::array<std::pair<std::uint16_t, std::uint16_t>, 8> pieces{};
    std::array<SpawnPoint, 8> spawn_points{};
    std::vector<std::pair<std::uint16_t, std::uint16_t>> burst_frames;
    std::int32_t death_animation_word = 0;
    std::int32_t dash_speed = 0;
    std::uint16_t dash_mapping = 0;

    // The constant read at `address`.
    template <std::uint32_t Address>
    std::int32_t k() const {
        constexpr std::size_t slot = constant_slot(Address);
        return constants[slot];
    }
    // A word constant as the word it is.
    template <std::uint32_t Address>
    std::uint16_t w() const {
        return static_cast<std::uint16_t>(k<Address>());
    }
    // The low byte of a byte or word constant: a sound index.
    template <std::uint32_t Address>
    std::uint8_t b() const {
        return static_cast<std::uint8_t>(k<Address>());
    }

    // Named constants.
    std::uint16_t start_mapping() const { return w<0x331A2>(); }
    std::int32_t home_offset() const { return k<0x33182>(); }
    std::int32_t arena_width() const { return k<0x346A2>(); }
    std::int32_t start_gravity() const { return k<0x33190>(); }
    std::int32_t start_animation() const { return k<0x3319C>(); }
    std::int32_t start_stamina() const { return k<0x331A9>(); }
    std::int32_t decide_time() const { return k<0x33234>(); }
    std::int32_t near_distance() const { return k<0x33288>(); }
    std::int32_t near_animation() const { return k<0x33294>(); }
    std::int32_t far_distance() const { return k<0x344A2>(); }
    std::int32_t lunge_distance() const { return k<0x34438>(); }
    std::int32_t lunge_animation() const { return k<0x34468>(); }
    std::int32_t retreat_distance() const { return k<0x33D08>(); }
    std::int32_t white_step() const { return k<0x33D64>(); }
    std::int32_t clank_cooldown() const { return k<0x34389>(); }
    std::uint16_t parry_mapping() const { return w<0x33534>(); }
    std::int32_t recovery_animation() const { return k<0x335BE>(); }

    // Values read at addresses the routine does not name outright.
    // The death animation's number.
    std::size_t death_animation() const { return static_cast<std::size_t>(death_animation_word) / 4; }
    // The sword trail's sound.
    std::uint8_t trail_sound() const { return b<0x1E58C>(); }
    // The sword trail's echo offsets, from the point table's byte pairs.
    std::array<std::pair<std::int32_t, std::int32_t>, 3> trail_list() const;
    // A burst weapon's pieces, from the point table's word pairs.
    std::array<BurstPiece, 3> burst_list() const;
    // The second phase's effect program: its first mapping and its length.
    std::uint16_t effect_mapping() const { return w<0x1EF3A>(); }
    std::int32_t effect_ticks() const { return k<0x1EF02>(); }
    // A weapon's sound and mappings (kind 1..3).
    std::uint8_t weapon_sound(std::uint32_t kind) const { return sound_bytes[kind & 31u]; }
    std::uint16_t weapon_mapping(std::uint32_t kind, std::uint64_t age) const;

    static Result<Boss7> load(rom::Image image);

    // The animation named by an animation word; empty past the list.
    const Animation& animation(std::uint32_t word) const;
    // One step of the object's animation.
    void animate(play::objects::Enemy& object) const;
    // Pushes one energy shot of `energy_table` entry `entry`; nothing past 8.
    void energy(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint32_t entry, bool raise) const;
    // The y of the strike point nearest the boss, or the player's y − 27.
    std::int32_t parry(const enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;

    std::string label(std::uint16_t code) const override;
    void activate(enemies::ctx::Ctx& ctx, play::objects::Enemy& object,
                  const play::spawns::Spawn& spawn) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    void dying(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
               const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code, std::uint8_t weapon) const override;

    // Parts of the tick, public for their tests.
    void prologue(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void run_routine(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void attack(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void run_program(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // What one tick of an attached-object program works with: the program
    // word (the chain turns it into the hook's), the tick count, the origin,
    // the mirroring and the program's step word. Each program answers whether
    // it is done.
    struct Program {
        std::uint32_t& state;
        std::uint32_t count;
        std::int32_t x;
        std::int32_t y;
        bool mirrored;
        std::int32_t& step;
    };
    bool trail_program(enemies::ctx::Ctx& ctx, const Program& p) const;
    bool energy_program(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, const Program& p) const;
    bool chain_program(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, const Program& p) const;
    bool hook_program(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, const Program& p) const;
    bool debris_program(enemies::ctx::Ctx& ctx, play::objects::Enemy& o, const Program& p) const;
    void weapons(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void shadows(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    // A struck blade's debris flying out of (x, y).
    void burst(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

    // Shared steps of the routines.
    void face_player(const enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void knock_back(const enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void to_decide(play::objects::Enemy& object) const;
    void lunge(const enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void dash(const enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool lunge_allowed(const enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void close_attack(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void after_alternation(const enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    // Whether `reactions` marks the pose.
    bool marked(std::size_t pose) const;
    // Mode 5, unless the player is caught.
    void mode5(enemies::ctx::Ctx& ctx) const;
    static void cap_speeds(play::objects::Enemy& object);
    // `sound_bytes` entry `index`; nothing past the table.
    void play_byte(enemies::ctx::Ctx& ctx, std::uint8_t index) const;
    // A shot of the attacks at (x, y).
    bool attack_shot(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::int32_t vx, std::int32_t vy,
                     std::uint16_t mapping, std::uint8_t flip = 0) const;

private:
    void start(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void pending_hit(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void strike_test(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void guard(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void push_test(enemies::ctx::Ctx& ctx, const game::terrain::Terrain& terrain) const;
    void drop_in(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void shine(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void decide(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void parry_routine(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void phase_change(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void teleport(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void knocked_back(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void die(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void end(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;

    void step_close(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void step_lunge(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void step_dash(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void step_jump(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void step_rising(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void step_energy(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void step_dash_strike(enemies::ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

// The boss behaviour of round indexes 6 and 7.
Result<enemies::SharedBehavior> fight(rom::Image image);

}  // namespace bosses::boss7
