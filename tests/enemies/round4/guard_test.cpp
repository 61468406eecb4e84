#include "enemies/round4/guard.hpp"

#include <gtest/gtest.h>

#include "play/hits.hpp"
#include "sound/sound_events.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/round4.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::hits::PaletteOp;
using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
using enemies::round4::Mines;
using enemies::round4::escort::Escort;
using enemies::round4::guard::Guard;
namespace signals = play::hits::signals;

const Mines& mines() {
    static const Mines m = *Mines::load(support::preset_image("enemy-data"));
    return m;
}

// The preset's boat (support/cart/enemy_presets/round4.cpp): enters at camera + (160, -40)
// as 975 at $8000, drops in at camera x + 200 as 978, glides past y 80, sits
// on the water at 170, two bombs a pass, exposed as 980, throws mines (983,
// from (8, -16) at -3 px) that burst into three shots (984), damage 5; flash
// 6 ticks of $0EEE, colour set s = (health - 1) / 5 with colours $s00 + 2 i
// + 2.
const Guard& guard() {
    static const Guard g = *Guard::load(support::preset_image("enemy-data"), mines());
    return g;
}

// Reads the music command stored at the given address of the preset image's event table; the
// dereference expects one to be there.
std::uint8_t music(std::uint32_t at) {
    return *sound_events::Table::command_at(sound_events::Table::Music, support::preset_image("enemy-data"), at);
}

struct GuardRun : support::enemies::KindRun {
    // The boat's spawn point is unused here because it enters relative to the camera at x 1000.
    // The player is 100 px ahead, and health 20 selects colour set (20 - 1) / 5 = 3.
    explicit GuardRun(const Guard& boat = guard()) : KindRun(boat, 0, 0) {
        camera_x = 1000;
        player_x = 1100;
        player_y = 150;
        o.health = 20;
    }
    // A boat on the water at (x, 170) in `routine`.
    void afloat(std::uint16_t routine, std::int32_t x = 1150) {
        tick();
        o.routine = routine;
        o.x = x;
        o.y = 170;
        o.vx = o.vy = o.ax = o.ay = 0;
        h.effects.clear();
        h.signals.clear();
        h.sounds.clear();
    }
    std::vector<PaletteOp> palette() const {
        std::vector<PaletteOp> out;
        for (const auto& s : h.signals)
            if (const auto p = play::hits::read<signals::Palette>(s)) out.push_back(p->op);
        return out;
    }
    std::size_t count(std::uint8_t tag) const {
        std::size_t n = 0;
        for (const auto& s : h.signals) n += s.tag() == tag;
        return n;
    }
};

TEST(Round4Guard, ComesIntoViewWithItsPaletteEscortsAndSound) {
    GuardRun r;
    r.tick();
    // The entry point is camera x + 160 = 1160 at y -40; the two escorts are placed 10 px above
    // and 10 px below it, at y -50 and -30.
    EXPECT_EQ(r.o.x, 1160);
    EXPECT_EQ(r.o.y, -40);
    EXPECT_EQ(r.o.mapping, 975);
    EXPECT_EQ(r.o.art_word, std::uint16_t{0});
    EXPECT_EQ(r.o.vx, 0x8000);
    EXPECT_EQ(r.o.work[1], -1);
    EXPECT_EQ(r.o.hit_routine, Guard::HURT);
    EXPECT_EQ(r.o.kill_routine, Guard::KILLED);
    EXPECT_EQ(r.count(signals::RidingStop::TAG), 1u);
    // The flash counter starts at 0, so the damage colours (health 20: set 3)
    // go out once before the boat's own line is set.
    std::vector<PaletteOp> expected;
    for (std::uint8_t i = 0; i < 6; ++i)
        expected.push_back(PaletteOp::set_colour(static_cast<std::uint16_t>(0x0300 + 2 * i + 2), 1, static_cast<std::uint8_t>(2 + i)));
    PaletteOp::Colours line{};
    for (std::size_t k = 0; k < 16; ++k) line[k] = static_cast<std::uint16_t>(0x0200 + k);
    expected.push_back(PaletteOp::set_line(line, 1));
    EXPECT_EQ(r.palette(), expected);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{music(0x13FF7)}));
    ASSERT_EQ(r.h.effects.size(), 2u);
    EXPECT_EQ(r.h.effects[0].kind, Escort::KIND);
    EXPECT_EQ(r.h.effects[0].y, -50);
    EXPECT_EQ(r.h.effects[0].mapping, 963);
    EXPECT_EQ(r.h.effects[0].count, 4);  // driven once already
    EXPECT_EQ(r.h.effects[1].y, -30);
    EXPECT_EQ(r.h.effects[1].param, 0);
    EXPECT_EQ(r.h.effects[1].frame_divisor, 1);
    // A hit during the entry answers 0.
    EXPECT_EQ(guard().hit_by(r.o, 0x18, 1), 0);
}

