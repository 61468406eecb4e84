/*
 * Reads every constant of the round's five kinds from the cartridge image into one Rules value,
 * returning the first read failure instead of a partial result. Local helpers wrap the rom and
 * read functions: some return words as stored, others scale them, index the samurai's mapping
 * table or subtract two timer words. load then fills the ninja, komuso, leaper and samurai
 * sections in that order, with the samurai's attack frames read ahead of everything.
 */
#include "enemies/forest/rules.hpp"

#include "base/try.hpp"
#include "enemies/kind.hpp"

namespace enemies::forest::rules {

namespace {


// The samurai's mapping table: frame lists and the single mappings index it.
constexpr std::size_t MAPPINGS = 0x1BA1E;

template <std::size_t N>
Result<std::array<std::uint16_t, N>> words(rom::Image image, std::size_t at) {
    return rom::words<N>(image, at);
}

Result<std::uint16_t> word(rom::Image image, std::size_t at) { return rom::word(image, at); }

// A signed word stored as a 16th of a 16.16 value.
Result<std::int32_t> sixteenths(rom::Image image, std::size_t at) {
    // e.g. a stored 0x0100 gives 0x1000 and a stored -2 gives -32.
    return 16 * TRY(rom::signed_word(image, at));
}

// The word of the mapping table at the index the byte at `at` holds.
Result<std::uint16_t> mapping_via(rom::Image image, std::size_t at) {
    // The byte is added to MAPPINGS as a byte offset, not scaled by the word size; e.g. byte 6
    // reads the word 6 bytes in.
    return rom::word(image, MAPPINGS + TRY(rom::byte(image, at)));
}

Result<std::vector<shared::FrameEntry>> frames(rom::Image image, std::size_t at) {
    // Frame entries are resolved against the same samurai mapping table.
    return shared::frame_list(image, at, MAPPINGS);
}

// A difference of two timer words, as the routine's SUB.W leaves it.
Result<std::uint16_t> difference(rom::Image image, std::size_t a, std::size_t b) {
    const std::uint16_t first = TRY(rom::word(image, a));
    // Wraps modulo 2^16: e.g. 0x0010 minus 0x0030 gives 0xFFE0, never a negative value.
    return static_cast<std::uint16_t>(first - TRY(rom::word(image, b)));
}

}  // namespace

// The order of the reads decides which message a cut image gives.
Result<Rules> Rules::load(rom::Image image) {
    Rules r;
    Ninja& n = r.ninja;
    Komuso& k = r.komuso;
    Leaper& l = r.leaper;
    Samurai& s = r.samurai;
    s.attack = TRY(frames(image, 0x1BDA2));
    n.mappings = TRY(words<3>(image, 0x14DBA));
    n.throw_mappings = TRY(words<4>(image, 0x148B6));
    n.crouch_mapping = TRY(word(image, 0x148BE));
    n.knock_mapping = TRY(word(image, 0x148C2));
    n.trigger = TRY(read::word(image, 0x149E8));
    n.throw_delay = TRY(word(image, 0x14B32));
    n.throw_delay_round6 = TRY(word(image, 0x14B42));
    n.throw_pose = TRY(word(image, 0x14C28));
    n.after_throw = TRY(word(image, 0x14CA2));
    n.crouch = TRY(word(image, 0x14CCE));
    n.second_crouch = TRY(word(image, 0x14D08));
    n.gravity = TRY(read::word(image, 0x14AA4));
    n.random_jump = TRY(read::long_value(image, 0x14BC6));
    n.jump_high = TRY(read::long_value(image, 0x14BD8));
    n.jump_low = TRY(read::long_value(image, 0x14BE4));
    n.drop_vx = TRY(read::long_value(image, 0x14A84));
    n.shakes = TRY(read::word(image, 0x14A5C));
    n.leaf_mask = TRY(word(image, 0x14A68));
    // The ninja's knock launch comes from shared rom::address constants, while the komuso's uses
    // three addresses of its own.
    n.launch = TRY(play::objects::Launch::read(image, rom::address::KNOCK_VY, rom::address::KNOCK_GRAVITY, rom::address::KNOCK_VX));
    n.throw_speed = TRY(sixteenths(image, 0x14C54));
    n.origin = TRY(shared::Offsets::read(image, rom::address::SHOT_OFFSETS));

    // komuso and blow_dart use entries 0, 1, 3 and 4.
    k.mappings = TRY(words<6>(image, 0x15C9E));
    k.knock_mapping = TRY(word(image, 0x15CB0));
    k.step = TRY(sixteenths(image, 0x15CAC));
    k.step_mask = TRY(word(image, 0x15D74));
    k.blow_mask = TRY(word(image, 0x15D5A));
    k.wind_up = TRY(word(image, 0x15DF2));
    k.pause = TRY(word(image, 0x15E14));
    k.launch = TRY(play::objects::Launch::read(image, 0x15EA6, 0x15EAE, 0x15EBC));
    k.shot_velocity = TRY(read::long_value(image, 0x15FC6));
    // Four signed bytes, x and y for facing 0 then for facing 1, matching blow_dart's side index
    // of 0 or 2.
    for (std::size_t i = 0; i < k.shot_origin.size(); ++i) k.shot_origin[i] = TRY(rom::signed_byte(image, 0x15F6C + i));
    // Code 39, in decimal as the routine passes it.
    k.shot_damage = TRY(shared::shot_damage(image, 39));

    l.mappings = TRY(words<6>(image, 0x16958));
    l.trigger = TRY(read::word(image, 0x169D8));
    l.shakes = TRY(read::word(image, 0x169E2));
    l.leaf_mask = TRY(word(image, 0x169EC));
    l.drop_vy = TRY(read::pixels(image, 0x16A26));
    l.drop_gravity = TRY(read::word(image, 0x16A20));
    l.rise_threshold = TRY(read::long_value(image, 0x16A48));
    l.late_fall = TRY(word(image, 0x16A6A));
    l.crouch = TRY(read::word(image, 0x16AA2));
    l.probe = TRY(read::signed_word(image, 0x16A82));
    l.leash_left = TRY(read::word(image, 0x16AB6));
    l.leash_right = TRY(read::word(image, 0x16AC8));
    l.leap = TRY(read::long_value(image, 0x16BEE));
    l.leave_vy = TRY(read::long_value(image, 0x16B7A));
    l.leap_gravity = TRY(read::word(image, 0x16BF6));
    l.gravity_mask = TRY(read::word(image, 0x16C28));
    l.leap_vx = TRY(read::long_value(image, 0x16BFC));
    l.knock_crouch = TRY(read::word(image, 0x16B5C));

    // Stand, hurt and shot mappings go through mapping_via's byte-indexed table lookup.
    s.stand_mapping = TRY(mapping_via(image, 0x1BD11));
    s.walk = TRY(frames(image, 0x1BD14));
    // The top bit is cleared; only the low seven bits index the attack entry.
    s.fire_index = TRY(rom::byte(image, 0x1BD8F)) & 0x7F;
    s.death = TRY(frames(image, 0x1BEB8));
    s.hurt_mapping = TRY(mapping_via(image, 0x1BE69));
    s.wait = TRY(word(image, 0x1BC0C));
    s.sparkle = TRY(word(image, 0x1BC30));
    s.recovery = TRY(word(image, 0x1BDE8));
    s.hurt = TRY(word(image, 0x1BE4A));
    // The two cooldowns are derived as wrapping differences of two timer words rather than read
    // directly.
    s.hit_cooldown = TRY(difference(image, 0x1BE5A, 0x1BE9C));
    s.death_cooldown = TRY(difference(image, 0x1BF20, 0x1BFAE));
    s.death_vx = TRY(read::long_value(image, 0x1BF3C));
    s.samurai_wait = TRY(word(image, 0x1BFDA));
    s.leader_wait = TRY(word(image, 0x1BFF0));
    s.pace = TRY(read::long_value(image, 0x1BCD0));
    s.turn_left = TRY(read::word(image, 0x1BCF2));
    s.turn_right = TRY(read::word(image, 0x1BCD8));
    s.shot_mapping = TRY(mapping_via(image, 0x1C1C9));
    s.shot_velocity = TRY(read::long_value(image, 0x1C110));
    s.shot_dx = TRY(read::signed_word(image, 0x1C0E6));
    s.shot_dx_mirrored = TRY(read::signed_word(image, 0x1C118));
    // Shot damage code 50 for the samurai's shot, as 39 was for the komuso's dart.
    s.shot_damage = TRY(shared::shot_damage(image, 50));
    s.leader_vx = TRY(read::long_value(image, 0x1C160));
    s.leader_ax = TRY(read::word(image, 0x1C16C));
    s.leader_lifetime = TRY(word(image, 0x1C176));
    s.leader_dx = TRY(read::signed_word(image, 0x1C14E));
    s.entry_x = TRY(read::word(image, 0x1C65A));
    s.leader_trigger = TRY(read::word(image, 0x1C69A));
    s.stop = TRY(read::word(image, 0x1C6E4));
    // Returned only once every read above has succeeded.
    return r;
}

}  // namespace enemies::forest::rules
