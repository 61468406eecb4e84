/*
 * Writes the enemy data into a synthetic cartridge. default_enemy_data fills an EnemyData with
 * distinct values, and write_enemy_data puts each field at its fixed address, placing
 * variable-length lists (health palettes, wreckage, boulders, gates) first-fit in free space
 * behind pointers, then hands each round's part to that round's writer. enemy_data_image builds a
 * fresh image from any given EnemyData, and the registered enemy_data preset writes the defaults;
 * both apply the combat-records, sound and boss-entry presets first. Every fixed byte is claimed
 * once, so a second write of any field, or an overlap with those presets' bytes, throws
 * std::logic_error.
 */
#include "support/cart/enemy_presets/enemies.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/words.hpp"

namespace support::enemies {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The cartridge's own addresses, from its layout.
constexpr std::uint32_t HEALTH_PALETTES = 0x1B9E0;
// A table of 4-byte pointers, one per wreckage list, as write_wreckage lays them out.
constexpr std::uint32_t WRECKAGE = 0x16256;
constexpr std::uint32_t WRECKAGE_SPEEDS = 0x162B2;
constexpr std::uint32_t MINE_DAMAGE = address::SHOT_DAMAGE + 0x2C;
// Palette b lies between the stage's lines for object codes $B4 and $F8;
// palette a is the first half of the $F8 line, the stage preset's.
constexpr std::uint32_t PALETTE_B = 0x42FF2;


// The words, then an end word with bit 15.
void frames(Cartridge& cart, std::uint32_t at, const std::vector<std::uint16_t>& words) {
    // The caller's list is copied, so it stays unchanged; e.g. {510, 511, 512} becomes four words,
    // 8 bytes.
    std::vector<std::uint16_t> all = words;
    all.push_back(0xFFFF);
    cart.words(at, all);
}

// A pointer at `at` to a word placed in free space.
void word_via(Cartridge& cart, std::uint32_t at, std::uint16_t w) {
    // Each call places its own 2-byte block, even for equal words, so no two pointers share one.
    Bytes b;
    push_word(b, w);
    cart.pointer(at, cart.place(b));
}

void pairs(Cartridge& cart, std::uint32_t at, const std::vector<PairDef>& list) {
    // At most eight 4-byte entries (limit word, mapping word); the end word follows only a shorter
    // list, so eight entries fill 32 bytes with no terminator, while three entries put $FFFF at
    // +12.
    for (std::size_t k = 0; k < list.size() && k < 8; ++k)
        cart.word(static_cast<std::uint32_t>(at + 4 * k), list[k].limit).word(static_cast<std::uint32_t>(at + 4 * k + 2), list[k].mapping);
    if (list.size() < 8) cart.word(static_cast<std::uint32_t>(at + 4 * list.size()), 0xFFFF);
}

void casing(Cartridge& cart, const CasingDef& c, std::array<std::uint32_t, 5> at) {
    // Five scattered addresses in the order vx, vy, ay, mapping, life; the signed fields go
    // through u16 so they can be written as words.
    cart.word(at[0], u16(c.vx16)).word(at[1], u16(c.vy16)).word(at[2], u16(c.ay)).word(at[3], c.mapping).word(at[4], c.life);
}

void write_props(Cartridge& cart, const PropsDef& p) {
    // Boulders take 8 bytes each, the fourth word always zero; the count byte holds the size minus
    // one, so three boulders store 2.
    Bytes boulders;
    for (const PropsDef::Boulder& b : p.boulders)
        for (std::uint16_t w : {b.x, b.y, u16(b.drift16), std::uint16_t{0}}) push_word(boulders, w);
    cart.pointer(0x1C2D4, cart.place(boulders));
    cart.byte(0x1C2D1, static_cast<std::uint8_t>(p.boulders.size() - 1));
    Bytes gates;
    // Gates take 4 bytes each (x, y) and are counted minus one like the boulders.
    for (const PropsDef::Gate& g : p.gates)
        for (std::uint16_t w : {g.x, g.y}) push_word(gates, w);
    cart.pointer(0x1C478, cart.place(gates));
    cart.byte(0x1C475, static_cast<std::uint8_t>(p.gates.size() - 1));
    cart.word(0x1C51E, p.shove_instruction).word(0x1C306, p.boulder_x_base);
    // These mappings are read through a pointer to a placed word rather than written in place.
    word_via(cart, 0x1C2FE, p.boulder_mapping);
    cart.longword(0x1C330, p.fall_vy).word(0x1C33C, p.fall_gravity).word(0x1C342, p.boulder_wait).word(0x1C348, p.fall_time);
    cart.byte(0x1C3BB, p.pieces_minus_one);
    word_via(cart, 0x1C45E, p.piece_mapping_a);
    word_via(cart, 0x1C436, p.piece_mapping_unused);
    word_via(cart, 0x1C448, p.piece_mapping_b);
    cart.word(0x1C412, p.piece_gravity).word(0x1C440, p.piece_life).word(0x1C4B6, p.gate_x_base);
    word_via(cart, 0x1C4A2, p.gate_mapping);
    cart.word(0x1C4D2, p.gate_wait).word(0x1C4D8, p.slide_time).word(0x1C2F8, p.tile_word);
}

void write_karura(Cartridge& cart, const KaruraDef& k) {
    // Byte and word tables at fixed addresses; their lengths are those of the KaruraDef members.
    cart.bytes(0x379F4, k.spray_angles).bytes(0x3881C, k.shed_angles).bytes(0x379FC, k.spray_frames);
    cart.bytes(0x3882C, k.heading_frames).bytes(0x3884C, k.heading_tiles).bytes(0x38BA0, k.slopes);
    cart.words(0x37E18, k.feather_frames).word(0x37972, k.spray_gravity).word(0x384AC, k.shed_gravity);
}

void write_wreckage(Cartridge& cart, const EnemyData& d) {
    // Each list takes 8 bytes per piece; the end word is added only under 64 bytes, i.e. fewer
    // than eight pieces, and an empty list still gets a block holding just $FFFF.
    for (std::size_t i = 0; i < d.wreckage.size(); ++i) {
        Bytes entry;
        for (const WreckagePieceDef& p : d.wreckage[i])
            for (std::uint16_t w : {u16(p.mapping), u16(p.dx), u16(p.dy), p.speed}) push_word(entry, w);
        if (entry.size() < 64) push_word(entry, 0xFFFF);
        cart.pointer(static_cast<std::uint32_t>(WRECKAGE + 4 * i), cart.place(entry));
    }
    cart.words(WRECKAGE_SPEEDS, d.wreckage_speeds);
    cart.longword(0x162D4, d.wreckage_vy).word(0x162CE, d.wreckage_ay).byte(0x162F7, d.wreckage_bounces);
}

template <std::size_t N>
std::array<std::uint16_t, N> counting(std::uint16_t first, std::uint16_t step) {
    std::array<std::uint16_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint16_t>(first + step * i);
    return out;
}

}  // namespace

