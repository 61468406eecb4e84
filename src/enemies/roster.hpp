#pragma once

// The behaviour of every object code for one stage part: one shared,
// immutable behaviour per code of every round's kinds and the boss parts,
// and the part's boss under code 0x100.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "play/objects.hpp"
#include "enemies/behavior.hpp"

namespace enemies {

using SharedBehavior = std::shared_ptr<const Behavior>;

inline constexpr std::uint16_t BOSS_CODE = 0x100;

struct Roster;

// What the bosses add to a stage part's roster once the rounds' kinds are in:
// the boss parts' behaviours and, on a boss part, the part's boss. The bosses
// provide it (`bosses::add_to_roster`); the message of the first loader that
// fails otherwise.
using BossRegistration = Result<void> (*)(rom::Image image, stage::id::StageId stage, Roster& roster);

struct Roster {
    static constexpr std::size_t SLOTS = 64;

    // Slot i serves object code 4 i.
    std::array<SharedBehavior, SLOTS> slots;
    SharedBehavior boss;

    // Every round's kinds, then what `bosses` adds, or the first loader's
    // message.
    static Result<Roster> load(rom::Image image, stage::id::StageId stage, BossRegistration bosses);

    // Stores the behaviour for the code, its two low bits ignored, replacing
    // what the slot held; a code past the slots changes nothing.
    void add(std::uint16_t code, SharedBehavior behaviour);
    // The behaviour of a code, or none (codes with bit 0 or 1 set, codes past
    // the slots, empty slots).
    const Behavior* find(std::uint16_t code) const;
    // The reaction to a touch of the object, with the built-in table for
    // codes whose behaviour asks for it or that have none.
    std::uint8_t hit(std::uint16_t code, const play::objects::Enemy& object) const;
    bool shocks(std::uint16_t code) const;
};

// Stores a loaded kind for the code; the loader's message otherwise.
template <class K>
Result<void> add_kind(Roster& roster, std::uint16_t code, Result<K> kind) {
    if (!kind) return std::unexpected(std::move(kind.error()));
    roster.add(code, std::make_shared<const K>(*std::move(kind)));
    return {};
}

// Loads kind K from the image and stores it for the code; the loader's
// message otherwise.
template <class K>
Result<void> add_loaded(Roster& roster, rom::Image image, std::uint16_t code) {
    return add_kind(roster, code, K::load(image));
}

}  // namespace enemies
