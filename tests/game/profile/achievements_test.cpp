/*
 * Pins the achievement table and the rule functions that turn a run, a round clear, a challenge, a
 * standing or a position into a mask in which achievement n is bit(n). Each test builds
 * profile::Run values or rule inputs by hand and compares the whole returned mask, so any extra or
 * missing bit fails. The rows record the thresholds, inclusive bounds and disqualifying flags that
 * each rule applies.
 */
#include "game/profile/achievements.hpp"

#include <numeric>

#include <gtest/gtest.h>

namespace {

using profile::bit;

namespace rules = profile::rules;

// Besides the totals, this spot-checks names, descriptions and points at both ends of the table.
// Indices run from 0 to 48, and achievement(49) is empty.
TEST(Achievements, HasFortyNineRowsWorth590Points) {
    EXPECT_EQ(profile::ACHIEVEMENTS.size(), 49u);
    unsigned points = 0;
    for (const auto& a : profile::ACHIEVEMENTS) points += a.points;
    EXPECT_EQ(points, 590u);
    const auto floor = profile::achievement(10);
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->name, "The Floor Is... Acid?");
    EXPECT_EQ(floor->description, "Round 3 midboss: stay off the floor; no damage or magic.");
    EXPECT_EQ(profile::achievement(0)->name, "Vornak's Resurrection");
    EXPECT_EQ(profile::achievement(7)->description, "Clear all seven rounds on Expert without continuing.");
    EXPECT_EQ(profile::achievement(36)->description, "Reach 50,000 points on Normal, Hard or Expert.");
    EXPECT_EQ(profile::achievement(48)->name, "Sorvane Secrets X");
    EXPECT_EQ(profile::achievement(48)->points, 3u);
    EXPECT_FALSE(profile::achievement(49));
}

TEST(RoundClearRules, JudgeTheRoundJustCleared) {
    profile::Run run;
    run.round_start_ammo = 10;
    struct Case {
        const char* name;
        rules::RoundClear clear;
        bool round_died;
        std::uint64_t bits;
    };
    // Round r's clear sets bit r-1 and bit r+23, as rounds 1, 2, 3 and 7 show. Magic drops the
    // second of these but keeps bit 33, thrown stars keep it but drop bit 33, and a hurt or a
    // death keeps both. Bit 32 appears only in the perfect row, and rounds 0 and 8 give nothing.
    const Case cases[] = {
        {"perfect round 3", {.round = 3, .health = 8, .max_health = 8}, false,
         bit(2) | bit(26) | bit(32) | bit(33) | bit(34)},
        {"magic in the round", {.round = 3, .health = 4, .max_health = 8, .magic_used = true}, false,
         bit(2) | bit(33)},
        {"stars thrown", {.round = 1, .health = 4, .max_health = 8, .star_thrown = true}, false, bit(0) | bit(24)},
        {"hurt", {.round = 7, .health = 4, .max_health = 8, .hurt = true}, false, bit(6) | bit(30) | bit(33)},
        {"died in the round", {.round = 2, .health = 4, .max_health = 8}, true, bit(1) | bit(25) | bit(33)},
        {"no health is not full health", {.round = 2, .health = 0, .max_health = 0}, false,
         bit(1) | bit(25) | bit(33) | bit(34)},
        {"round 0", {.round = 0}, false, 0},
        {"round 8", {.round = 8}, false, 0},
    };
    for (const Case& c : cases) {
        run.round_died = c.round_died;
        EXPECT_EQ(rules::round_clear(run, c.clear), c.bits) << c.name;
    }
    run.round_died = false;
    // round_start_ammo takes part in the judgement. With 10, health 4 of 8 loses bit 34; lowered
    // to 9, health 1 of 2 earns it.
    run.round_start_ammo = 9;
    EXPECT_EQ(rules::round_clear(run, {.round = 1, .health = 1, .max_health = 2}), bit(0) | bit(24) | bit(34));
}

// Bit 7 needs level 3, all seven cleared bits (127) and no continues. Ninjutsu costs only bit 31,
// level 2 gives bit 31 alone, and a run without cleared bit 0 (126) earns neither.
TEST(FinalRules, NeedAllSevenRoundsInTheRun) {
    profile::Run run;
    run.level = 3;
    run.cleared = 127;
    EXPECT_EQ(rules::final_round(run), bit(7) | bit(31));
    run.stats.ninjutsu = 1;
    EXPECT_EQ(rules::final_round(run), bit(7));
    run.stats.continues = 1;
    EXPECT_EQ(rules::final_round(run), 0u);
    run.stats = {};
    run.level = 2;
    EXPECT_EQ(rules::final_round(run), bit(31));
    run.level = 3;
    run.cleared = 126;  // began in round 2
    EXPECT_EQ(rules::final_round(run), 0u);
}

