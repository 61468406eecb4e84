// The combat state of a stage part as it starts: spawns, mappings, the
// object art's bases and tile stores, the enemies and the boss, the per-part
// values, the weapons and the shield.

#include <algorithm>

#include <fmt/format.h>

#include "base/try.hpp"
#include "bosses/bosses.hpp"
#include "cart/addresses.hpp"
#include "cart/compression.hpp"
#include "cart/stage/sections.hpp"
#include "combat/combat.hpp"
#include "sound/sound_events.hpp"

namespace combat {

namespace {

// The cartridge's default lives, health and shurikens (level 0's).
constexpr std::uint32_t DEFAULT_LIVES = rom::address::LIVES_HEALTH;
constexpr std::uint32_t DEFAULT_HEALTH = rom::address::LIVES_HEALTH + 1;
constexpr std::uint32_t DEFAULT_SHURIKENS = rom::address::START_SHURIKENS;
// Section word 14 selects the ambient drips.
constexpr std::size_t DRIP_WORD = 14;
// When set, the last resident block is LAST_BLOCK_ALTERNATIVE instead of LAST_BLOCK.
constexpr std::uint16_t MODE_LAST_BLOCK = 0x0080;
// A part with this bit reads no spawn records, so its only enemy is the boss appended in
// load_stage. MODE_ALTERNATE_ONLY also covers this bit.
constexpr std::uint16_t MODE_BOSS = 0x1000;
// Either bit keeps the alternate object art out of the resident store.
constexpr std::uint16_t MODE_ALTERNATE_ONLY = 0x3000;
constexpr std::uint16_t BOSS_ART_WORD = 0x2000;

// The object art: a per-code table and the offset of each code's group list.
constexpr std::uint32_t OBJECT_ART = rom::address::OBJECT_ART_LISTS;
// A selection list has at most four 8-byte groups; a GROUP_END word at a group's offset 0 ends it
// early, and the object code sits at offset 6.
constexpr std::size_t MAX_GROUPS = 4;
constexpr std::size_t GROUP_BYTES = 8;
// Bounds the scan of a group's 4-byte entries for its terminator.
constexpr std::size_t MAX_GROUP_ENTRIES = 256;
constexpr std::uint16_t GROUP_END = 0xFFFF;

// The resident art: eight blocks from the table at $8001C, the hero's block
// from the table at $80000, then the blocks at fixed addresses.
constexpr std::uint32_t ROOT_BLOCKS = rom::address::ART_BANKS;
constexpr std::uint32_t RESIDENT_BLOCKS = rom::address::RESIDENT_BLOCKS;
// The resident table holds pointers at a 4-byte stride; the eighth is the alternate block.
constexpr std::size_t RESIDENT_TABLE_BLOCKS = 8;
constexpr std::uint32_t FIXED_BLOCKS[] = {rom::address::HUD_ART, 0x3C422, 0x3C4B8, 0x3C4EC};
constexpr std::uint32_t LAST_BLOCK = 0x3C570;
constexpr std::uint32_t LAST_BLOCK_ALTERNATIVE = 0x3C646;
// A block bound for video memory must satisfy first + count <= 2048.
constexpr std::size_t VRAM_TILES = 2048;
constexpr std::size_t DECODE_LIMIT = 0x10000;
// A block of count tiles needs 32 * count decoded bytes; extra decoded bytes are ignored.
constexpr std::size_t TILE_BYTES = 32;

// Selectors 4, 8 and 16 give rule sets 1, 2 and 3; every other value, zero included, gives 0.
std::uint8_t drip_rule_set(std::uint16_t selector) {
    switch (selector) {
    case 4: return 1;
    case 8: return 2;
    case 16: return 3;
    default: return 0;
    }
}

// A block: first tile, count - 1, corlith data. `vram` applies the limit of
// video memory.
struct Block {
    std::size_t first = 0;
    // Already one more than the stored word: a stored 0 gives one tile, a stored 15 gives 16.
    std::size_t count = 0;
    std::vector<std::uint8_t> bytes;
};

// Reads the first tile at `at` and the count at `at + 2`, then decodes from `at + 4`. Example:
// first $7F0 with stored count 15 gives 16 tiles ending exactly at tile 2048, which passes; first
// $7F1 fails. The caller picks the truncation message.
Result<Block> read_block(rom::Image image, std::size_t at, bool vram, const char* truncated) {
    Block b;
    b.first = TRY(rom::word(image, at));
    b.count = std::size_t{TRY(rom::word(image, at + 2))} + 1;
    if (vram && b.first + b.count > VRAM_TILES) return fail("combat resident art exceeds VRAM");
    b.bytes = TRY(assets::corlith(image, at + 4, DECODE_LIMIT)).bytes;
    if (b.bytes.size() < TILE_BYTES * b.count) return fail(truncated);
    return b;
}

// Copies tile i from byte 32 * i into slot first + i, overwriting that slot, so where blocks
// overlap the one stored later wins.
void store(const Block& b, TileStore& tiles) {
    for (std::size_t i = 0; i < b.count; ++i) {
        render::Tile& t = tiles[b.first + i];
        std::copy_n(b.bytes.begin() + static_cast<std::ptrdiff_t>(TILE_BYTES * i), TILE_BYTES, t.bytes.begin());
    }
}

// Each group's code gets DEFAULT_ART_BASE plus the tiles counted before it; the group's terminator
// entry then gives its own size, which is added to the running total. Example: terminators of $40
// and $20 give bases +0 and +$40, leaving a total of $60. A sum reaching $10000, such as $FFF0 +
// $20, fails.
Result<void> load_graphics_bases(rom::Image image, stage::id::StageId stage, enemies::ctx::GraphicsBases& bases) {
    const std::size_t list = TRY(play::spawns::object_selection(image, stage));
    const std::uint32_t art = TRY(rom::pointer(image, OBJECT_ART));
    // The art record holds the per-code table pointer at offset 0 and the list offset at offset 4.
    const std::uint32_t per_code = TRY(rom::pointer(image, art));
    const std::uint32_t list_offset = TRY(rom::pointer(image, std::size_t{art} + 4));
    std::uint32_t total = 0;
    for (std::size_t g = 0; g < MAX_GROUPS; ++g) {
        const std::size_t entry = list + GROUP_BYTES * g;
        if (TRY(rom::word(image, entry)) == GROUP_END) break;
        const std::uint16_t code = TRY(rom::word(image, entry + 6));
        bases[code] = static_cast<std::uint16_t>(DEFAULT_ART_BASE + total);
        // The per-code table holds addresses as stored.
        const std::uint32_t record = TRY(rom::raw_pointer(image, std::size_t{per_code} + code));
        const std::uint32_t group = TRY(rom::pointer(image, std::size_t{record} + list_offset));
        bool ended = false;
        for (std::size_t e = 0; e < MAX_GROUP_ENTRIES && !ended; ++e) {
            if (TRY(rom::word(image, group + 4 * e)) != GROUP_END) continue;
            // The terminator's second word is the group's size; a group may have up to 256 entries
            // before its terminator.
            total = TRY(rom::word(image, group + 4 * e + 2)) + (total & 0xFFFFu);
            if ((total & 0x10000u) != 0) return fail("object graphics base overflow");
            ended = true;
        }
        // A group with no terminator among its 256 entries fails the whole load.
        if (!ended) return fail("unterminated object graphics group");
    }
    // Runs after the loop, so the leader always shares the samurai's base whenever the samurai is
    // present; otherwise the leader's entry is left untouched.
    if (const auto samurai = bases.find(SAMURAI_CODE); samurai != bases.end()) bases[LEADER_CODE] = samurai->second;
    return {};
}

// The list holds 14 blocks: 8 from the table, the one from the root table, the 4 fixed ones and
// the mode-chosen last one. Each goes to resident_tiles, except the eighth table block, which goes
// to alternate_tiles and also to resident_tiles unless mode has bit $1000 or $2000.
Result<void> load_resident_art(rom::Image image, std::uint16_t mode, Combat& c) {
    const std::uint32_t table = TRY(rom::pointer(image, RESIDENT_BLOCKS));
    std::vector<std::size_t> blocks;
    for (std::size_t i = 0; i < RESIDENT_TABLE_BLOCKS; ++i)
        blocks.push_back(TRY(rom::pointer(image, std::size_t{table} + 4 * i)));
    // The alternate block is recognised by address, so any later block at the same address is
    // routed the same way.
    const std::size_t alternate = blocks.back();
    const std::uint32_t root = TRY(rom::pointer(image, ROOT_BLOCKS));
    blocks.push_back(TRY(rom::pointer(image, root)));
    blocks.insert(blocks.end(), std::begin(FIXED_BLOCKS), std::end(FIXED_BLOCKS));
    blocks.push_back((mode & MODE_LAST_BLOCK) != 0 ? LAST_BLOCK_ALTERNATIVE : LAST_BLOCK);
    for (std::size_t at : blocks) {
        const Block b = TRY(read_block(image, at, true, "truncated combat resident art"));
        if (at != alternate) {
            store(b, c.loaded.resident_tiles);
            continue;
        }
        store(b, c.loaded.alternate_tiles);
        if ((mode & MODE_ALTERNATE_ONLY) == 0) store(b, c.loaded.resident_tiles);
    }
    // The powered block is the root table's second pointer; it skips the VRAM check and goes only
    // to powered_tiles.
    const std::uint32_t powered = TRY(rom::pointer(image, std::size_t{root} + 4));
    store(TRY(read_block(image, powered, false, "truncated powered resident art")), c.loaded.powered_tiles);
    return {};
}

}  // namespace

// Steps run in order and any failure aborts the whole load: spawns, mappings, enemy data, art
// bases, resident art, enemies and boss, then status, per-part values, sounds, weapons and shield.
Result<Combat> Combat::load_stage(rom::Image image, stage::id::StageId stage) {
    Combat c;
    const std::uint16_t mode = TRY(play::spawns::mode_flags(image, stage));
    if ((mode & MODE_BOSS) == 0) c.lists.spawns = TRY(play::spawns::spawn_records(image, stage));

    for (std::uint16_t id = 0; id <= mapping::LAST_VERIFIED; ++id) {
        // Ids that fail to load are simply left out; only the two checks below make a missing id
        // an error.
        if (auto m = mapping::Mapping::load(image, id)) c.loaded.mappings.emplace(id, std::move(*m));
    }
    for (std::uint16_t id : REQUIRED_MAPPINGS) {
        if (!c.loaded.mappings.contains(id)) return fail(fmt::format("combat mapping ${:x} does not load", id));
    }
    c.loaded.player_mappings.reserve(PLAYER_FRAMES);
    for (std::size_t i = 0; i < PLAYER_FRAMES; ++i)
        c.loaded.player_mappings.push_back(TRY(rom::word(image, PLAYER_MAPPINGS + 4 * i)));
    for (std::uint16_t id : c.loaded.player_mappings) {
        if (!c.loaded.mappings.contains(id)) return fail(fmt::format("player mapping ${:x} does not load", id));
    }

    c.loaded.shared = TRY(enemies::shared::Shared::load(image));
    c.loaded.roster = TRY(enemies::Roster::load(image, stage, bosses::add_to_roster));
    TRY(load_graphics_bases(image, stage, c.loaded.graphics_bases));
    const std::uint16_t mode_again = TRY(play::spawns::mode_flags(image, stage));
    TRY(load_resident_art(image, mode_again, c));

    // An enemy shows its behaviour's first mapping, or without one its placeholder.
    c.lists.enemies.reserve(c.lists.spawns.size());
    // Enemy i keeps index i into spawns, so the two lists stay parallel; the boss keeps that
    // pairing by being appended to both.
    for (std::size_t i = 0; i < c.lists.spawns.size(); ++i) {
        const play::spawns::Spawn& s = c.lists.spawns[i];
        play::objects::Enemy e = play::objects::Enemy::from_spawn(i, s);
        const enemies::Behavior* b = c.loaded.roster.find(s.code);
        // A null lookup means the code has no behaviour.
        e.mapping = b ? b->initial_mapping(s.code) : s.placeholder;
        c.lists.enemies.push_back(e);
    }
    // A boss part's one object is its boss, active at once, so it is never
    // activated, drawn with the base word $2000 and mapping 0.
    if (const auto boss = TRY(bosses::record(image, stage))) {
        c.lists.spawns.push_back(boss->spawn());
        play::objects::Enemy e = play::objects::Enemy::from_spawn(c.lists.spawns.size() - 1, c.lists.spawns.back());
        e.state = play::objects::ACTIVE;
        e.art_word = BOSS_ART_WORD;
        c.lists.enemies.push_back(e);
    }

    // DEFAULT_LIVES is the byte before DEFAULT_HEALTH, so this check covers both; shurikens
    // instead fall back to 0 on a short image.
    if (image.size() <= DEFAULT_HEALTH) return fail("missing default health");
    c.status.lives = image[DEFAULT_LIVES];
    c.status.health = c.status.full_health = image[DEFAULT_HEALTH];
    c.status.shurikens = c.status.full_shurikens = image.size() > DEFAULT_SHURIKENS ? image[DEFAULT_SHURIKENS] : 0;
    // Round and substage are 1-based here and passed 0-based; part indexes the returned list
    // directly.
    const auto sections = TRY(stage::sections::sections(image, stage.round - 1u, stage.substage - 1u));
    // A part past the section list keeps the default front layer and drip rule set.
    const bool in_sections = stage.part < sections.size();
    // Bit 8 of the section's mode word: a mode of $0180 gives 1, $0080 gives 0.
    if (in_sections) c.front_layer = static_cast<std::uint8_t>((sections[stage.part].mode >> 8) & 1u);
    if (image.size() <= SHOT_DAMAGE) return fail("missing projectile damage");
    c.loaded.shot_damage = image[SHOT_DAMAGE];
    using sound_events::SoundEvent;
    c.loaded.sound_a = TRY(SoundEvent::command(SoundEvent::SHURIKEN_THROW, image));
    c.loaded.sound_b = TRY(SoundEvent::command(SoundEvent::ENEMY_STAR_THROW, image));
    c.loaded.sound_c = TRY(SoundEvent::command(SoundEvent::PLAYER_HURT, image));
    c.weapons = TRY(weapons::PlayerWeapons::load(image));
    c.shield = TRY(ninjutsu_fx::art::Shield::load(image));
    if (in_sections) c.drip_state.rule_set = drip_rule_set(sections[stage.part].words[DRIP_WORD]);
    return c;
}

}  // namespace combat
