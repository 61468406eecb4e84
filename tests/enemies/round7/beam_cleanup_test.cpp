#include "enemies/round7/beam_cleanup.hpp"

#include <gtest/gtest.h>

namespace {

using play::objects::Projectile;

Projectile shot(std::optional<std::size_t> owner, std::uint16_t lifetime, std::int32_t x) {
    Projectile p;
    p.owner = owner;
    p.lifetime = lifetime;
    p.x = x;
    return p;
}

TEST(BeamSegments, RemovesOnlyTheOwnersTwoTickShotsKeepingOrder) {
    std::vector<Projectile> list = {
        shot(3, 2, 1),             // a segment of object 3: removed
        shot(4, 2, 2),             // another object's segment
        shot(3, 3, 3),             // object 3's shot with another lifetime
        shot(std::nullopt, 2, 4),  // an unowned shot
        shot(3, 2, 5),             // removed
        shot(0, 2, 6),             // owner index 0 is a real owner
    };
    enemies::round7::beam_cannon::remove_segments(list, 3);
    std::vector<std::int32_t> xs;
    for (const Projectile& p : list) xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<std::int32_t>{2, 3, 4, 6}));

    enemies::round7::beam_cannon::remove_segments(list, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back().x, 4);
}

}  // namespace