TEST(Round4Guard, DropsInGlidesWithItsRiderAndSettlesOnTheWater) {
    GuardRun r;
    r.until(Guard::DROP_IN, 50);
    r.tick();
    // The drop-in mapping alternates between 976 and 977 with the parity of flash_timer.
    EXPECT_EQ(r.o.mapping, r.o.flash_timer % 2 != 0 ? 976 : 977);
    r.h.signals.clear();
    r.o.off_screen = 1;
    r.tick();
    r.o.off_screen = 0;
    EXPECT_EQ(r.o.routine, Guard::GLIDE);
    EXPECT_EQ(r.o.art_word, std::uint16_t{0xA300});
    EXPECT_EQ(r.o.mapping, 978);
    EXPECT_EQ(r.updated_y, 0);
    std::vector<PaletteOp> entry;
    // The entry colours are colour set 6's.
    for (std::uint8_t k = 0; k < 6; ++k) entry.push_back(PaletteOp::set_colour(static_cast<std::uint16_t>(0x0600 + 2 * k + 2), 1, static_cast<std::uint8_t>(2 + k)));
    EXPECT_EQ(r.palette(), entry);
    // until(20, 100) ticks until routine 20 is reached, allowing at most 100 ticks.
    r.until(20, 100);
    EXPECT_GT(r.updated_y, 80);
    const auto riders = [&] {
        std::size_t n = 0;
        for (const Effect& e : r.h.effects) n += e.kind == Escort::KIND && e.stage == Escort::RIDER;
        return n;
    };
    EXPECT_EQ(riders(), 1u);
    EXPECT_EQ(r.h.sounds.back(), r.h.shared.sound_table[14]);
    r.until(Guard::SETTLE, 50);
    r.tick();
    EXPECT_EQ(riders(), 0u);
    // At routine 28 the boat has reached y 170 on the water and played sound 16; one more tick
    // starts BOMBING with two bombs in work[4].
    r.until(28, 200);
    EXPECT_EQ(r.updated_y, 170);
    EXPECT_EQ(r.h.sounds.back(), r.h.shared.sound_table[16]);
    r.tick();
    EXPECT_EQ(r.o.routine, Guard::BOMBING);
    EXPECT_EQ(r.o.mapping, 979);
    EXPECT_EQ(r.o.work[4], 2);
}

