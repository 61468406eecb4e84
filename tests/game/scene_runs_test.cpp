// The pictures of whole runs the way the main loops make them: the engine
// demo walking on its scripted input, and the full game from the boot logo
// through the intro, the story and the title to the attract demo with no
// button pressed, at the console's width, the headless widescreen width and the widest
// desktop width. Each stretch of a run (a screen, or a fixed number of ticks)
// is pinned by one hash of the checksums of its pictures, so a failure names
// the stretch. Pinned from the program's own output: they guard the drawing
// against regressions.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "front/router.hpp"
#include "front/screens.hpp"
#include "game/game.hpp"
#include "game/modes.hpp"
#include "game/scene.hpp"
#include "support/cart/cartridge.hpp"
#include "support/video/golden.hpp"

namespace {

constexpr std::array<std::size_t, 3> WIDTHS{render::WIDTH, render::WIDE_WIDTH, 4096};

struct Stretch {
    std::string name;
    std::uint64_t hash = 0xcbf29ce484222325ull;
    void add(std::uint64_t checksum) {
        for (int k = 0; k < 8; ++k) hash = (hash ^ ((checksum >> (8 * k)) & 0xFF)) * 0x100000001b3ull;
    }
};

// Runs `ticks` ticks of the scene drawn `width` wide, with its scripted input
// or none, drawing every `every` ticks; a new stretch starts whenever
// `stretch_of` names another.
template <typename StretchOf>
std::vector<Stretch> run(Scene& scene, std::size_t width, bool scripted, std::uint64_t ticks, std::uint64_t every,
                         StretchOf&& stretch_of) {
    std::vector<Stretch> out;
    render::Frame frame(width);
    for (std::uint64_t t = 0; t < ticks; ++t) {
        scene.tick(scripted ? scene.scripted_input(t) : input::Input{}, width);
        const std::string name = stretch_of(t);
        if (out.empty() || out.back().name != name) out.push_back(Stretch{name});
        if (t % every != 0) continue;
        scene.draw(frame);
        out.back().add(frame.checksum());
    }
    return out;
}

struct Expected {
    const char* name;
    std::array<std::uint64_t, 3> hashes;  // at each of WIDTHS
};

void expect_stretches(const std::array<std::vector<Stretch>, 3>& runs, std::span<const Expected> expected) {
    for (std::size_t w = 0; w < WIDTHS.size(); ++w) {
        std::string names;
        for (const Stretch& s : runs[w]) names += s.name + " ";
        ASSERT_EQ(runs[w].size(), expected.size()) << WIDTHS[w] << ": " << names;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(runs[w][i].name, expected[i].name) << WIDTHS[w] << " " << i;
            EXPECT_EQ(runs[w][i].hash, expected[i].hashes[w])
                << fmt::format("stretch {} ({}) at width {}: 0x{:016x}", i, runs[w][i].name, WIDTHS[w], runs[w][i].hash);
        }
    }
}

TEST(SceneRuns, EngineDemo) {
    std::array<std::vector<Stretch>, 3> runs;
    for (std::size_t w = 0; w < WIDTHS.size(); ++w) {
        Scene scene{Scene::Demo{}};
        runs[w] = run(scene, WIDTHS[w], true, 960, w == 2 ? 24 : 6, [](std::uint64_t t) { return fmt::format("ticks {}", t / 240 * 240); });
    }
    const Expected expected[] = {
        {"ticks 0", {0x6c9b17ba66a7b90f, 0x11efa8ce7a13477a, 0xc2d9ff54de5c9bd3}},
        {"ticks 240", {0x48fb5e1a88c5476a, 0x2439f06cc23bbd7e, 0xbc38942f27a6ecd7}},
        {"ticks 480", {0x34f6d9624912504b, 0x7d9d01fe673e4a38, 0xce4907664889d55b}},
        {"ticks 720", {0xd91cf548c0158e45, 0xb3a3a6a439d253f7, 0x4043eaa6458dc95d}},
    };
    expect_stretches(runs, expected);
}

TEST(SceneRuns, BootThroughTheTitleToTheAttractDemo) {
    support::Cartridge cart;
    cart.preset("attract");
    cart.preset("cinema");
    const auto image = std::make_shared<const std::vector<std::uint8_t>>(cart.image());
    std::array<std::vector<Stretch>, 3> runs;
    for (std::size_t w = 0; w < WIDTHS.size(); ++w) {
        auto front = front_end::Front::load(image);
        ASSERT_TRUE(front) << front.error();
        Scene scene{Scene::Play{std::make_unique<modes::Modes>(front_end::TohlLogo::create(*std::move(front)))}};
        const auto& modes = *std::get<Scene::Play>(scene.value).modes;
        runs[w] = run(scene, WIDTHS[w], false, 4600, w == 2 ? 41 : 13, [&](std::uint64_t) { return std::string(modes.name()); });
    }
    const Expected expected[] = {
        {"TohlLogo", {0x5f34f0205e3dac8f, 0xcb9212c8396ac822, 0xab238339104d5240}},
        {"Intro", {0xad4b25f72ef8e526, 0xf2c2dda6a353e8d8, 0x491378964a785fde}},
        {"Story", {0x0edb0734c0790ee4, 0xda1164ae971bbe56, 0x7a32e83d63376694}},
        {"Intro", {0x437521d1dba6e871, 0x6ac74be88d4e0f70, 0x5fa98f52d8621a13}},
        {"Title", {0xdf5e404870f67a7e, 0x8ffa4e8fa5b6caeb, 0x551377e310e6da04}},
        {"Demo", {0xb9e6178ef22b5041, 0x744c8fa580d19356, 0x4ec92c9774fd9965}},
    };
    expect_stretches(runs, expected);
}

}  // namespace
