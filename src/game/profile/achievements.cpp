/*
 * Holds the 49 achievement rows and the pure rules that each turn a snapshot of the run into a
 * mask of candidate bits, where bit n stands for row n. The rules read only their arguments and
 * the constant tables below, so the tracking step and the round-clear tally can call them in any
 * order and OR the masks together. Hidden areas and the round 4 extra life are rectangles in
 * substage 2, tested by Area::holds.
 */
#include "game/profile/achievements.hpp"

#include <algorithm>

namespace profile {

// Each row must stay at the index in its trailing comment, because the rules hard-code those
// numbers: 23 + round for rows 24 to 30, 21 + i for rows 21 to 23.
const std::array<Achievement, 49> ACHIEVEMENTS{{
    {"Vornak's Resurrection", "Clear round 1.", 5},  // 0
    {"Secret Entry", "Clear round 2.", 5},  // 1
    {"Body Weapon", "Clear round 3.", 5},  // 2
    {"Destruction", "Clear round 4.", 5},  // 3
    {"Electric Demon", "Clear round 5.", 10},  // 4
    {"Traps", "Clear round 6.", 10},  // 5
    {"The Final Confrontation", "Clear the final round.", 25},  // 6
    {"The True Tavrel", "Clear all seven rounds on Expert without continuing.", 50},  // 7
    {"Acrophobia", "Round 1 midboss: no jumps, damage, stars or magic.", 10},  // 8
    {"Spear Terror", "Round 2 midboss: no damage or magic.", 10},  // 9
    {"The Floor Is... Acid?", "Round 3 midboss: stay off the floor; no damage or magic.", 10},  // 10
    {"Surfing Is a Martial Art", "Round 4 midboss: board attacks only; magic except Mijin is allowed.", 10},  // 11
    {"Iron Frame, Crimson Flames", "Round 5 midboss: death kicks only; no damage or magic.", 10},  // 12
    {"Feathered Freak", "Round 6 midboss: no damage or magic.", 10},  // 13
    {"Clash in the Caverns", "Round 1 boss: no damage, stars or magic.", 10},  // 14
    {"Brain Surgery", "Round 2 boss: no damage or magic.", 25},  // 15
    {"Great and Grotesque", "Round 3 boss: no damage or magic.", 25},  // 16
    {"Hydro-Plane", "Round 4 boss: no damage or magic.", 25},  // 17
    {"Mecha-Gone-Zilla", "Round 5 boss: no damage or magic.", 25},  // 18
    {"Ex-Vornak-ing Expectations", "Round 6 boss: no damage or magic.", 25},  // 19
    {"At Death's Dimension", "Final boss: no damage or magic.", 50},  // 20
    {"Shuriken Collector", "Carry 100 stars above your starting stock.", 2},  // 21
    {"Shuriken Prepper", "Carry 200 stars above your starting stock.", 5},  // 22
    {"Shuriken Hoarder", "Carry 300 stars above your starting stock.", 10},  // 23
    {"Nix on Ninjutsu I", "Clear round 1 without magic.", 5},  // 24
    {"Nix on Ninjutsu II", "Clear round 2 without magic.", 10},  // 25
    {"Nix on Ninjutsu III", "Clear round 3 without magic.", 10},  // 26
    {"Nix on Ninjutsu IV", "Clear round 4 without magic.", 10},  // 27
    {"Nix on Ninjutsu V", "Clear round 5 without magic.", 10},  // 28
    {"Nix on Ninjutsu VI", "Clear round 6 without magic.", 10},  // 29
    {"Nix on Ninjutsu VII", "Clear round 7 without magic.", 25},  // 30
    {"Ninjits-who?", "Clear all seven rounds without magic.", 25},  // 31
    {"Technically Terrific", "Clear a round at maximum health.", 10},  // 32
    {"Hold Your Fire", "Start a round with 10 or more stars; clear it without throwing.", 10},  // 33
    {"Perfect Assassin", "Clear a round without damage, stars or magic.", 25},  // 34
    {"Art of Self-Preservation", "Build your spare lives up to nine on Expert.", 10},  // 35
    {"Genin's Marks", "Reach 50,000 points on Normal, Hard or Expert.", 3},  // 36
    {"Chunin's Marks", "Reach 150,000 points on Normal, Hard or Expert.", 5},  // 37
    {"Jonin's Marks", "Reach 300,000 points on Normal, Hard or Expert.", 10},  // 38
    {"Sorvane Secrets I", "Explore the first hidden area in round 1.", 3},  // 39
    {"Sorvane Secrets II", "Explore the second hidden area in round 1.", 3},  // 40
    {"Sorvane Secrets III", "Explore the hidden area in round 2.", 4},  // 41
    {"Sorvane Secrets IV", "Explore the hidden area in round 3.", 3},  // 42
    {"Sorvane Secrets V", "Collect the extra life in round 4's hidden area.", 5},  // 43
    {"Sorvane Secrets VI", "Explore the first hidden area in round 5.", 3},  // 44
    {"Sorvane Secrets VII", "Explore the second hidden area in round 5.", 3},  // 45
    {"Sorvane Secrets VIII", "Explore the third hidden area in round 5.", 4},  // 46
    {"Sorvane Secrets IX", "Explore the fourth hidden area in round 5.", 4},  // 47
    {"Sorvane Secrets X", "Explore the hidden area in round 7.", 3},  // 48
}};

std::optional<Achievement> achievement(std::uint64_t index) {
    // Any index from 49 up, however large, gives no row instead of reading past the array.
    if (index >= ACHIEVEMENTS.size()) return std::nullopt;
    return ACHIEVEMENTS[index];
}

namespace rules {

namespace {

// One bit per round in run.cleared, bit 0 for round 1; 0x7F means rounds 1 to 7 are all set.
constexpr std::uint8_t ALL_ROUNDS = 0x7F;
// A stock of 10 at the start of the round qualifies; 9 does not.
constexpr std::uint16_t HOLD_FIRE_STOCK = 10;

// What grew since a challenge began.
struct Grew {
    // Each flag is set when the run's counter now exceeds the challenge's baseline, so a single
    // death, cast or throw during the fight counts.
    bool died, magic, stars;
};

}  // namespace

std::uint64_t round_clear(const Run& run, const RoundClear& clear) {
    // A round outside 1 to 7 earns nothing, not even its clear bit. Example: round 3 cleared
    // without magic at 8 of 8 health gives bits 2, 26 and 32.
    if (clear.round < 1 || clear.round > ROUNDS) return 0;
    std::uint64_t bits = bit(clear.round - 1u);
    if (!clear.magic_used) bits |= bit(23u + clear.round);
    // Zero health never counts as full, even when max_health is also 0.
    if (clear.health != 0 && clear.health == clear.max_health) bits |= bit(32);
    if (run.round_start_ammo >= HOLD_FIRE_STOCK && !clear.star_thrown) bits |= bit(33);
    // A perfect round also needs the run's round_died flag clear; a death in the round sets it
    // even when the clear flags do not show it.
    if (!run.round_died && !clear.star_thrown && !clear.hurt && !clear.magic_used) bits |= bit(34);
    return bits;
}

std::uint64_t final_round(const Run& run) {
    // Any round missing from cleared gives 0, even on Expert with no continues.
    if ((run.cleared & ALL_ROUNDS) != ALL_ROUNDS) return 0;
    std::uint64_t bits = 0;
    if (run.level == LEVEL_EXPERT && run.stats.continues == 0) bits |= bit(7);
    if (run.stats.ninjutsu == 0) bits |= bit(31);
    return bits;
}

std::uint64_t challenge(const Challenge& c, const Stats& now) {
    const Grew g{now.deaths > c.baseline.deaths, now.ninjutsu > c.baseline.ninjutsu,
                 now.shurikens > c.baseline.shurikens};
    bool earned = false;
    // Only the indices listed here can be earned; any other achievement number falls to default
    // and gives 0.
    switch (c.achievement) {
        // The strictest case: jumping also spoils it.
        case 8: earned = !g.died && !g.magic && !g.stars && !c.hurt && !c.jumped; break;
        case 9:
        case 13:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20: earned = !g.died && !c.hurt && !g.magic; break;
        // Touching the floor, tracked as grounded, spoils it.
        case 10: earned = !g.died && !g.magic && !c.hurt && !c.grounded; break;
        // Board attacks only: being hurt and magics other than Mijin are allowed.
        case 11: earned = c.target_hits > 0 && !c.wrong_attack && !c.mijin && !g.stars && !g.died; break;
        // At least one hit on the target, and no hit of the wrong kind.
        case 12:
            earned = c.target_hits > 0 && !c.wrong_attack && !g.died && !g.magic && !g.stars && !c.hurt;
            break;
        // Like case 8 without the jump rule.
        case 14: earned = !g.died && !g.magic && !g.stars && !c.hurt; break;
        default: break;
    }
    return earned ? bit(c.achievement) : 0;
}

std::uint64_t standing(const Run& run, const Standing& s) {
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 3; ++i) {
        // The three thresholds step by 100 above the starting stock, capped at 65535 so a 16-bit
        // stock can still reach them. Example: initial stock 50 gives 150, 250 and 350.
        const unsigned need = std::min(run.initial_ammo + 100u * (i + 1), 65535u);
        if (s.stars >= need) bits |= bit(21 + i);
    }
    // More than 8 spare lives means nine or more.
    if (run.level == LEVEL_EXPERT && s.lives > 8) bits |= bit(35);
    // Every level other than LEVEL_NORMAL counts here, not only Hard and Expert.
    if (run.level != LEVEL_NORMAL) {
        if (s.score >= 50000) bits |= bit(36);
        if (s.score >= 150000) bits |= bit(37);
        if (s.score >= 300000) bits |= bit(38);
    }
    return bits;
}

namespace {

// A rectangle of substage 2, each range from its first value up to (not
// including) its last.
struct Area {
    unsigned achievement;
    std::uint8_t round, part;
    std::int32_t x_from, x_below, y_from, y_below;