TEST(Round4Guard, AHitFlashesLineOneThenShowsTheDamageColours) {
    GuardRun r;
    r.afloat(Guard::LEAVE);
    r.o.hit_result = play::objects::HIT_HURT;
    r.o.sparks = 0;
    r.tick();
    EXPECT_EQ(r.o.routine, Guard::LEAVE);
    // work[1] is the flash counter: 6 on the hit tick, with no palette change yet. It then counts
    // down through six ticks of 0x0EEE on indices 2 to 8, during which hits answer 0, and ends at
    // -1.
    EXPECT_EQ(r.o.work[1], 6);
    EXPECT_TRUE(r.palette().empty());
    std::vector<PaletteOp> flash;
    for (std::uint8_t i = 2; i <= 8; ++i) flash.push_back(PaletteOp::set_colour(0x0EEE, 1, i));
    for (int k = 0; k < 6; ++k) {
        r.h.signals.clear();
        r.tick();
        EXPECT_EQ(r.palette(), flash) << k;
        EXPECT_EQ(guard().hit_by(r.o, 0x18, 1), 0);
    }
    r.h.signals.clear();
    r.tick();
    // Health 20: set 3; index 8 keeps the flash.
    std::vector<PaletteOp> damage;
    for (std::uint8_t i = 0; i < 6; ++i) damage.push_back(PaletteOp::set_colour(static_cast<std::uint16_t>(0x0300 + 2 * i + 2), 1, static_cast<std::uint8_t>(2 + i)));
    EXPECT_EQ(r.palette(), damage);
    r.h.signals.clear();
    r.tick();
    EXPECT_TRUE(r.palette().empty());
    EXPECT_EQ(r.o.work[1], -1);
}

TEST(Round4Guard, ColourSetsByHealth) {
    EXPECT_EQ(guard().colour_set(0), 0);
    EXPECT_EQ(guard().colour_set(1), 0);
    // Sets come from (health - 1) / 5: 11 gives 2 and 32 gives 6, while 500 would give 99 and is
    // shown as 6.
    EXPECT_EQ(guard().colour_set(11), 2);
    EXPECT_EQ(guard().colour_set(32), 6);
    EXPECT_EQ(guard().colour_set(500), 6);
    // A set past the last is shown as the last.
    support::enemies::round4::Round4 d = support::enemies::round4::default_round4();
    d.guard.colour_table[4] = 9;
    const Guard odd = *Guard::load(support::enemies::round4::image_with(d), mines());
    EXPECT_EQ(odd.colour_set(5), 6);
}

TEST(Round4Guard, HitAnswers) {
    struct Case {
        std::uint16_t routine;
        std::int32_t flash;
        std::uint16_t mapping;
        std::int32_t exposed_strike;
        std::uint8_t expected;
    };
    // Routine 12 and a running flash both answer 0. In routine 36, the exposed mapping 980 answers
    // 7; mapping 979 answers 1 while work[9] is set and 3 otherwise, and routine 16 answers 3 too.
    // hit_by and hit must agree.
    for (const Case& c : {Case{12, -1, 980, 0, 0}, Case{36, 0, 980, 0, 0}, Case{36, -1, 980, 0, 7},
                          Case{36, -1, 979, 1, 1}, Case{36, -1, 979, 0, 3}, Case{16, -1, 979, 0, 3}}) {
        Enemy o;
        o.routine = c.routine;
        o.work[1] = c.flash;
        o.mapping = c.mapping;
        o.work[9] = c.exposed_strike;
        EXPECT_EQ(guard().hit_by(o, 0x18, 2), c.expected) << c.routine << " " << c.mapping;
        EXPECT_EQ(guard().hit(o), c.expected);
    }
    // The flag: a strike pending while the exposed mapping shows.
    GuardRun r;
    r.afloat(Guard::LEAVE);
    r.o.mapping = 980;
    r.o.pending_strike = combat::Strike{};
    r.tick();
    EXPECT_EQ(r.o.work[9], 1);
    r.o.pending_strike.reset();
    r.tick();
    EXPECT_EQ(r.o.work[9], 0);
}

