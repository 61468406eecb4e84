#include "combat/stage_objects/hazards.hpp"

#include <gtest/gtest.h>

#include "support/cart_combat.hpp"

namespace {

using stage::id::StageId;
namespace sc = support::combat;

TEST(FlammableMetatiles, ListsByStage) {
    const auto& image = sc::default_build().image;
    struct Case {
        StageId stage;
        std::vector<std::uint8_t> metatiles;
    };
    const Case cases[] = {
        // A zero byte ends the list.
        {{1, 1, 0}, {5, 9}},
        // Eight bytes at most, although the next byte is not zero.
        {{1, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        // An index byte of 0: nothing burns.
        {{1, 3, 0}, {}},
        {{7, 3, 0}, {}},
    };
    for (const Case& c : cases) {
        const auto list = stage_objects::hazards::flammable_metatiles(image, c.stage);
        ASSERT_TRUE(list) << list.error();
        EXPECT_EQ(*list, c.metatiles) << int{c.stage.round} << "-" << int{c.stage.substage};
    }
}

TEST(FlammableMetatiles, TruncatedBytes) {
    auto image = sc::default_build().image;
    const std::span<const std::uint8_t> all(image);
    EXPECT_EQ(stage_objects::hazards::flammable_metatiles(all.first(0x374BE), StageId{1, 1, 0}).error(),
              "truncated ROM byte at $0374be");
    // List 255 lies at $37C9E: cut inside it.
    image[0x374BE] = 0xFF;
    image[0x37C9E] = 3;
    image[0x37C9F] = 4;
    EXPECT_EQ(stage_objects::hazards::flammable_metatiles(all.first(0x37CA0), StageId{1, 1, 0}).error(),
              "truncated ROM byte at $037ca0");
    EXPECT_EQ(*stage_objects::hazards::flammable_metatiles(all.first(0x37CA1), StageId{1, 1, 0}),
              (std::vector<std::uint8_t>{3, 4}));
}

}  // namespace
