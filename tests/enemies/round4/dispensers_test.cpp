// The round's two invisible dispensers: the squadron and the flotsam.

#include <gtest/gtest.h>

#include "enemies/round4/flotsam.hpp"
#include "enemies/round4/squadron.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/round4.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using play::objects::Effect;
using play::objects::Projectile;
using enemies::round4::Mines;
using enemies::round4::flotsam::Flotsam;
using enemies::round4::jets::Squadron;

// Loaded once, on first use, from the preset image, and shared by both dispensers' loads; the
// dereference expects the load to succeed.
const Mines& mines() {
    static const Mines m = *Mines::load(support::preset_image("enemy-data"));
    return m;
}

// The preset's squadron: members of code $60 (formation 0) or $70
// (formation 2) at camera + (330, 16 k + 20), 2 px a tick to the left,
// mapping 1040, one every 6 ticks.
const Squadron& squadron() {
    static const Squadron s = *Squadron::load(support::preset_image("enemy-data"), mines());
    return s;
}

// The preset's flotsam: triggers 100, 200, 300; mines of mapping 1010 at
// camera + (330, 150), art word $A400.
const Flotsam& flotsam() {
    static const Flotsam f = *Flotsam::load(support::preset_image("enemy-data"), mines());
    return f;
}

struct SquadronRun : support::enemies::KindRun {
    // In every case here, the low four bits of the flags are the member count. The flags are
    // copied into work[0] with bit 0x8000 set, and health_minus_one 4 gives each member health 5.
    SquadronRun(const Squadron& behaviour, std::uint16_t flags) : KindRun(behaviour) {
        spawn.flags = flags;
        spawn.health_minus_one = 4;
        o.work[0] = flags | 0x8000;
        camera_x = 1000;
        camera_y = 10;
    }
    // The ticks on which a member was queued.
    std::vector<int> members(int ticks) {
        std::vector<int> at;
        for (int t = 0; t < ticks; ++t) {
            const std::size_t before = h.children.size();
            tick();
            // Age is advanced by hand after each tick because formation 2 picks its row from the
            // age's low bit.
            ++o.age;
            if (h.children.size() > before) at.push_back(t);
        }
        return at;
    }
};

TEST(Round4Squadron, SendsItsMembersOneEveryIntervalPlusOneTicks) {
    SquadronRun r(squadron(), 0x4003);
    r.h.graphics_bases[0x70] = 0x2380;
    // An interval of 5 queues a member every 6 ticks, starting on tick 5: 5, 11, 17.
    EXPECT_EQ(r.members(30), (std::vector<int>{5, 11, 17}));
    EXPECT_FALSE(r.o.live());
    ASSERT_EQ(r.h.children.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const enemies::Child& c = r.h.children[k];
        EXPECT_EQ(c.code, 0x60);
        // Members appear at camera x + 330 = 1330, and rows count down from 2 to 0 as they are
        // sent. The art base 0x2380 gains bit 15 to give 0xA380.
        EXPECT_EQ(c.enemy.x, 1330);
        EXPECT_EQ(c.enemy.y, 10 + 16 * static_cast<std::int32_t>(2 - k) + 20);
        EXPECT_EQ(c.enemy.vx, -0x20000);
        EXPECT_EQ(c.enemy.art_word, std::uint16_t{0xA380});
        EXPECT_EQ(c.enemy.facing, 1);
        EXPECT_EQ(c.enemy.mapping, 1040);
        EXPECT_EQ(c.enemy.health, 5);
        EXPECT_EQ(c.enemy.work[1], static_cast<std::int32_t>(2 - k));
    }
}

TEST(Round4Squadron, FormationTwoAlternatesTwoRowsAndSendsTheOtherCode) {
    // The age's low bit picks row 2 or 3.
    for (const std::uint64_t age : {0u, 1u}) {
        SquadronRun r(squadron(), 0x0012);
        r.o.age = age;
        r.members(20);
        ASSERT_EQ(r.h.children.size(), 2u);
        EXPECT_EQ(r.h.children[0].code, 0x70);
        // The first member arrives on tick 5, so its row is 2 + (age + 5) % 2, and the second
        // member uses the same row.
        EXPECT_EQ(r.h.children[0].enemy.y, 10 + 16 * static_cast<std::int32_t>(2 + (age + 5) % 2) + 20);
        EXPECT_EQ(r.h.children[1].enemy.y, r.h.children[0].enemy.y);
    }
}