TEST(Round4Guard, DropsBombsThatBecomeMinesThenLeavesExposed) {
    GuardRun r;
    r.afloat(Guard::BOMBING);
    r.o.work[4] = 1;
    r.o.work[5] = 0;
    // work[4] counts the bombs left and work[5] is the delay until the next one. Random 4 draws 21
    // and then 106, so the next delay is 20 + (21 & 7) = 25.
    r.h.random = 4;
    r.tick();
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    const Projectile& b = r.h.projectiles[0];
    EXPECT_EQ(b.owner, 0u);
    EXPECT_EQ(b.mapping, 940);
    EXPECT_EQ(b.y, r.updated_y + 12);
    // The first draw (21) is the next delay, the second (106) the fraction.
    EXPECT_EQ(b.vx, 0x10000 | 106);
    EXPECT_EQ(r.o.work[5], 20 + (21 & 7));
    EXPECT_EQ(b.vy, -0x20000);
    EXPECT_EQ(b.ay, 0x1000);
    EXPECT_EQ(b.left_cull, 1);
    EXPECT_TRUE(b.burst);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[20]}));
    EXPECT_EQ(r.o.work[4], 0);
    // With no bombs left and the delay cleared, the next tick switches to LEAVE with the exposed
    // mapping 980.
    r.o.work[5] = 0;
    r.tick();
    EXPECT_EQ(r.o.routine, Guard::LEAVE);
    EXPECT_EQ(r.o.mapping, 980);
    EXPECT_EQ(r.o.ax, 0xC00);
}

TEST(Round4Guard, AThrownMineStopsNearTheTopAndBurstsIntoThreeAimedShots) {
    GuardRun r;
    r.afloat(Guard::THROW);
    r.o.work[0] = 0;
    // Random 2 draws 5 * 2 + 1 = 11; work[7] takes its low six bits plus 32, which is 43.
    r.h.random = 2;
    r.tick();
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    EXPECT_EQ(r.o.routine, 60);
    EXPECT_EQ(r.o.sub_state, Guard::RISING);
    EXPECT_EQ(r.o.work[7], (11 & 0x3F) + 32);
    const std::int32_t mine_x = r.h.projectiles[0].x;
    EXPECT_NEAR(mine_x, 1158, 3);  // from the boat as it sways
    {
        const Projectile& m = r.h.projectiles[0];
        EXPECT_EQ(m.mapping, 983);
        EXPECT_EQ(m.vx, -0x30000);
        EXPECT_EQ(m.vy, -0x30000);
        EXPECT_EQ(m.contact_damage, 5);
        EXPECT_EQ(m.pass_through, 1);
        EXPECT_EQ(m.left_cull, 0);
        EXPECT_EQ(r.h.sounds.back(), r.h.shared.sound_table[18]);
    }
    r.h.projectiles[0].y = 40;  // past camera y + 43
    r.tick();
    EXPECT_EQ(r.o.sub_state, Guard::HOLDING);
    EXPECT_EQ(r.h.projectiles[0].y, 43);
    EXPECT_EQ(r.h.projectiles[0].vy, 0);
    // While holding, the mine counts 30 ticks in work[6] and keeps the player's position at hold
    // time in extra and home_y as its target.
    EXPECT_EQ(r.o.work[6], 30);
    EXPECT_EQ(r.o.extra, 1100);
    EXPECT_EQ(r.o.home_y, 150);
    r.player_x = 0;  // the target stays where it was taken
    r.ticks(30);
    EXPECT_EQ(r.h.projectiles.size(), 1u);
    const std::size_t effects = r.h.effects.size();
    r.tick();
    EXPECT_EQ(r.o.sub_state, 0);
    ASSERT_EQ(r.h.projectiles.size(), 4u);
    EXPECT_EQ(r.h.projectiles[0].alive, 0);
    EXPECT_GT(r.h.effects.size(), effects);
    // The middle shot aims at the target from the held mine, and the other two are turned 56 table
    // steps either side of it.
    const std::uint32_t aim = 4u * enemies::shared::aim_angle(r.h.shared.atan_table, 1100 - mine_x, 150 - 43);
    const std::array<std::uint32_t, 3> angles{aim - 56, aim, aim + 56};
    for (std::size_t k = 0; k < 3; ++k) {
        const Projectile& s = r.h.projectiles[1 + k];
        const std::int32_t sn = r.h.shared.sine.values[angles[k] & 0x3FF];
        const std::int32_t cs = r.h.shared.sine.values[(angles[k] + 256) & 0x3FF];
        EXPECT_EQ(s.mapping, 984);
        EXPECT_EQ(s.x, mine_x);
        EXPECT_EQ(s.y, 43);
        EXPECT_EQ(s.vx, 16 * cs + (cs & ~3)) << k;
        EXPECT_EQ(s.vy, 16 * sn) << k;
        EXPECT_EQ(s.contact_damage, 5);
    }
}

