// Sound requests of the game: command bytes queued for the mode stack, with a
// pending music that never restarts the music already playing.

#include "game/game.hpp"
#include "sound/sound_events.hpp"

namespace game {

namespace {

bool is_music(std::uint8_t b) { return b >= 0x81 && b <= 0x9C; }

// Effects and sampled sounds, which a death in progress silences.
bool quiet_while_dying(std::uint8_t b) { return (b >= 0x9D && b <= 0xD8) || (b >= 0xDA && b <= 0xFB); }

}  // namespace

void Game::extend_cues(std::span<const std::uint8_t> bytes) {
    const bool dying_quietly = death.has_value() && (flags & LOSE_LIFE) == 0;
    for (std::uint8_t b : bytes) {
        if (dying_quietly && quiet_while_dying(b)) continue;
        if (is_music(b)) {
            if (b != current_music) {
                current_music = b;
                pending_music = b;
            }
            continue;
        }
        if (cues.size() >= CUE_LIMIT) cues.erase(cues.begin());
        cues.push_back(b);
    }
}

void Game::cue(std::uint8_t event) {
    if (auto b = sound_events::SoundEvent::command(event, *rom)) extend_cues(*b);
}

void Game::sound_communication(std::uint8_t value) {
    if (value == 0) return;
    const auto m = rom::byte(*rom, RESUME_MUSIC);
    if (!m || *m == current_music) return;
    current_music = *m;
    pending_music = *m;
}

std::vector<std::uint8_t> Game::take_audio() {
    std::vector<std::uint8_t> out;
    if (!pending_music && cues.empty()) return out;
    out.reserve(cues.size() + 1);
    if (pending_music) out.push_back(*pending_music);
    pending_music.reset();
    out.insert(out.end(), cues.begin(), cues.end());
    cues.clear();
    return out;
}

}  // namespace game
