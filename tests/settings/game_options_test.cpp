/*
 * Tests for options::GameOptions and options::remap, which read game numbers and button layouts
 * out of a byte image. tables() builds a zero-filled image with known bytes at the table offsets
 * the options code reads. Each test then checks one reader against results worked out by hand from
 * those bytes. Separate cases cover reads past the end of an empty image, which count as zero, and
 * remapping held and pressed masks by layout number.
 */
#include "settings/game_options.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "input/input.hpp"

namespace {

using options::GameOptions;
using input::Button;

// Turns a Button into its bit mask so that several buttons can be combined with | in the
// expectations below.
constexpr std::uint16_t m(Button b) { return input::mask(b); }

// The option tables as a small image: starting counts 10..17, lives and
// health per level, selectors picking step entries and continue counts.
std::vector<std::uint8_t> tables() {
    // Zero-filled, so every table byte not written below reads as 0. The size must reach past
    // every offset written below, because indexing past the end of the vector is undefined.
    std::vector<std::uint8_t> image(0x9000, 0);
    // Starting counts: entry k holds 10 + k, so shurikens = 3 reads 13, as the first expectation
    // in the test below checks.
    for (std::uint8_t k = 0; k < 8; ++k) image[options::START_AMMO + k] = static_cast<std::uint8_t>(10 + k);
    // Two bytes per level, lives then health: level 0 gives {3, 8}, level 1 gives {2, 6}, level 2
    // gives {5, 16}, level 3 gives {1, 4}.
    const std::uint8_t lives_health[8] = {3, 8, 2, 6, 5, 16, 1, 4};
    for (std::uint8_t k = 0; k < 8; ++k) image[options::LIVES_HEALTH + k] = lives_health[k];
    // Level 0: entry 0, continues 7; level 1: entry 1, continues 2; level 2: entry 2; level 3: entry 3.
    const std::uint8_t selectors[4] = {0x00 | 7, 0x10 | 2, 0x20 | 3, 0x30 | 4};
    // Selectors are four bytes apart and only their first byte is set. The high nibble picks the
    // step entry and the low nibble indexes the continues table. For example, level 1's 0x12 picks
    // entry 1 and continues byte 2, which is 20 + 2 = 22.
    for (std::uint8_t l = 0; l < 4; ++l) image[options::LEVEL_SELECTORS + 4u * l] = selectors[l];
    // Each step entry is two 16-bit words. The first word's nibbles are read as thousands,
    // hundreds, tens and units, and the result is multiplied by 1000. Entry 0's 0x0020 gives 20 ×
    // 1000 = 20000. Entry 3's 0x1A05 gives (1000 + 10·100 + 0 + 5) × 1000.
    const std::uint16_t steps[4][2] = {{0x0020, 0x0000}, {0x0020, 0x0500}, {0x0000, 0x0000}, {0x1A05, 0x0000}};
    for (std::uint32_t e = 0; e < 4; ++e)
        for (std::uint32_t w = 0; w < 2; ++w) {
            // Words are stored high byte first.
            image[options::EXTRA_LIFE_STEPS + 4 * e + 2 * w] = static_cast<std::uint8_t>(steps[e][w] >> 8);
            image[options::EXTRA_LIFE_STEPS + 4 * e + 2 * w + 1] = static_cast<std::uint8_t>(steps[e][w]);
        }
    // Continues table: index k holds 20 + k, so the expected counts 22 to 27 name the index the
    // selector chose.
    for (std::uint8_t k = 0; k < 8; ++k) image[options::CONTINUES + k] = static_cast<std::uint8_t>(20 + k);
    // Layout 1: Start → Start ($80), A → C ($20), C → A ($40), B → two bits ($50).
    const std::uint8_t layout1[4] = {0x80, 0x20, 0x40, 0x50};
    // Layout n occupies four bytes at CONTROL_TYPES + 4n, so layout 1 sits at offset 4 and layout
    // 2 at offset 8.
    for (std::uint8_t k = 0; k < 4; ++k) image[options::CONTROL_TYPES + 4 + k] = layout1[k];
    // Layout 2: every byte names a bit below 4 or nothing.
    const std::uint8_t layout2[4] = {0x08, 0x00, 0x01, 0x02};
    for (std::uint8_t k = 0; k < 4; ++k) image[options::CONTROL_TYPES + 8 + k] = layout2[k];
    return image;
}

// start_ammo indexes the starting counts by shurikens. With infinite set it returns 999 instead,
// except for MELEE_ONLY, which stays 0 even when infinite.
TEST(GameOptions, NumbersFromTheOptionTables) {
    const auto image = tables();
    EXPECT_EQ((GameOptions{.shurikens = 3}).start_ammo(image), 13);
    EXPECT_EQ((GameOptions{.infinite = true, .shurikens = 3}).start_ammo(image), 999);
    EXPECT_EQ((GameOptions{.infinite = true, .shurikens = options::MELEE_ONLY}).start_ammo(image), 0);

    struct Case {
        std::uint8_t level;
        std::pair<std::uint8_t, std::uint8_t> lives_health;
        std::optional<std::uint32_t> step;
        std::uint8_t continues;
    };
    // Level 5 must read like level 1 because only the low two bits count: 5 is binary 101, and 5 &
    // 3 = 1.
    const Case cases[] = {
        {0, {3, 8}, 20000, 27},
        {1, {2, 6}, std::nullopt, 22},  // the second word is not 0
        {2, {5, 16}, std::nullopt, 23},  // no digits
        {3, {1, 4}, 1000u * (1000 + 1000 + 0 + 5), 24},  // a nibble above 9 counts at face value
        {5, {2, 6}, std::nullopt, 22},  // only the low two bits count
    };
    // Each field is checked per level. The level is streamed as an int so that a failure prints a
    // number rather than a raw character.
    for (const auto& c : cases) {
        const GameOptions o{.level = c.level};
        EXPECT_EQ(o.lives_health(image), c.lives_health) << int{c.level};
        EXPECT_EQ(o.extra_life_step(image), c.step) << int{c.level};
        EXPECT_EQ(o.continues(image), c.continues) << int{c.level};
    }
}

// With an empty image every table read falls outside it and yields 0. No lives or health, no step,
// no continues.
TEST(GameOptions, ReadsOutsideTheImageCountAsZero) {
    const std::vector<std::uint8_t> empty;
    const GameOptions o{.level = 2, .shurikens = 1};
    EXPECT_EQ(o.start_ammo(empty), 0);
    EXPECT_EQ(o.lives_health(empty), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
    EXPECT_EQ(o.extra_life_step(empty), std::nullopt);
    EXPECT_EQ(o.continues(empty), 0);
    // Under layout 1 with no table bytes, Jump maps to nothing, while Left is not a table-mapped
    // button and passes through unchanged.
    EXPECT_EQ(options::remap(empty, 1, m(Button::Jump) | m(Button::Left), 0),
              (std::pair<std::uint16_t, std::uint16_t>{m(Button::Left), 0}));
}

// Layout 0 passes both masks unchanged. Layouts 1 and 2 go through the table bytes, where a byte
// with two bits set, or a bit below 4, yields no button. Layouts 4 and 5 are the two six-button
// schemes, with held and pressed treated differently.
TEST(GameOptions, RemapByLayout) {
    const auto image = tables();
    const std::uint16_t xyz = m(Button::X) | m(Button::Y) | m(Button::Z);
    struct Case {
        const char* name;
        std::uint8_t layout;
        std::uint16_t held, pressed;
        std::uint16_t want_held, want_pressed;
    };
    const Case cases[] = {
        {"classic 1 passes everything", 0, 0x0FFF, xyz, 0x0FFF, xyz},
        {"table: C becomes A, A becomes C", 1, m(Button::Jump) | m(Button::Up), m(Button::Ninjutsu),
         m(Button::Ninjutsu) | m(Button::Up), m(Button::Jump)},
        {"table: two bits drop the button", 1, m(Button::Attack), m(Button::Attack) | m(Button::Start), 0,
         m(Button::Start)},
        {"table: bits below 4 add nothing", 2, m(Button::Start) | m(Button::Jump) | m(Button::Attack),
         m(Button::Ninjutsu) | m(Button::Down), 0, m(Button::Down)},
        {"6 button: held A guards", 4, m(Button::Ninjutsu), 0, m(Button::Attack), 0},
        {"6 button: Y attacks and stays", 4, 0, m(Button::Y), 0, m(Button::Y) | m(Button::Attack)},
        {"6 button: Z casts", 4, 0, m(Button::Z) | m(Button::Ninjutsu), 0, m(Button::Z) | m(Button::Ninjutsu)},
        {"6 button: pad A pressed is no cast", 4, 0, m(Button::Ninjutsu), 0, 0},
        {"dedicated: held Y guards", 5, m(Button::Y) | m(Button::Attack), 0, m(Button::Y) | m(Button::Attack), 0},
        {"dedicated: Z casts", 5, 0, m(Button::Z), 0, m(Button::Z) | m(Button::Ninjutsu)},
        {"dedicated: held A is nothing", 5, m(Button::Ninjutsu), m(Button::X), 0, m(Button::X) | m(Button::Attack)},
    };
    // Each case compares the remapped {held, pressed} pair, and its name is attached so a failure
    // says which rule broke.
    for (const auto& c : cases) {
        EXPECT_EQ(options::remap(image, c.layout, c.held, c.pressed),
                  (std::pair<std::uint16_t, std::uint16_t>{c.want_held, c.want_pressed}))
            << c.name;
    }
}

}  // namespace
