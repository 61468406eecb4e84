#pragma once

// Assets read once from the cartridge image: the sound cue headers.

#include <cstdint>
#include <string>
#include <vector>

#include "fatal.hpp"
#include "rom.hpp"

namespace assets::player_assets {

// One music or effect command's header as the sound driver reads it.
struct SoundCue {
    std::vector<std::uint32_t> channels;  // sequence starts, FM channels first
    std::uint32_t header_start = 0;
    std::uint32_t header_end = 0;  // just after the last channel entry
    std::uint32_t instruments = 0;
    std::uint8_t id = 0;
};

struct SoundAssets {
    static constexpr std::uint32_t MUSIC_TABLE = 0x6CE3C;
    static constexpr std::uint32_t EFFECT_TABLE = 0x6CF2C;
    static constexpr std::uint8_t FIRST_MUSIC = 0x81;
    static constexpr std::uint8_t FIRST_EFFECT = 0x9D;
    static constexpr std::size_t MUSIC_COUNT = 28;
    static constexpr std::size_t EFFECT_COUNT = 60;
    static constexpr std::uint32_t Z80_START = 0x6AD3E;
    static constexpr std::uint32_t Z80_END = 0x6CC27;

    std::vector<SoundCue> music;
    std::vector<SoundCue> effects;
    std::uint32_t z80_start = Z80_START;
    std::uint32_t z80_end = Z80_END;

    static Result<SoundAssets> load(rom::Image image);
    std::string report() const;
};

}  // namespace assets::player_assets
