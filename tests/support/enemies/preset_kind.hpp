#pragma once

// An enemy kind loaded once per process from the "enemy-data" preset's image.

#include <stdexcept>
#include <utility>

#include "support/cart/cartridge.hpp"

namespace support::enemies {

template <class K>
const K& preset_kind() {
    static const K kind = [] {
        auto loaded = K::load(preset_image("enemy-data"));
        if (!loaded) throw std::logic_error("enemy-data preset: " + loaded.error());
        return *std::move(loaded);
    }();
    return kind;
}

}  // namespace support::enemies
