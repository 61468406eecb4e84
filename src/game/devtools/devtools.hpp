#pragma once

// The developer tools behind the desktop's panel and its shortcuts: the
// operations that change the course of a run (warp, substage skip, refill,
// power-up), eight save slots, pause and single steps, the game speed and the
// cheats. Each change of course marks the run as practice, records itself in
// the mode stack's replay log and reports through `status`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cart/stage/id.hpp"
#include "game/devtools/save_state.hpp"

namespace modes {
class Modes;
}

namespace devtools {

// One warp target: part 0 of a substage and the number of its parts.
struct Substage {
    stage::id::StageId stage;
    std::uint8_t parts = 0;

    friend bool operator==(const Substage&, const Substage&) = default;
};

// The speed table the speed index picks from.
inline constexpr std::array<float, 6> SPEEDS{0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
inline constexpr std::size_t NORMAL_SPEED = 2;
// The longest slot name a rename keeps, in characters.
inline constexpr std::size_t MAX_NAME_CHARS = 64;

class DevTools {
public:
    // Tools for the cartridge image (kept as its own copy).
    static DevTools create(std::shared_ptr<const std::vector<std::uint8_t>> image);

    // To part 0 of `stage`: the running game's session goes along; without a
    // game a new session starts with every option off.
    void warp(modes::Modes& modes, stage::id::StageId stage);
    // Raises the running game's stage-clear request.
    void skip_substage(modes::Modes& modes);
    // Full health for the running game.
    void refill(modes::Modes& modes);
    void set_powered(modes::Modes& modes, bool on);

    // Restarts the replay log with the effect switches (palette, parallax,
    // priority, vegetation) and reads the slot files from `folder`.
    void enable_disk_saves(modes::Modes& modes, std::array<bool, 4> effects,
                           std::optional<std::filesystem::path> folder);
    // Game ticks to run for `real` ticks due: the pending steps while paused,
    // else `real` times the speed with the fraction carried.
    std::uint64_t scale_ticks(std::uint64_t real);
    void before_tick(modes::Modes& modes);
    void after_tick(modes::Modes& modes);
    // Captures the running game into the selected slot and writes its file.
    void save(modes::Modes& modes, std::uint64_t tick);
    // Puts the selected slot's game in place of the running mode.
    void load(modes::Modes& modes);
    // Empties the selected slot and removes its file (through a symbolic
    // link, the file it names; the link stays). Anything in the file's place
    // that is not a regular file is left as it is, and the status says so.
    void clear();
    // Names the selected slot (at most 64 characters, control characters dropped).
    void rename(std::string_view name);
    // Writes the selected slot to its file when there is a folder.
    void persist();

    void set_infinite(modes::Modes& modes, bool on);
    void set_invincible(modes::Modes& modes, bool on);
    // The running game's power-up flag; none without a game.
    std::optional<bool> powered(const modes::Modes& modes) const;

    std::vector<Substage> stages;
    std::array<std::optional<SaveState>, SLOTS> slots;
    std::optional<std::filesystem::path> folder;
    std::size_t selected = 0;
    std::uint64_t pending_steps = 0;
    std::size_t speed = NORMAL_SPEED;
    float carry = 0;
    bool paused = false;
    bool infinite_lives = false;
    bool lock_health = false;
    std::string status;

private:
    // Whether the tools change the course of the run this tick.
    bool tampering() const { return speed != NORMAL_SPEED || paused || infinite_lives || lock_health; }

    std::filesystem::path slot_path(std::size_t slot) const;
    // The key slot files carry for this image.
    std::uint32_t key() const;

    explicit DevTools(std::shared_ptr<const std::vector<std::uint8_t>> image) : image_(std::move(image)) {}

    std::shared_ptr<const std::vector<std::uint8_t>> image_;
};

}  // namespace devtools
