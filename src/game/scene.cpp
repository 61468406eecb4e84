/*
 * Hands tick, draw and scripted input to whichever of the three scenes the variant holds, through
 * an overload set of lambdas. Only the demo and the asset viewer report anything from tick. The
 * mode stack always returns false there and is the only scene that can ask to quit.
 */
#include "game/scene.hpp"

#include "game/game.hpp"
#include "game/scripted.hpp"

namespace {

// Merges several lambdas into one callable, so std::visit calls the one matching the held
// alternative.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

bool Scene::tick(const input::Input& input, std::size_t frame_width) {
    return std::visit(Overloaded{
                          [&](Demo& d) { return d.demo.tick(input.held, input.pressed); },
                          [&](Assets& a) { return a.viewer->tick(input); },
                          [&](Play& p) {
                              // The view width is set before each tick, so the mode stack ticks
                              // with the current frame's width.
                              p.modes->set_view_width(frame_width);
                              p.modes->tick(input);
                              return false;
                          },
                      },
                      value);
}

void Scene::draw(render::Frame& frame) const {
    std::visit(Overloaded{
                   [&](const Demo& d) { d.demo.draw(frame); },
                   [&](const Assets& a) { a.viewer->draw(frame); },
                   [&](const Play& p) { p.modes->draw(frame); },
               },
               value);
}

input::Input Scene::scripted_input(std::uint64_t t) const {
    return std::visit(Overloaded{
                          [&](const Demo&) {
                              using input::Button;
                              input::Input in;
                              // The demo holds Right for 240 ticks and Left for the next 240,
                              // pressing Jump at tick 10 and Attack at tick 50 of each 90-tick
                              // cycle; e.g. t=100 holds Right and presses Jump, since 100 % 90 =
                              // 10.
                              in.held = input::mask(t % 480 < 240 ? Button::Right : Button::Left);
                              if (t % 90 == 10) in.pressed = input::mask(Button::Jump);
                              else if (t % 90 == 50) in.pressed = input::mask(Button::Attack);
                              return in;
                          },
                          [](const Assets&) { return input::Input{}; },
                          [&](const Play& p) {
                              // A running game steers from its own state; with no game the fixed
                              // built-in pattern is used.
                              if (const game::Game* g = p.modes->game()) return g->scripted_input(t);
                              return game::scripted::scripted_input(t);
                          },
                      },
                      value);
}

bool Scene::quit_requested() const {
    const auto* play = std::get_if<Play>(&value);
    // The demo and viewer scenes always return false here.
    return play != nullptr && play->modes->quit_requested();
}

bool Scene::is_play() const { return std::holds_alternative<Play>(value); }
