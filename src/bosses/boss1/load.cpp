// The walker's constants: most are immediates and operands inside its routine
// ($2A504..$2AF7B), read in the routine's order so that the first unreadable
// one names itself.

#include <algorithm>

#include "base/try.hpp"
#include "bosses/boss1/boss1.hpp"
#include "cart/addresses.hpp"
#include "sound/sound_events.hpp"

namespace bosses::boss1 {

namespace {

// Fixed cartridge addresses of the tables. PUSH_TABLE comes from the cart's address list instead
// of a literal here.
constexpr std::uint32_t POSE_LIST = 0x2A504;
constexpr std::uint32_t SCRIPT_A = 0x2A896;
constexpr std::uint32_t SCRIPT_B = 0x2A906;
constexpr std::uint32_t REACTION_TABLE = 0x2A798;
constexpr std::uint32_t PUSH_TABLE = rom::address::POSE_PUSHES;
constexpr std::uint32_t DEATH_COLOURS = 0x2A656;
constexpr std::uint32_t HEALTH_SET = 0x2A954;
// Both weapons deal the damage byte of the player-contact table.
constexpr std::uint32_t WEAPON_DAMAGE = 0x1E9B1;

// The 32-bit value as stored.
Result<std::int32_t> longword(rom::Image image, std::uint32_t at) {
    // The stored pattern is converted to int32 without a range check, so charge_speed and
    // speed_cap keep the bits exactly as stored.
    return static_cast<std::int32_t>(TRY(rom::raw_pointer(image, at)));
}

Result<std::int32_t> abs_signed_byte(rom::Image image, std::uint32_t at) {
    const std::int32_t v = TRY(rom::signed_byte(image, at));
    // The sign of the stored byte is dropped, so -12 and 12 both give 12. The facing supplies the
    // direction of x_offset instead. The byte range of -128..127 keeps the negation from
    // overflowing.
    return v < 0 ? -v : v;
}

template <std::size_t N>
Result<std::array<std::int8_t, N>> signed_bytes(rom::Image image, std::uint32_t at) {
    std::array<std::int8_t, N> out{};
    // Each byte is read on its own, so the first unreadable address fails the whole table. The
    // unsigned value is narrowed to int8, so 0xFF becomes -1.
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::int8_t>(TRY(rom::byte(image, at + i)));
    return out;
}

// Fills k in place. The first read that fails returns its message and leaves k partly filled, and
// Boss1::load then discards k. start_health and speed_cap are read from outside the routine's
// range.
Result<void> read_scalars(rom::Image image, Constants& k) {
    k.start_health = TRY(rom::byte(image, 0x362DB));
    k.start_x_offset = TRY(rom::word_i(image, 0x2A634));
    k.walk_delay = TRY(rom::word(image, 0x2A726));
    k.walk_step = TRY(rom::word_i(image, 0x2A73C));
    k.reach = TRY(rom::word_i(image, 0x2A712));
    k.first_step_time = TRY(rom::word(image, 0x2A778));
    k.step_time_a = TRY(rom::word(image, 0x2A860));
    k.step_time_a_extra = TRY(rom::word(image, 0x2A87E));
    k.step_time_b = TRY(rom::word(image, 0x2A8EC));
    k.guard_timer = TRY(rom::byte(image, 0x2AB21));
    k.guard_release = TRY(rom::byte(image, 0x2AB3F));
    k.reel_first_pose = TRY(rom::word_i(image, 0x2A926));
    k.reel_last_pose = TRY(rom::word_i(image, 0x2A9A0));
    k.reel_first_delay = TRY(rom::byte(image, 0x2A921));
    k.reel_pose_delay = TRY(rom::byte(image, 0x2A9A7));
    k.windup_charge_pose = TRY(rom::word_i(image, 0x2AA66));
    k.windup_step = TRY(rom::word_i(image, 0x2AACA));
    k.windup_pose_delay = TRY(rom::word(image, 0x2AA52));
    k.windup_extra = TRY(rom::word(image, 0x2AAC4));
    k.charge_pose = TRY(rom::word_i(image, 0x2AAA2));
    k.charge_speed = TRY(longword(image, 0x2AA7E));
    k.charge_pull = TRY(rom::signed_word(image, 0x2AA84));
    k.speed_cap = TRY(longword(image, 0x34B0E));
    k.right_stop = TRY(rom::word_i(image, 0x2AC28));
    k.left_stop = TRY(rom::word_i(image, 0x2AC38));
    k.intro_wait_1 = TRY(rom::word_i(image, 0x2A698));
    k.intro_wait_2 = TRY(rom::word_i(image, 0x2A6C2));
    k.guard_box_margin = TRY(rom::byte(image, 0x2A7F9));
    // The signed byte is narrowed back to int8 to fit the field.
    k.blast_height = static_cast<std::int8_t>(TRY(rom::signed_byte(image, 0x2A9E5)));
    k.death_sound_interval = TRY(rom::word_i(image, 0x2ACCC));
    k.death_fade_delay = TRY(rom::word_i(image, 0x2AE16));
    k.fade_steps = TRY(rom::word(image, 0x2AE44));
    k.margin_width = TRY(rom::byte(image, 0x2AE97));
    k.margin_height = TRY(rom::byte(image, 0x2AE9D));
    k.action_limit = TRY(rom::word(image, 0x2AB74));
    k.flash_length = TRY(rom::word(image, 0x2A95A));
    k.block_mark = TRY(rom::byte(image, 0x2AF7B));
    k.charge_block_mark = TRY(rom::byte(image, 0x2ACB5));
    return {};
}

Result<Sounds> read_sounds(rom::Image image) {
    using sound_events::Table;
    Sounds s;
    s.step_a = TRY(Table::command_at(Table::Effects, image, 0x2A86B));
    s.step_b = TRY(Table::command_at(Table::Effects, image, 0x2A8FD));
    s.charge = TRY(Table::command_at(Table::Effects, image, 0x2AAAD));
    s.death = TRY(Table::command_at(Table::Effects, image, 0x2ACD3));
    s.defeat = TRY(Table::command_at(Table::Voices, image, 0x2AA3F));
    // Unlike the other sounds, vanish is a raw byte and is not looked up through a sound table.
    s.vanish = TRY(rom::byte(image, 0x4A8B));
    return s;
}

}  // namespace

Result<Weapon> Weapon::read(rom::Image image, std::uint32_t c, std::uint32_t m, std::uint32_t f) {
    Weapon w;
    // The four box operands sit six bytes apart, starting at c + 1. Both weapons read their damage
    // from the same WEAPON_DAMAGE byte.
    w.x_offset = TRY(abs_signed_byte(image, c + 1));
    w.y_offset = TRY(rom::signed_byte(image, c + 7));
    w.half_width = TRY(rom::signed_byte(image, c + 13));
    w.half_height = TRY(rom::signed_byte(image, c + 19));
    w.mapping = TRY(rom::word(image, m));
    w.damage = TRY(rom::byte(image, WEAPON_DAMAGE));
    // Any nonzero flag word counts as true.
    w.as_shot = TRY(rom::word(image, f)) != 0;
    return w;
}

std::uint16_t Constants::pose_mapping(std::int32_t pose) const {
    // A pose out of range is clamped rather than rejected: -3 gives entry 0 and 12 gives entry 9.
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(pose, 0, POSES - 1));
    return poses[n];
}

