/*
 * Readers that turn a word or long at an image offset into the value a loader stores. Each passes
 * a failed read on through TRY.
 */
#include "enemies/kind.hpp"

#include "base/try.hpp"
#include "sound/sound_events.hpp"

namespace enemies::read {

// A signed word of whole pixels, shifted into 16.16.
Result<std::int32_t> pixels(rom::Image image, std::size_t at) { return px(TRY(rom::signed_word(image, at))); }

Result<std::int32_t> long_value(rom::Image image, std::size_t at) {
    return static_cast<std::int32_t>(TRY(rom::raw_pointer(image, at)));
}

// The high word of the long, read signed.
Result<std::int16_t> upper_half(rom::Image image, std::size_t at) {
    return static_cast<std::int16_t>(TRY(rom::raw_pointer(image, at)) >> 16);
}

Result<std::int32_t> quick(rom::Image image, std::size_t at) { return rom::quick_count(TRY(rom::word(image, at))); }

Result<std::uint8_t> music(rom::Image image, std::size_t at) {
    return sound_events::Table::command_at(sound_events::Table::Music, image, static_cast<std::uint32_t>(at));
}

Result<std::uint8_t> third(rom::Image image, std::size_t at) {
    return sound_events::Table::command_at(sound_events::Table::Voices, image, static_cast<std::uint32_t>(at));
}

}  // namespace enemies::read