TEST(Round4Guard, AMineTheCapRefusesLeavesTheMineStateAlone) {
    GuardRun r;
    r.afloat(Guard::THROW);
    r.o.work[0] = 0;
    // Eight shots fill the cap, so the thrown mine is refused and the throw leaves sub_state at 0.
    for (int k = 0; k < 8; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    EXPECT_EQ(r.o.sub_state, 0);
    EXPECT_EQ(r.o.routine, 60);
}

TEST(Round4Guard, KilledItsMinesGoItSinksInBlastsAndEndsThePart) {
    GuardRun r;
    r.afloat(Guard::BOMBING);
    const auto shot = [](std::uint16_t mapping, std::optional<std::size_t> owner) {
        Projectile p = Projectile::enemy_shot();
        p.mapping = mapping;
        p.owner = owner;
        p.x = 1200;
        p.y = 60;
        return p;
    };
    // Only projectiles with owner 0 and mappings 983, 984 or 940 are cleared by the kill; the 941
    // projectile and the mine owned by 5 stay alive.
    r.h.projectiles = {shot(983, 0), shot(984, 0), shot(940, 0), shot(941, 0), shot(983, 5)};
    r.o.hit_result = play::objects::HIT_KILLED;
    r.o.sparks = 0;
    r.o.state = play::objects::DYING;
    r.o.lingering = 1;
    r.tick();
    EXPECT_EQ(r.marker, 6);
    EXPECT_EQ(r.o.routine, Guard::SINKING);
    std::vector<std::uint8_t> alive;
    for (const Projectile& p : r.h.projectiles) alive.push_back(p.alive);
    EXPECT_EQ(alive, (std::vector<std::uint8_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(r.o.vx, 0x4000);
    int ticks = 0;
    // The loop stops at the first NextSubstage signal, bounded at 1000 ticks, and the marker must
    // stay 6 on every tick of the sinking.
    while (r.count(signals::NextSubstage::TAG) == 0 && ticks < 1000) {
        r.tick();
        ++ticks;
        EXPECT_EQ(r.marker, 6);
    }
    EXPECT_EQ(r.o.lingering, 0);
    EXPECT_FALSE(r.o.live());
    // 25 blasts eight ticks apart, then 21 and 31 ticks of sounds.
    EXPECT_GT(ticks, 8 * 24 + 21 + 31 - 8);
    EXPECT_LT(ticks, 8 * 25 + 21 + 31 + 8);
    EXPECT_NE(std::find(r.h.sounds.begin(), r.h.sounds.end(), r.h.shared.sound_table[22]), r.h.sounds.end());
    EXPECT_EQ(r.h.sounds.back(), music(0x1438B));
}

// Runs the escort alone, with a bare boat Enemy at (200, 150); drive() calls Escort::drive once
// per step with a fresh context from the harness.
struct EscortRun {
    support::enemies::CtxHarness h;
    Enemy boat;
    EscortRun() {
        boat.x = 200;
        boat.y = 150;
    }
    void drive(int n = 1) {
        for (int k = 0; k < n; ++k) {
            auto ctx = h.ctx();
            guard().escort.drive(ctx, boat);
        }
    }
    // The two skiers are told apart by frame divisor 0 or 1; the rider is skipped. Returns null
    // once that skier is gone.
    const Effect* skier(std::uint16_t divisor) const {
        for (const Effect& e : h.effects)
            if (e.kind == Escort::KIND && e.frame_divisor == divisor && e.stage != Escort::RIDER) return &e;
        return nullptr;
    }
};

TEST(Round4Escort, SkiersWaitBrakeTurnAndLeave) {
    EscortRun r;
    auto ctx = r.h.ctx();
    guard().escort.enter(ctx, r.boat);
    r.drive(6);
    const Effect* a = r.skier(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->stage, Escort::BRAKING);
    // Skier 0 brakes from -1 px with 0x800 added, and the first drives play sound 14.
    EXPECT_EQ(a->vx, static_cast<std::int32_t>(0xFFFF0000u) + 0x800);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[14]}));
    // The second skier's turn timer is 0: it leaves its turn at once.
    r.drive(3);
    const Effect* b = r.skier(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->stage, Escort::BRAKING);
    std::vector<std::uint8_t> stages_a, stages_b;
    for (int t = 0; t < 80; ++t) {
        r.drive();
        if (const Effect* e = r.skier(0); e != nullptr && (stages_a.empty() || stages_a.back() != e->stage)) stages_a.push_back(e->stage);
        if (const Effect* e = r.skier(1); e != nullptr && (stages_b.empty() || stages_b.back() != e->stage)) stages_b.push_back(e->stage);
    }
    // Skier 0 passes through TURNING, while skier 1, whose turn timer is 0, goes straight from
    // BRAKING to LEAVING; kind-23 effects are their sprays.
    EXPECT_EQ(stages_a, (std::vector<std::uint8_t>{Escort::BRAKING, Escort::TURNING, Escort::LEAVING}));
    EXPECT_EQ(stages_b, (std::vector<std::uint8_t>{Escort::BRAKING, Escort::LEAVING}));
    std::size_t sprays = 0;
    for (const Effect& e : r.h.effects) sprays += e.kind == 23;
    EXPECT_GT(sprays, 0u);
    // Far from the view they are gone.
    auto far = r.h.ctx();
    far.camera_x = 5000;
    guard().escort.drive(far, r.boat);
    EXPECT_EQ(r.skier(0), nullptr);
    EXPECT_EQ(r.skier(1), nullptr);
}