Result<Boss1> Boss1::load(rom::Image image) {
    Constants k;
    // Reads follow the order documented on load, so a failure names the first constant that cannot
    // be read.
    k.poses = TRY(rom::words<POSES>(image, POSE_LIST));
    k.script_a = TRY(rom::bytes<4>(image, SCRIPT_A));
    k.script_b = TRY(rom::bytes<4>(image, SCRIPT_B));
    k.reaction = TRY(signed_bytes<REACTIONS>(image, REACTION_TABLE));
    k.push = TRY(signed_bytes<PUSHES>(image, PUSH_TABLE));
    TRY(read_scalars(image, k));
    k.blast_offsets = TRY(bosses::blast_offsets(image));
    k.death_colours = TRY(rom::words<16>(image, DEATH_COLOURS));
    k.health_set = TRY(rom::word(image, HEALTH_SET));
    // This depends on health_set, read on the line above; reversing the two lines would pass 0.
    k.health_palette = TRY(palette::HealthPalette::flasher(image, k.health_set));
    k.flasher = TRY(palette::Flasher::load(image));
    // The two weapons differ only in their code, mapping and flag addresses.
    k.weapon_a = TRY(Weapon::read(image, 0x2A5D6, 0x2A50E, 0x2A5F6));
    k.weapon_b = TRY(Weapon::read(image, 0x2A60A, 0x2A512, 0x2A62A));
    k.sounds = TRY(read_sounds(image));
    return Boss1(std::move(k));
}

}  // namespace bosses::boss1
