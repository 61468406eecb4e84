#pragma once

// The enemy data for synthetic cartridges: the constants several enemy kinds
// share (health palettes, the arctangent table, the hat, the burst, blast,
// explosion, spark, leaf and poof lists and values, casings, sparkle lists,
// the charge pairs, palettes, the small blast, the wreckage table), the
// forest props and the round-6 particle rules.
//
// A test starts from `default_enemy_data()`, changes what it needs and
// writes it with `write_enemy_data`; the "enemy-data" preset writes the
// default beside the combat records and the sound preset, whose tables the
// shared data reads too (the per-code tables, the drip constants, the impact
// list at $36878, the sprite mappings, the sound-test rows, the colour words
// at $43012). Each round's kinds add their constants to the model (round
// 2's: support/cart/enemy_presets/round2.hpp, 3's: support/cart/enemy_presets/round3.hpp, 4's:
// support/cart/enemy_presets/round4.hpp, 5's: support/cart/enemy_presets/round5.hpp, 6's:
// support/cart/enemy_presets/round6.hpp, 7's: support/cart/enemy_presets/round7.hpp, round 1's:
// support/cart/enemy_presets/forest.hpp).

#include <array>
#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/forest.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/cart/enemy_presets/round3.hpp"
#include "support/cart/enemy_presets/round4.hpp"
#include "support/cart/enemy_presets/round5.hpp"
#include "support/cart/enemy_presets/round6.hpp"
#include "support/cart/enemy_presets/round7.hpp"

namespace support::enemies {

// (limit, mapping) entries of a pair list, ended by a negative word unless
// there are eight.
struct PairDef {
    std::uint8_t limit = 0;
    std::uint16_t mapping = 0;
};

struct CasingDef {
    std::int16_t vx16 = 0, vy16 = 0, ay = 0;  // speeds stored as 16ths
    std::uint16_t mapping = 0, life = 0;
};

struct ExplosionDef {
    std::uint8_t shift_y = 0, shift_x = 0;
    std::uint8_t row = 0;  // an effect row of the sound preset
};

struct WreckagePieceDef {
    std::int16_t mapping = 0, dx = 0, dy = 0;
    std::uint16_t speed = 0;  // an index into the speed words at $162B2
};

struct PropsDef {
    struct Boulder {
        std::uint16_t x = 0, y = 0;
        std::int16_t drift16 = 0;  // the 16.16 x velocity / 16
    };
    struct Gate {
        std::uint16_t x = 0, y = 0;
    };
    std::vector<Boulder> boulders;  // one or more
    std::vector<Gate> gates;        // one or more
    std::uint16_t shove_instruction = 0;  // an ADDQ: its count is the shove
    std::uint16_t boulder_x_base = 0, boulder_mapping = 0;
    std::uint32_t fall_vy = 0;
    std::uint16_t fall_gravity = 0, boulder_wait = 0, fall_time = 0;
    std::uint8_t pieces_minus_one = 0;
    std::uint16_t piece_mapping_a = 0, piece_mapping_unused = 0, piece_mapping_b = 0;
    std::uint16_t piece_gravity = 0, piece_life = 0;
    std::uint16_t gate_x_base = 0, gate_mapping = 0, gate_wait = 0, slide_time = 0;
    std::uint16_t tile_word = 0;
};

struct KaruraDef {
    std::array<std::uint8_t, 7> spray_angles{};
    std::array<std::uint8_t, 16> shed_angles{};
    std::array<std::uint8_t, 64> spray_frames{};
    std::array<std::uint8_t, 32> heading_frames{};
    std::array<std::uint8_t, 4> heading_tiles{};
    std::array<std::uint8_t, 64> slopes{};
    std::array<std::uint16_t, 24> feather_frames{};
    std::uint16_t spray_gravity = 0, shed_gravity = 0;
};

struct EnemyData {
    std::array<std::array<std::uint16_t, 8>, 6> health_palettes{};
    std::array<std::uint16_t, 64> atan_table{};
    std::uint16_t hat_mapping = 0;
    std::int16_t hat_dx = 0, hat_dy = 0, hat_vy = 0;
    std::uint16_t hat_ay = 0;
    std::int16_t hat_life = 0;
    std::array<std::uint16_t, 4> flip_patterns{};
    std::array<std::uint16_t, 4> burst_angles_a{};
    std::array<std::uint16_t, 3> burst_angles_b{};
    std::uint16_t burst_gravity_a = 0, burst_gravity_b = 0;
    std::uint8_t burst_row = 0;
    // Frame lists, written with an end word (bit 15) after them.
    std::vector<std::uint16_t> blast_frames, fragment_frames, explosion_frames, spark_frames, big_spark_frames,
        extra_frames, poof_frames;
    std::uint32_t launch_a = 0, launch_c = 0;
    std::uint16_t launch_b = 0;
    std::array<ExplosionDef, 3> explosions{};  // explosion, explosion_b, explosion_c
    std::array<CasingDef, 2> casings{};
    std::vector<PairDef> pair_frames, sparkle_frames;
    std::array<std::array<std::uint16_t, 3>, 4> timed_frames{};  // limit, mapping, attribute
    std::array<std::array<std::uint16_t, 2>, 5> charge_pairs{};  // mask, base
    std::uint16_t sparkle_art = 0;
    std::uint16_t explosion_count = 0, explosion_gravity = 0, explosion_base = 0, explosion_mask = 0;
    std::uint16_t leaf_mapping = 0, leaf_art = 0;
    std::array<std::int8_t, 4> leaf_steps{};
    std::uint16_t leaf_gravity = 0, leaf_life = 0;
    std::array<std::uint16_t, 8> poof_angles{};
    std::uint8_t hit_row = 0;
    std::uint16_t flash_colour = 0;
    // Palette a ($43012) is the first half of the stage preset's line for
    // object code $F8.
    std::array<std::uint16_t, 8> palette_b{};
    std::uint16_t blast_mapping = 0, blast_mask = 0;
    std::uint8_t blast_sound = 0, blast_count_minus_one = 0;
    // Wreckage entries by index, the speed words and the shared values.
    std::vector<std::vector<WreckagePieceDef>> wreckage;
    std::array<std::uint16_t, 4> wreckage_speeds{};
    std::uint32_t wreckage_vy = 0;
    std::uint16_t wreckage_ay = 0;
    std::uint8_t wreckage_bounces = 0;
    std::uint8_t mine_damage = 0;  // entry $2C of the shot-damage table
    PropsDef props;
    KaruraDef karura;
    forest::Forest forest;
    round2::Round2 round2;
    round3::Round3 round3;
    round4::Round4 round4;
    round5::Round5 round5;
    round6::Round6 round6;
    round7::Round7 round7;
};

// Distinct values everywhere; five explosion frames, lists of three and four
// elsewhere, a sparkle list of three and a pair list of eight.
EnemyData default_enemy_data();

void write_enemy_data(Cartridge& cart, const EnemyData& data);

// The "enemy-data" preset's image with the data written differently.
std::vector<std::uint8_t> enemy_data_image(const EnemyData& data);

// The "enemy-data" preset: the combat records, the sound and boss-entry
// presets and the default enemy data.
void enemy_data(Cartridge& cart);

}  // namespace support::enemies
