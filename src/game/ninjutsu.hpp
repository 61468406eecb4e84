#pragma once

// A ninjutsu being cast: its effects, its wait counter and its kind.

#include <cstdint>

#include "combat/ninjutsu_fx.hpp"

namespace ninjutsu {

struct Cast {
    ninjutsu_fx::Effects effects;
    std::uint16_t wait = 0;
    bool finished = false;
    std::uint8_t kind = 0;  // 0..3

    explicit Cast(std::uint8_t cast_kind) : kind(cast_kind) {}
    friend bool operator==(const Cast&, const Cast&) = default;
};

}  // namespace ninjutsu
