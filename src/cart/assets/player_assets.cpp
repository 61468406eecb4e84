/*
 * Reads the sound driver's music and effect headers from a cartridge image and formats them as a
 * report. `SoundAssets::load` first requires the image to be identified as a known region. It then
 * walks both pointer tables through `load_cue`, which follows each header pointer, collects the
 * absolute start of every channel sequence and checks that the header, instrument table and
 * channels lie inside the image. The first failing cue aborts the whole load. `report` prints the
 * Z80 program range and one line per cue.
 */
#include "cart/assets/player_assets.hpp"

#include <fmt/format.h>

#include "cart/rom_regions.hpp"

namespace assets::player_assets {

namespace {

// Takes 64-bit addresses, so sums such as header plus offset are compared without wrapping.
bool inside(rom::Image image, std::uint64_t address) { return address < image.size(); }

Result<SoundCue> load_cue(rom::Image image, std::uint32_t table, std::size_t i, std::uint8_t first, bool music) {
    // Entries are 4-byte pointers; the cue id is `first + i`, so music 3 is $84.
    auto header = rom::pointer(image, table + 4 * i);
    if (!header) return fail(header.error());
    const std::uint64_t h = *header;
    // The header's first word is the instrument table's offset from the header.
    auto voices = rom::word(image, h);
    if (!voices) return fail(voices.error());

    const char* short_message = music ? "short music header" : "short SFX header";
    SoundCue cue;
    cue.header_start = static_cast<std::uint32_t>(h);
    cue.id = static_cast<std::uint8_t>(first + i);
    // Reads `count_at`'s entries from `first_entry`, each `size` bytes with
    // its sequence offset at `word`; answers the end of the entries.
    auto entries = [&](std::uint64_t count_at, std::uint64_t first_entry, std::uint64_t size,
                       std::uint64_t word) -> Result<std::uint64_t> {
        if (!inside(image, count_at)) return fail(short_message);
        // A zero count adds no channels and leaves the end at `first_entry`.
        const std::uint8_t count = image[count_at];
        for (std::uint64_t k = 0; k < count; ++k) {
            auto offset = rom::word(image, first_entry + size * k + word);
            if (!offset) return fail(offset.error());
            cue.channels.push_back(static_cast<std::uint32_t>(h + *offset));
        }
        return first_entry + size * count;
    };
    // Music has a count at +2 for 4-byte entries from +6, then a count at +3 for 6-byte entries
    // after those; effects have one count at +3 for 6-byte entries from +4, with the offset at +2.
    // Music with 6 and 3 channels ends at h + 30 + 18 = h + 48.
    Result<std::uint64_t> end = music ? entries(h + 2, h + 6, 4, 0) : entries(h + 3, h + 4, 6, 2);
    if (end && music) end = entries(h + 3, *end, 6, 0);
    if (!end) return fail(end.error());

    const std::uint64_t instruments = h + *voices;
    // `end` is exclusive and may equal the image size; the instruments and each channel start must
    // be readable bytes.
    bool outside = !inside(image, instruments) || *end > image.size();
    for (const auto start : cue.channels) outside = outside || !inside(image, start);
    if (outside) return fail("sound header references outside ROM");
    cue.header_end = static_cast<std::uint32_t>(*end);
    cue.instruments = static_cast<std::uint32_t>(instruments);
    return cue;
}

}  // namespace

Result<SoundAssets> SoundAssets::load(rom::Image image) {
    if (auto region = rom::regions::identify(image); !region) return fail(region.error());
    SoundAssets assets;
    for (std::size_t i = 0; i < MUSIC_COUNT; ++i) {
        auto cue = load_cue(image, MUSIC_TABLE, i, FIRST_MUSIC, true);
        if (!cue) return fail(cue.error());
        assets.music.push_back(std::move(*cue));
    }
    for (std::size_t i = 0; i < EFFECT_COUNT; ++i) {
        auto cue = load_cue(image, EFFECT_TABLE, i, FIRST_EFFECT, false);
        if (!cue) return fail(cue.error());
        assets.effects.push_back(std::move(*cue));
    }
    return assets;
}

std::string SoundAssets::report() const {
    std::string out = fmt::format("Sound Z80 image: ${:06x}..${:06x}\n", z80_start, z80_end);
    auto list = [&out](const std::vector<SoundCue>& cues, const char* kind) {
        for (const auto& cue : cues) {
            out += fmt::format("{} ${:02x}: header ${:06x}..${:06x}, instruments ${:06x}, channels", kind, cue.id,
                               cue.header_start, cue.header_end, cue.instruments);
            for (const auto start : cue.channels) out += fmt::format(" ${:06x}", start);
            out += '\n';
        }
    };
    list(music, "music");
    list(effects, "SFX");
    return out;
}

}  // namespace assets::player_assets
