#pragma once

// The developer tools behind the desktop's panel: the operations that change
// the course of a run (warp, substage skip, refill, power-up). Each marks the
// run as practice, records itself in the mode stack's replay log and reports
// through `status`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cart/stage/id.hpp"

namespace modes {
class Modes;
}

namespace devtools {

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

    std::string status;

private:
    explicit DevTools(std::shared_ptr<const std::vector<std::uint8_t>> image) : image_(std::move(image)) {}

    std::shared_ptr<const std::vector<std::uint8_t>> image_;
};

}  // namespace devtools