    // Only substage 2 is tested; each upper bound is exclusive.
    bool holds(const Position& p) const {
        return p.stage.round == round && p.stage.substage == 2 && p.stage.part == part && p.x >= x_from &&
               p.x < x_below && p.y >= y_from && p.y < y_below;
    }
};

// Rows read achievement, round, part, then x from and below, y from and below. Example: the first
// row covers x 800 to 943 and y 96 to 192 of round 1, part 0.
constexpr std::array<Area, 9> HIDDEN_AREAS{{
    {39, 1, 0, 800, 944, 96, 193},
    {40, 1, 2, 1664, 1744, 32, 129},
    {41, 2, 0, 768, 912, 16, 81},
    {42, 3, 0, 2624, 2816, 184, 257},
    {44, 5, 0, 32, 288, 336, 385},
    {45, 5, 1, 0, 128, 48, 97},
    {46, 5, 2, 0, 128, 64, 113},
    {47, 5, 3, 416, 496, 1584, 1649},
    {48, 7, 2, 1616, 1696, 16, 65},
}};

// The extra life (pickup kind 3) in round 4's hidden area.
constexpr Area EXTRA_LIFE{43, 4, 2, 656, 720, -64, 96};
// Only this pickup kind, taken inside EXTRA_LIFE, earns achievement 43.
constexpr std::uint8_t EXTRA_LIFE_KIND = 3;

}  // namespace

std::uint64_t hidden_areas(const Position& player) {
    // Areas are tested independently, so a position inside two rectangles would set both bits.
    std::uint64_t bits = 0;
    for (const Area& a : HIDDEN_AREAS)
        if (a.holds(player)) bits |= bit(a.achievement);
    return bits;
}

std::uint64_t pickup(const Position& at, std::uint8_t kind) {
    // Both the kind and the position must match; any other pickup gives 0.
    return kind == EXTRA_LIFE_KIND && EXTRA_LIFE.holds(at) ? bit(EXTRA_LIFE.achievement) : 0;
}

}  // namespace rules

}  // namespace profile