TEST(Round4Escort, TheRiderFollowsTheBoatWithItsJitterUntilSentOff) {
    EscortRun r;
    auto ctx = r.h.ctx();
    guard().escort.glide(ctx, r.boat);
    // The rider sits at boat + (4, -24), giving (204, 126), as mapping 970.
    EXPECT_EQ(r.h.effects.at(0).x, 204);
    EXPECT_EQ(r.h.effects.at(0).y, 126);
    EXPECT_EQ(r.h.effects.at(0).mapping, 970);
    r.boat.x = 300;
    r.drive();  // param $FFFF before: odd
    // After the boat moves to x 300, the rider's x alternates between 305 and 304 on successive
    // drives.
    EXPECT_EQ(r.h.effects.at(0).x, 305);
    r.drive();
    EXPECT_EQ(r.h.effects.at(0).x, 304);
    // A count of 1 ends the rider on this drive.
    r.h.effects[0].count = 1;
    r.drive();
    EXPECT_TRUE(r.h.effects.empty());
    // Escorts whose life ended elsewhere go on the next drive.
    Effect dead = Effect::pushed(Escort::KIND);
    dead.alive = 0;
    Effect other = Effect::pushed(3);
    other.alive = 0;
    // A drive removes Escort effects that are no longer alive, but leaves dead effects of other
    // kinds in place.
    r.h.effects = {dead, other};
    r.drive();
    ASSERT_EQ(r.h.effects.size(), 1u);
    EXPECT_EQ(r.h.effects[0].kind, 3);
}

}  // namespace