EnemyData default_enemy_data() {
    // Frame and mapping numbers run in separate blocks (explosions in the 500s, blast 510s,
    // fragments 520s up to feathers from 700), so no two lists share a value; each round's data
    // comes from that round's own defaults.
    EnemyData d;
    for (std::size_t i = 0; i < d.health_palettes.size(); ++i)
        d.health_palettes[i] = counting<8>(static_cast<std::uint16_t>(0x0200 * i + 0x0002), 0x0022);
    d.atan_table = counting<64>(0, 37);
    d.hat_mapping = 600;
    d.hat_dx = -12;
    d.hat_dy = -20;
    d.hat_vy = -3;
    d.hat_ay = 0x3000;
    d.hat_life = 90;
    d.flip_patterns = {0x0000, 0x0800, 0x1800, 0x1000};
    d.burst_angles_a = {0, 256, 512, 768};
    d.burst_angles_b = {128, 384, 640};
    d.burst_gravity_a = 0x2000;
    d.burst_gravity_b = 0x1800;
    d.burst_row = 7;
    d.blast_frames = {510, 511, 512};
    d.fragment_frames = {520, 521, 522, 523};
    d.explosion_frames = {500, 501, 502, 503, 504};
    d.spark_frames = {530, 531, 532, 533};
    d.big_spark_frames = {540, 541, 542};
    d.extra_frames = {550, 551, 552};
    d.poof_frames = {560, 561, 562};
    d.launch_a = 0xFFFD0000;
    d.launch_b = 0x2800;
    d.launch_c = 0x00018000;
    d.explosions = {ExplosionDef{1, 2, 10}, ExplosionDef{0, 1, 11}, ExplosionDef{2, 3, 12}};
    d.casings = {CasingDef{0x100, -0x200, 0x3000, 570, 40}, CasingDef{-0x80, -0x100, 0x2000, 571, 25}};
    // Eight entries, limits 2 to 16 and mappings 580 to 587, fill the pairs table, so pairs writes
    // no end word.
    for (std::uint8_t k = 0; k < 8; ++k) d.pair_frames.push_back({static_cast<std::uint8_t>(2 + 2 * k), static_cast<std::uint16_t>(580 + k)});
    d.sparkle_frames = {{3, 590}, {6, 591}, {9, 592}};
    d.timed_frames = {{{3, 610, 0x2000}, {6, 611, 0x2800}, {9, 612, 0x4000}, {12, 613, 0x0000}}};
    d.charge_pairs = {{{0x3F, 0}, {0x7F, 0x100}, {0xFF, 0x200}, {0x1F, 0x300}, {0x0F, 0x380}}};
    d.sparkle_art = 0xA010;
    d.explosion_count = 4;
    d.explosion_gravity = 0x1000;
    d.explosion_base = 0x200;
    d.explosion_mask = 0x7F;
    d.leaf_mapping = 620;
    d.leaf_art = 0x4020;
    d.leaf_steps = {1, -1, 2, -2};
    d.leaf_gravity = 0x0800;
    d.leaf_life = 48;
    d.poof_angles = counting<8>(0, 128);
    d.hit_row = 3;
    d.flash_colour = 0x0EEE;
    d.palette_b = counting<8>(0x0200, 0x0002);
    d.blast_mapping = 630;
    d.blast_mask = 0x3FF;
    d.blast_sound = 5;
    d.blast_count_minus_one = 2;
    // The second wreckage list is empty, so its placed block is only the end word.
    d.wreckage = {{{640, -8, -4, 0}, {641, 8, -4, 1}, {642, 0, 6, 2}}, {}};
    d.wreckage_speeds = {0x100, 0x200, 0x300, 0x400};
    d.wreckage_vy = 0xFFFC0000;
    d.wreckage_ay = 0x2000;
    d.wreckage_bounces = 2;
    d.mine_damage = 3;

    PropsDef& p = d.props;
    p.boulders = {{0x100, 0x40, 0x10}, {0x140, 0x30, 0}, {0x180, 0x20, -0x20}};
    p.gates = {{0x20, 0x60}, {0x1A0, 0x60}};
    p.shove_instruction = 0x5640;  // ADDQ.W #3,D0
    p.boulder_x_base = 0x300;
    p.boulder_mapping = 650;
    p.fall_vy = 0x00010000;
    p.fall_gravity = 0x2000;
    p.boulder_wait = 30;
    p.fall_time = 60;
    p.pieces_minus_one = 3;
    p.piece_mapping_a = 651;
    p.piece_mapping_unused = 652;
    p.piece_mapping_b = 653;
    p.piece_gravity = 0x3000;
    p.piece_life = 20;
    p.gate_x_base = 0x280;
    p.gate_mapping = 654;
    p.gate_wait = 40;
    p.slide_time = 32;
    p.tile_word = 0x4400;

    KaruraDef& k = d.karura;
    // Values past 255 wrap in the byte cast, e.g. 18 times 15 = 270 would give 14.
    for (std::size_t i = 0; i < k.spray_angles.size(); ++i) k.spray_angles[i] = static_cast<std::uint8_t>(18 * i);
    for (std::size_t i = 0; i < k.shed_angles.size(); ++i) k.shed_angles[i] = static_cast<std::uint8_t>(8 * i);
    for (std::size_t i = 0; i < k.spray_frames.size(); ++i) k.spray_frames[i] = static_cast<std::uint8_t>(i % 5);
    for (std::size_t i = 0; i < k.heading_frames.size(); ++i) k.heading_frames[i] = static_cast<std::uint8_t>(i % 9 + 1);
    k.heading_tiles = {0, 1, 2, 3};
    for (std::size_t i = 0; i < k.slopes.size(); ++i) k.slopes[i] = static_cast<std::uint8_t>(i / 2);
    k.feather_frames = counting<24>(700, 1);
    k.spray_gravity = 0x1800;
    k.shed_gravity = 0x0C00;
    d.forest = forest::default_forest();
    d.round2 = round2::default_round2();
    d.round3 = round3::default_round3();
    d.round4 = round4::default_round4();
    d.round5 = round5::default_round5();
    d.round6 = round6::default_round6();
    d.round7 = round7::default_round7();
    return d;
}

