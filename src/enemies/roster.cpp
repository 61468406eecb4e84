/*
 * Builds one stage part's table of enemy behaviours and answers lookups on it. `load` runs the
 * forest registration, then rounds 2 to 7, then the boss callback, on one roster, so a later
 * registration for a code replaces an earlier one, and the first failing loader's message ends the
 * load. `find` maps a code to its slot or to the boss, and `hit` combines a behaviour's answer
 * with the built-in table and the spike rule.
 */
#include "enemies/roster.hpp"

#include "base/try.hpp"
#include "enemies/forest/register.hpp"
#include "enemies/round2/register.hpp"
#include "enemies/round3/register.hpp"
#include "enemies/round4/register.hpp"
#include "enemies/round5/register.hpp"
#include "enemies/round6/register.hpp"
#include "enemies/round7/register.hpp"

namespace enemies {

namespace {

// The reaction that asks for the built-in table.
constexpr std::uint8_t DEFAULT_REACTION = 3;

// The round-6 spikes (0x8C, 0x90) turn every reaction but 0 into 5.
bool spike(std::uint16_t code) { return code == 0x8C || code == 0x90; }

// Codes not listed fall back to 3, the default reaction. For example 0x60 gives 4 and 0x94 gives
// 6.
std::uint8_t built_in(std::uint16_t code) {
    switch (code) {
    case 0x0C: case 0x60: case 0x68: case 0x70: case 0xDC: case 0xF0: return 4;
    case 0x8C: case 0x90: return 5;
    case 0x94: case 0xEC: return 6;
    default: return DEFAULT_REACTION;
    }
}

}  // namespace

Result<Roster> Roster::load(rom::Image image, stage::id::StageId stage, BossRegistration bosses) {
    Roster roster;
    TRY(forest::register_kinds(image, roster));
    TRY(round2::register_kinds(image, roster));
    TRY(round3::register_kinds(image, roster));
    TRY(round4::register_kinds(image, roster));
    TRY(round5::register_kinds(image, roster));
    TRY(round6::register_kinds(image, roster));
    TRY(round7::register_kinds(image, roster));
    TRY(bosses(image, stage, roster));
    return roster;
}

void Roster::add(std::uint16_t code, SharedBehavior behaviour) {
    // Code 0x1C and code 0x1F both land in slot 7. Codes of 0x100 and above give a slot of 64 or
    // more and are dropped, and that includes BOSS_CODE.
    const std::size_t slot = (code >> 2) & 0x3FFF;
    if (slot < SLOTS) slots[slot] = std::move(behaviour);
}

const Behavior* Roster::find(std::uint16_t code) const {
    // Checked first, because 0x100 / 4 is 64, which is past the slots.
    if (code == BOSS_CODE) return boss.get();
    // `add` ignores the low bits, but a lookup with either low bit set finds nothing.
    if ((code & 3) != 0 || code / 4u >= SLOTS) return nullptr;
    return slots[code / 4u].get();
}

std::uint8_t Roster::hit(std::uint16_t code, const play::objects::Enemy& object) const {
    std::uint8_t r = DEFAULT_REACTION;
    if (const Behavior* behaviour = find(code)) {
        // A behaviour answering 3 defers to the table and skips the spike rule. A spike code with
        // such a behaviour still gets 5, from `built_in`.
        r = behaviour->hit_by(object, code, 0);
        if (r == DEFAULT_REACTION) return built_in(code);
    } else {
        // With no behaviour, only a flashing object gets a reaction of its own. That reaction is
        // 1, which the spike rule turns into 5.
        if (object.state != play::objects::FLASHING) return built_in(code);
        r = 1;
    }
    // On 0x8C an answer of 2 becomes 5 and an answer of 0 stays 0. Other codes keep their answer.
    if (spike(code)) return r != 0 ? 5 : 0;
    return r;
}

bool Roster::shocks(std::uint16_t code) const {
    const Behavior* behaviour = find(code);
    return behaviour != nullptr && behaviour->shocks();
}

}  // namespace enemies
