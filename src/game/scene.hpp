#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include "game/demo.hpp"
#include "game/input.hpp"
#include "video/render.hpp"
#include "video/viewer.hpp"

// What both main loops advance and draw. The variant never changes during a
// run. The asset viewer (the --assets and --sound scene) and the mode stack
// (--play and --boot) join the engine demo here as those modes are built.
struct Scene {
    struct Demo {
        demo::Demo demo;
    };

    // The asset viewer (--assets) and the sound demo's picture (--sound).
    struct Assets {
        std::unique_ptr<viewer::Viewer> viewer;
    };

    std::variant<Demo, Assets> value;

    // True when the desktop should start its sound-demo playback window.
    bool tick(const input::Input& input, std::size_t frame_width);
    void draw(render::Frame& frame) const;
    // The built-in input of tick t for runs without a tape.
    input::Input scripted_input(std::uint64_t t) const;
    bool quit_requested() const;
    // Whether the scene runs the mode stack (--play and --boot).
    bool is_play() const;
};