void write_enemy_data(Cartridge& cart, const EnemyData& d) {
    // Each health palette is placed in free space as 16 bytes and reached through the pointer
    // table at HEALTH_PALETTES, 4 bytes apart.
    for (std::size_t i = 0; i < d.health_palettes.size(); ++i) {
        Bytes palette;
        for (std::uint16_t w : d.health_palettes[i]) push_word(palette, w);
        cart.pointer(static_cast<std::uint32_t>(HEALTH_PALETTES + 4 * i), cart.place(palette));
    }
    cart.words(0xA148, d.atan_table);
    cart.word(0x15CB2, d.hat_mapping).word(0x15CB4, u16(d.hat_dx)).word(0x15CB6, u16(d.hat_dy));
    cart.word(0x15CB8, u16(d.hat_vy)).word(0x15CBA, d.hat_ay).word(0x15CBC, u16(d.hat_life));
    cart.words(0x15CBE, d.flip_patterns);
    cart.words(0x36F3E, d.burst_angles_a).word(0x36F78, d.burst_gravity_a).byte(0x36F37, d.burst_row);
    cart.words(0x36A16, d.burst_angles_b).word(0x36A54, d.burst_gravity_b);
    frames(cart, 0x36F46, d.blast_frames);
    frames(cart, 0x36A1E, d.fragment_frames);
    frames(cart, 0x36D7C, d.explosion_frames);
    frames(cart, 0x36856, d.spark_frames);
    frames(cart, 0x368AC, d.big_spark_frames);
    frames(cart, 0x36834, d.extra_frames);
    frames(cart, 0x36784, d.poof_frames);
    cart.longword(0x12E1A, d.launch_a).word(0x12E22, d.launch_b).longword(0x12E28, d.launch_c);
    // One row per explosion: the addresses of its shift_y, shift_x and row bytes; only the first
    // three explosions are written.
    const std::array<std::array<std::uint32_t, 3>, 3> specs{
        {{0x36DAF, 0x36DB1, 0x36DB5}, {0x36D91, 0x36D93, 0x36D97}, {0x36D9B, 0x36D9D, 0x36DA1}}};
    for (std::size_t i = 0; i < specs.size(); ++i)
        cart.byte(specs[i][0], d.explosions[i].shift_y).byte(specs[i][1], d.explosions[i].shift_x).byte(specs[i][2], d.explosions[i].row);
    casing(cart, d.casings[0], {0x369C8, 0x369E0, 0x369EC, 0x3699A, 0x36A00});
    casing(cart, d.casings[1], {0x36D2E, 0x36D46, 0x36D52, 0x36D02, 0x36D66});
    pairs(cart, 0x303DE, d.pair_frames);
    // The strides match the defaults' entry sizes: three words (6 bytes) per timed frame, two
    // words (4 bytes) per charge pair.
    for (std::size_t i = 0; i < d.timed_frames.size(); ++i) cart.words(static_cast<std::uint32_t>(0x30500 + 6 * i), d.timed_frames[i]);
    pairs(cart, 0x3051A, d.sparkle_frames);
    for (std::size_t n = 0; n < d.charge_pairs.size(); ++n) cart.words(static_cast<std::uint32_t>(0x31AD6 + 4 * n), d.charge_pairs[n]);
    cart.word(0x31AEE, d.sparkle_art);
    cart.word(0x36E9A, d.explosion_count).word(0x36E78, d.explosion_gravity);
    cart.word(0x36E58, d.explosion_base).word(0x36E46, d.explosion_mask);
    cart.word(0x1519E, d.leaf_mapping).word(0x151A4, d.leaf_art);
    // Signed steps become bytes: -1 is $FF, -2 is $FE.
    for (std::size_t i = 0; i < d.leaf_steps.size(); ++i) cart.byte(static_cast<std::uint32_t>(0x151E2 + i), static_cast<std::uint8_t>(d.leaf_steps[i]));
    cart.word(0x1522E, d.leaf_gravity).word(0x15234, d.leaf_life);
    cart.words(0x36774, d.poof_angles);
    cart.byte(0x368ED, d.hit_row).word(0x1BF26, d.flash_colour);
    cart.words(PALETTE_B, d.palette_b);
    cart.word(0x36FE6, d.blast_mapping).byte(0x36FF3, d.blast_sound).byte(0x37003, d.blast_count_minus_one);
    cart.word(0x37066, d.blast_mask);
    // Wreckage, props and Karura blocks, then each round's writer, all on this cartridge, so any
    // fixed address they share with the writes above throws.
    write_wreckage(cart, d);
    cart.byte(MINE_DAMAGE, d.mine_damage);
    write_props(cart, d.props);
    write_karura(cart, d.karura);
    forest::write_forest(cart, d.forest);
    round2::write_round2(cart, d.round2);
    round3::write_round3(cart, d.round3);
    round4::write_round4(cart, d.round4);
    round5::write_round5(cart, d.round5);
    round6::write_round6(cart, d.round6);
    round7::write_round7(cart, d.round7);
}

std::vector<std::uint8_t> enemy_data_image(const EnemyData& data) {
    // The three presets are applied first, so any overlap between their bytes and this data
    // throws; the image is the US release with its CRC forced.
    Cartridge cart;
    cart.preset("combat-records");
    cart.preset("sound");
    cart.preset("boss-entry");
    write_enemy_data(cart, data);
    return cart.image();
}

void enemy_data(Cartridge& cart) {
    // The registry applies this preset once per cartridge, which matters because a second
    // write_enemy_data would throw at its first claimed address.
    cart.preset("combat-records");
    cart.preset("sound");
    cart.preset("boss-entry");
    write_enemy_data(cart, default_enemy_data());
}

// Registered at start-up through the static initialiser the macro defines.
SUPPORT_CARTRIDGE_PRESET("enemy-data",
                         "the combat records, sound and boss-entry presets plus the shared enemy data, forest props, "
                         "round-6 particle rules and rounds 1 to 6's kinds",
                         enemy_data);

}  // namespace support::enemies
