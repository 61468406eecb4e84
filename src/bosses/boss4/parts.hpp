#pragma once

// The gunboat's parts: the piece entries of its part chains, and the lookup
// of the boss's live parts among the combat effects.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "play/objects.hpp"
#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"

namespace bosses::boss4::parts {

// One sprite piece of a part chain (an 8-byte entry).
struct Spec {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint16_t flags = 0;    // priority, colour line and flips of the tile word
    std::uint16_t mapping = 0;  // tile word's low 11 bits + the chain's base, 16-bit
    std::uint8_t role = 0;      // 20: drawn, but not one of the boss's parts

    friend bool operator==(const Spec&, const Spec&) = default;
};

using Pair = std::pair<std::int32_t, std::int32_t>;

// The kind byte of a boss part's effect, and the role that is not a part.
inline constexpr std::uint8_t PART_KIND = 37;
inline constexpr std::uint8_t NOT_A_PART = 20;

// Kind 37, role not 20, live bit set.
bool is_part(const play::objects::Effect& effect);
// The i-th boss part in list order, or none.
play::objects::Effect* part(std::vector<play::objects::Effect>& effects, std::size_t i);
const play::objects::Effect* part_ref(const std::vector<play::objects::Effect>& effects, std::size_t i);

}  // namespace bosses::boss4::parts
