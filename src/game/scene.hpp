#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include "game/demo.hpp"
#include "input/input.hpp"
#include "game/modes.hpp"
#include "video/render.hpp"
#include "video/viewer.hpp"

// What both main loops advance and draw: the engine demo, the asset viewer,
// or the mode stack that runs the game and its screens. The variant never
// changes during a run.
struct Scene {
    struct Demo {
        demo::Demo demo;
    };

    // The asset viewer (--assets) and the sound demo's picture (--sound).
    struct Assets {
        std::unique_ptr<viewer::Viewer> viewer;
    };

    // Play (--play and --boot): the mode stack.
    struct Play {
        std::unique_ptr<modes::Modes> modes;
    };

    std::variant<Demo, Assets, Play> value;

    // True when the desktop should start its sound-demo playback window.
    bool tick(const input::Input& input, std::size_t frame_width);
    void draw(render::Frame& frame) const;
    // The built-in input of tick t for runs without a tape.
    input::Input scripted_input(std::uint64_t t) const;
    bool quit_requested() const;
    // Whether the scene runs the mode stack (--play and --boot).
    bool is_play() const;
};