TEST(ChallengeRules, JudgeWhatGrewAndTheFlags) {
    profile::Stats base{.deaths = 1, .shurikens = 5, .ninjutsu = 2};
    // Copies the baseline with one counter, chosen by pointer to member, raised by one, standing
    // for that counter having grown during the challenge.
    auto grown = [&](std::uint64_t profile::Stats::*member) {
        profile::Stats s = base;
        ++(s.*member);
        return s;
    };
    // Builds a challenge for the given achievement over the shared baseline and lets the lambda
    // set its flags. A success must return exactly bit(achievement).
    auto with = [&](unsigned achievement, auto set) {
        profile::Challenge c{.baseline = base, .achievement = static_cast<std::uint8_t>(achievement)};
        set(c);
        return c;
    };
    auto nothing = [](profile::Challenge&) {};
    auto hit = [](profile::Challenge& c) { c.target_hits = 1; };
    struct Case {
        const char* name;
        profile::Challenge challenge;
        profile::Stats now;
        bool earned;
    };
    // 8 forbids jumps and stars; 9 allows stars but not a hurt; 10 forbids staying grounded but
    // allows jumps; 11 needs a target hit, allows hurt and magic, and forbids Mijin, stars and a
    // wrong attack; 12 needs a hit and forbids hurt and magic; 14 forbids stars, 16 a death and 20
    // magic; 13 allows jumps; 21 never earns.
    const Case cases[] = {
        {"8 clean", with(8, nothing), base, true},
        {"8 jumped", with(8, [](auto& c) { c.jumped = true; }), base, false},
        {"8 stars", with(8, nothing), grown(&profile::Stats::shurikens), false},
        {"9 stars allowed", with(9, nothing), grown(&profile::Stats::shurikens), true},
        {"9 hurt", with(9, [](auto& c) { c.hurt = true; }), base, false},
        {"20 magic", with(20, nothing), grown(&profile::Stats::ninjutsu), false},
        {"16 died", with(16, nothing), grown(&profile::Stats::deaths), false},
        {"10 grounded", with(10, [](auto& c) { c.grounded = true; }), base, false},
        {"10 jumped allowed", with(10, [](auto& c) { c.jumped = true; }), base, true},
        {"11 needs a hit", with(11, nothing), base, false},
        {"11 hurt and magic allowed", with(11, [](auto& c) { c.target_hits = 2; c.hurt = true; }),
         grown(&profile::Stats::ninjutsu), true},
        {"11 Mijin", with(11, [](auto& c) { c.target_hits = 2; c.mijin = true; }), base, false},
        {"11 stars", with(11, hit), grown(&profile::Stats::shurikens), false},
        {"11 wrong attack", with(11, [](auto& c) { c.target_hits = 1; c.wrong_attack = true; }), base, false},
        {"12 clean", with(12, hit), base, true},
        {"12 hurt", with(12, [](auto& c) { c.target_hits = 1; c.hurt = true; }), base, false},
        {"12 magic", with(12, hit), grown(&profile::Stats::ninjutsu), false},
        {"14 stars", with(14, nothing), grown(&profile::Stats::shurikens), false},
        {"14 clean", with(14, nothing), base, true},
        {"13 jumped allowed", with(13, [](auto& c) { c.jumped = true; c.grounded = true; }), base, true},
        {"no such challenge", with(21, nothing), base, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::challenge(c.challenge, c.now), c.earned ? bit(c.challenge.achievement) : 0u) << c.name;
}

TEST(StandingRules, JudgeStockLivesAndScore) {
    struct Case {
        const char* name;
        std::uint8_t level;
        std::uint16_t initial_ammo;
        rules::Standing standing;
        std::uint64_t bits;
    };
    // Bits 21, 22 and 23 need stars 100, 200 and 300 above initial_ammo, with the sum capped at
    // 65535. For example 65500 + 100 caps to 65535, so 65535 stars earn all three and 65534 none.
    // Bit 35 needs nine lives on level 3. Score bits 36, 37 and 38 start at 50000, 150000 and
    // 300000 on levels 0, 2 and 3, but not on level 1.
    const Case cases[] = {
        {"nothing yet", 0, 20, {.stars = 119}, 0},
        {"100 over", 0, 20, {.stars = 120}, bit(21)},
        {"300 over", 0, 20, {.stars = 320}, bit(21) | bit(22) | bit(23)},
        {"sums capped at 65535", 0, 65500, {.stars = 65535}, bit(21) | bit(22) | bit(23)},
        {"just short of the cap", 0, 65500, {.stars = 65534}, 0},
        {"nine lives on Expert", 3, 0, {.lives = 9}, bit(35)},
        {"eight lives on Expert", 3, 0, {.lives = 8}, 0},
        {"nine lives on Hard", 2, 0, {.lives = 9}, 0},
        {"50000 points", 0, 0, {.score = 50000}, bit(36)},
        {"149999 points", 2, 0, {.score = 149999}, bit(36)},
        {"150000 points", 3, 0, {.score = 150000}, bit(36) | bit(37)},
        {"300000 points", 0, 0, {.score = 300000}, bit(36) | bit(37) | bit(38)},
        {"no score marks on level 1", 1, 0, {.stars = 100, .score = 300000}, bit(21)},
    };
    for (const Case& c : cases) {
        profile::Run run;
        run.level = c.level;
        run.initial_ammo = c.initial_ammo;
        EXPECT_EQ(rules::standing(run, c.standing), c.bits) << c.name;
    }
}

TEST(HiddenAreaRules, CountFromTheFirstValueUpToTheLast) {
    struct Case {
        stage::id::StageId stage;
        std::int32_t x, y;
        std::uint64_t bits;
    };
    // The first six rows pin an inclusive box in stage {1, 2, 0}: x 800 to 943, y 96 to 192. The
    // other stages test single points, each with its own bit from 39 to 48 except 43. The same
    // place in a neighbouring stage id gives nothing.
    const Case cases[] = {
        {{1, 2, 0}, 943, 96, bit(39)},
        {{1, 2, 0}, 944, 96, 0},
        {{1, 2, 0}, 800, 192, bit(39)},
        {{1, 2, 0}, 799, 100, 0},
        {{1, 2, 0}, 900, 193, 0},
        {{1, 2, 0}, 900, 95, 0},
        {{1, 1, 0}, 900, 100, 0},
        {{1, 2, 1}, 900, 100, 0},
        {{1, 2, 2}, 1664, 32, bit(40)},
        {{2, 2, 0}, 911, 80, bit(41)},
        {{3, 2, 0}, 2624, 256, bit(42)},
        {{5, 2, 0}, 32, 336, bit(44)},
        {{5, 2, 1}, 127, 96, bit(45)},
        {{5, 2, 2}, 0, 64, bit(46)},
        {{5, 2, 3}, 495, 1648, bit(47)},
        {{7, 2, 2}, 1695, 16, bit(48)},
        {{7, 2, 2}, 1696, 16, 0},
        {{4, 2, 2}, 700, 0, 0},  // the extra life's area counts only for its pickup
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::hidden_areas({c.stage, c.x, c.y}), c.bits) << fmt::format("{} at {},{}", c.stage, c.x, c.y);
}

// Bit 43 needs stage {4, 2, 2}, x 656 to 719 and y -64 to 95, all inclusive, and 3 as the second
// argument. Passing 2, or any neighbouring stage id, gives nothing.
TEST(PickupRule, CountsTheExtraLifeInRound4sHiddenArea) {
    const stage::id::StageId stage{4, 2, 2};
    EXPECT_EQ(rules::pickup({stage, 656, -64}, 3), bit(43));
    EXPECT_EQ(rules::pickup({stage, 719, 95}, 3), bit(43));
    EXPECT_EQ(rules::pickup({stage, 720, 0}, 3), 0u);
    EXPECT_EQ(rules::pickup({stage, 700, 96}, 3), 0u);
    EXPECT_EQ(rules::pickup({stage, 700, -65}, 3), 0u);
    EXPECT_EQ(rules::pickup({stage, 700, 0}, 2), 0u);
    EXPECT_EQ(rules::pickup({{4, 2, 1}, 700, 0}, 3), 0u);
    EXPECT_EQ(rules::pickup({{4, 1, 2}, 700, 0}, 3), 0u);
}

}  // namespace
