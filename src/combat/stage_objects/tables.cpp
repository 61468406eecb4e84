// Reading the stage objects' constants.

#include "combat/stage_objects/tables.hpp"

#include "base/try.hpp"
#include "cart/addresses.hpp"
#include "sound/sound_events.hpp"

namespace stage_objects::tables {

namespace {

// Number of effect rows read into `sounds`. Each entry is the first byte of a row, and rows are
// `sound_events::ROW_SIZE` bytes apart.
constexpr std::size_t SOUND_COUNT = 66;
// Start of the route table. The word at ROUTES + 2k is route k's offset from this same address to
// its list of (dx, dy) byte pairs.
constexpr std::uint32_t ROUTES = 0x291FC;
// Caps the steps read per route, so a list without a (0, 0) step stops after 64 entries.
constexpr std::size_t MAX_ROUTE_STEPS = 64;
// The extra-life pickup's effect row number.
constexpr std::uint32_t EXTRA_LIFE_ROW = 0x12571;
// Bombs and fire: the ADDQ whose count is the floor test's drop.
constexpr std::uint32_t FIRE_DROP = 0x1D65A;

// Reads N signed 16-bit words placed two bytes apart from `at`. A failing read returns its error
// through TRY, and the partly filled array is dropped.
template <std::size_t N>
Result<std::array<std::int16_t, N>> signed_words(rom::Image image, std::size_t at) {
    std::array<std::int16_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::int16_t>(TRY(rom::signed_word(image, at + 2 * i)));
    return out;
}

// Example: if the word at ROUTES + 2k is 0x20, the steps start at ROUTES + 0x20, each as two
// signed bytes, dx then dy.
Result<std::vector<RouteStep>> route(rom::Image image, std::size_t k) {
    const std::size_t start = ROUTES + std::size_t{TRY(rom::word(image, ROUTES + 2 * k))};
    std::vector<RouteStep> steps;
    for (std::size_t i = 0; i < MAX_ROUTE_STEPS; ++i) {
        const RouteStep step{static_cast<std::int8_t>(TRY(rom::signed_byte(image, start + 2 * i))),
                             static_cast<std::int8_t>(TRY(rom::signed_byte(image, start + 2 * i + 1)))};
        // The step is pushed before the stop test, so a (0, 0) step stays as the list's last
        // entry.
        steps.push_back(step);
        if (step.dx == 0 && step.dy == 0) break;
    }
    return steps;
}

}  // namespace

// Widens each signed byte to 32 bits in the HitBox order: x offset, y offset, half width, half
// height.
Result<HitBox> hitbox_at(rom::Image image, std::size_t address) {
    HitBox box{};
    for (std::size_t i = 0; i < box.size(); ++i) box[i] = TRY(rom::signed_byte(image, address + i));
    return box;
}

// Any failing read returns its error through TRY and discards the partly filled Tables.
Result<Tables> Tables::load(rom::Image image) {
    Tables t;
    t.sounds.reserve(SOUND_COUNT);
    for (std::size_t i = 0; i < SOUND_COUNT; ++i)
        t.sounds.push_back(TRY(rom::byte(image, rom::address::EFFECT_ROWS + sound_events::ROW_SIZE * i)));
    for (std::size_t k = 0; k < t.burst_pieces.size(); ++k)
        for (std::size_t f = 0; f < t.burst_pieces[k].size(); ++f)
            t.burst_pieces[k][f] = TRY(rom::signed_word(image, 0x299EC + 10 * k + 2 * f));
    t.pickup_sound = TRY(rom::bytes<8>(image, 0x35D8C));
    for (std::size_t k = 0; k < t.routes.size(); ++k) t.routes[k] = TRY(route(image, k));
    t.box_mapping = TRY(rom::word(image, 0x2970A));
    // The sum of the two words is wrapped to 16 bits by the cast: 0xFFF0 + 0x0020 gives 0x0010.
    t.box_mapping = static_cast<std::uint16_t>(t.box_mapping + TRY(rom::word(image, 0x27110)));
    t.box_material = TRY(rom::byte(image, 0x29707));
    t.box_body = TRY(hitbox_at(image, 0x29798));
    t.box_target = TRY(hitbox_at(image, 0x2978A));
    t.box_top = TRY(rom::signed_word(image, 0x2975A));
    t.box_top_low = TRY(rom::signed_word(image, 0x29760));
    t.box_pose_group = TRY(rom::word(image, 0x2976E));
    t.box_height = TRY(rom::signed_word(image, 0x29778));
    t.box_clank = TRY(rom::byte(image, 0x6056));
    t.pickup_mappings = TRY(signed_words<8>(image, 0x35D6C));
    t.pickup_scores = TRY(signed_words<8>(image, 0x35D7C));
    t.pickup_wait = TRY(rom::signed_word(image, 0x35EA4));
    t.pickup_blink_period = TRY(rom::signed_word(image, 0x35EC8));
    t.pickup_blinks = TRY(rom::signed_word(image, 0x36156));
    t.pickup_rise_time = TRY(rom::signed_word(image, 0x35F04));
    // The 32-bit value is taken as a signed speed by the cast.
    t.pickup_rise_speed = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x35F0A)));
    t.pickup_vanish = TRY(rom::sequence(image, 0x35D26));
    // Unlike `sounds`, this goes through the effects table's own command decoding for one row.
    t.extra_life_sound = TRY(sound_events::Table::command_at(sound_events::Table::Effects, image, EXTRA_LIFE_ROW));
    t.shuriken_amounts[0] = TRY(rom::byte(image, 0x35F73));
    t.shuriken_amounts[1] = TRY(rom::byte(image, 0x35F81));
    t.shuriken_max = TRY(rom::word(image, 0x35FAC));
    t.health_amount = TRY(rom::byte(image, 0x35FC3));
    t.ninjutsu_max = TRY(rom::byte(image, 0x360A7));
    t.power_max = TRY(rom::byte(image, 0x3603F));
    t.debris_mappings = TRY(signed_words<4>(image, 0x36C1C));
    t.debris_angles = TRY(signed_words<4>(image, 0x36C66));
    t.debris_delay = TRY(rom::signed_word(image, 0x36CC2));
    t.debris_gravity = TRY(rom::signed_word(image, 0x36CBC));
    t.debris_anim = TRY(rom::sequence(image, 0x36C24));
    t.smoke_anim = TRY(rom::sequence(image, rom::address::IMPACT_FRAMES));
    t.bomb_mapping = TRY(rom::word(image, 0x1D582));
    t.bomb_fuse = TRY(rom::signed_word(image, 0x1D588));
    t.bomb_step = TRY(rom::signed_word(image, 0x1D598));
    t.bomb_frames = TRY(signed_words<6>(image, 0x1D4C6));
    t.bomb_step_touched = TRY(rom::signed_word(image, 0x1D5C8));
    t.bomb_flash_time = TRY(rom::signed_word(image, 0x1D610));
    t.bomb_flash_mapping = TRY(rom::word(image, 0x1D61E));
    t.explosion_sound = TRY(rom::byte(image, 0x5C76));
    t.flame_angles = TRY(signed_words<3>(image, rom::address::FRAGMENT_ANGLES));
    t.flame_gravity = TRY(rom::signed_word(image, rom::address::FRAGMENT_GRAVITY));
    t.flame_anim = TRY(rom::sequence(image, rom::address::FRAGMENT_FRAMES));
    // The flame's damage is the byte three past SHOT_DAMAGE.
    t.flame_damage = TRY(rom::byte(image, rom::address::SHOT_DAMAGE + 3));
    t.flame_rise = TRY(rom::signed_word(image, rom::address::FRAGMENT_RISE));
    // The word is an instruction, not a number; `quick_count` pulls out the count it adds.
    t.fire_drop = rom::quick_count(TRY(rom::word(image, FIRE_DROP)));
    t.fire_time = TRY(rom::signed_word(image, 0x1D6C4));
    t.fire_spread_delay = TRY(rom::signed_word(image, 0x375BE));
    t.fire_step = TRY(rom::signed_word(image, 0x1D682));
    t.fire_anim = TRY(rom::sequence(image, 0x37516));
    // The sine table is read last; its failure, like any other, fails the whole load.
    t.sine = TRY(rom::Sine::load(image));
    return t;
}

}  // namespace stage_objects::tables