TEST(Round4Squadron, EdgeCases) {
    // No members: done on the first update.
    SquadronRun none(squadron(), 0x0000);
    none.tick();
    EXPECT_FALSE(none.o.live());
    EXPECT_TRUE(none.h.children.empty());
    // Interval 0: one a tick.
    support::enemies::round4::Round4 d = support::enemies::round4::default_round4();
    d.squadron.interval = 0;
    const Squadron quick = *Squadron::load(support::enemies::round4::image_with(d), mines());
    SquadronRun fast(quick, 0x0003);
    EXPECT_EQ(fast.members(10), (std::vector<int>{0, 1, 2}));
    // A refused member is lost.
    SquadronRun full(squadron(), 0x0002);
    // Twelve queued children make the harness refuse the first member, which is lost: work[0]
    // drops to 1 and the later member still follows at tick 5.
    full.h.children.resize(12);
    full.members(6);
    EXPECT_EQ(full.h.children.size(), 12u);
    EXPECT_EQ(full.o.work[0], 1);
    full.h.children.clear();
    EXPECT_EQ(full.members(10), (std::vector<int>{5}));
    EXPECT_FALSE(full.o.live());
}

struct FlotsamRun : support::enemies::KindRun {
    FlotsamRun() : KindRun(flotsam()) {}
};

TEST(Round4Flotsam, ReleasesADriftingMineForEachTriggerBehindTheCamera) {
    FlotsamRun r;
    r.camera_x = 250;
    r.h.random = 7;
    // Camera x 250 has passed triggers 100 and 200 but not 300, so two mines are released and
    // work[0] counts 2.
    r.ticks(4);
    ASSERT_EQ(r.h.projectiles.size(), 2u);
    EXPECT_EQ(r.o.work[0], 2);
    std::uint16_t random = 7;
    for (const Projectile& p : r.h.projectiles) {
        random = static_cast<std::uint16_t>(5 * random + 1);
        EXPECT_EQ(p.owner, 0u);
        // Each mine appears at camera x + 330 = 580, and its vx is the low 15 bits of a fresh 5r +
        // 1 draw.
        EXPECT_EQ(p.x, 580);
        EXPECT_EQ(p.y, 150);
        EXPECT_EQ(p.mapping, 1010);
        EXPECT_EQ(p.vx, random & 0x7FFF);
        EXPECT_EQ(p.step_x, 0);
        EXPECT_EQ(p.contact_damage, mines().damage);
        EXPECT_TRUE(p.burst);
        EXPECT_EQ(p.pass_through, 1);
        EXPECT_EQ(p.left_cull, 1);
        EXPECT_EQ(p.priority, 1);  // the art word's bit 15
    }
    EXPECT_TRUE(r.h.effects.empty());
    // Passing trigger 300 releases the last mine; the tick after that ends the dispenser.
    r.camera_x = 301;
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 3u);
    EXPECT_TRUE(r.o.live());
    r.tick();
    EXPECT_FALSE(r.o.live());
}

TEST(Round4Flotsam, AtTheWaterLineTheMineFloatsAtOnceWithASplash) {
    FlotsamRun r;
    r.camera_x = 150;
    r.camera_y = 30;  // 180: the water line
    r.tick();
    ASSERT_EQ(r.h.projectiles.size(), 1u);
    const Projectile& p = r.h.projectiles[0];
    EXPECT_EQ(p.mapping, 1011);
    EXPECT_EQ(p.step_x, -8);
    EXPECT_EQ(p.vx, 0);
    ASSERT_EQ(r.h.effects.size(), 1u);
    // The splash is placed 4 px left of and 8 px above the mine, which starts at camera x + 330 =
    // 480.
    EXPECT_EQ(r.h.effects[0].x, 480 - 4);
    EXPECT_EQ(r.h.effects[0].y, 180 - 8);
    EXPECT_EQ(r.h.effects[0].kind, 23);
    EXPECT_EQ(r.h.effects[0].count, 12);
}

TEST(Round4Flotsam, ARefusedMineConsumesItsTriggerAndAnEmptyListEndsIt) {
    FlotsamRun r;
    r.camera_x = 150;
    // Eight enemy shots fill the projectile cap, so the first mine is refused but its trigger
    // still counts as used: work[0] reaches 1 and no mine follows once room frees up.
    for (int k = 0; k < 8; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    EXPECT_EQ(r.o.work[0], 1);
    r.h.projectiles.clear();
    r.tick();
    EXPECT_TRUE(r.h.projectiles.empty());

    support::enemies::round4::Round4 d = support::enemies::round4::default_round4();
    d.flotsam.triggers.clear();
    const Flotsam empty = *Flotsam::load(support::enemies::round4::image_with(d), mines());
    // With an empty trigger list, the flotsam ends on its first update.
    support::enemies::KindRun e(empty);
    e.tick();
    EXPECT_FALSE(e.o.live());
}

}  // namespace
