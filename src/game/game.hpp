#pragma once

// One running game: the stage part being played, everything loaded for its
// substage, the player, the part's combat state, the session (score, lives,
// continues, music, options) and the record of the run for the profile.
//
// A game is a value: a copy is an independent game, which is how save states
// are held in memory. What never changes after loading is shared between
// copies: the cartridge image, the extracted assets of each part, the player's
// frames, the font and the status display's art.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/addresses.hpp"
#include "cart/assets/player_assets.hpp"
#include "cart/assets/stage_assets.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/scroll.hpp"
#include "cart/stage/sections.hpp"
#include "combat/combat.hpp"
#include "combat/special.hpp"
#include "combat/stage_objects.hpp"
#include "settings/game_options.hpp"
#include "game/practice/session.hpp"
#include "game/profile/run.hpp"
#include "game/boss_fight.hpp"
#include "game/camera.hpp"
#include "game/death.hpp"
#include "game/doors.hpp"
#include "game/flags.hpp"
#include "game/markers.hpp"
#include "game/modes/mode.hpp"
#include "movement/player.hpp"
#include "game/ninjutsu.hpp"
#include "video/hud.hpp"
#include "video/render.hpp"
#include "video/text.hpp"
#include "video/viewer.hpp"

namespace game {

using Image = std::shared_ptr<const std::vector<std::uint8_t>>;

// The most cue bytes the queue keeps.
inline constexpr std::size_t CUE_LIMIT = 256;
// The driver byte that makes the cartridge's resumed music pending.
inline constexpr std::uint32_t RESUME_MUSIC = rom::address::RESUMED_MUSIC;

class Game final : public modes::Mode {
public:
    // Run and session.
    profile::Run run;
    std::optional<std::size_t> pending_part;
    std::optional<practice::Session> session;
    options::GameOptions game_options;
    stage::id::StageId stage;
    std::uint8_t flags = 0;
    bool finished = false;
    std::uint32_t high_score = 10000;
    std::uint16_t attract_counter = 0;
    std::uint8_t continues = 0;
    // (next threshold, step), absent when the level gives no extra lives.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> extra_life;
    std::uint8_t current_music = 0;
    std::optional<std::uint8_t> pending_music;
    std::vector<std::uint8_t> cues;
    std::uint8_t freeze = 0;
    bool threw = false;
    bool used_magic = false;
    bool damaged = false;

    // The loaded substage and its per-part caches (an entry is empty once its
    // part has been entered).
    Image rom;
    std::vector<stage::sections::Section> sections;
    std::vector<stage::scroll::ScrollModel> scroll_models;
    std::vector<stage::scroll::CameraBounds> camera_bounds;
    std::vector<std::shared_ptr<const assets::StageAssets>> part_assets;
    std::vector<std::optional<combat::Combat>> part_combat;
    combat::Combat combat;
    viewer::Viewer viewer;
    stage_objects::StageObjects stage_objects;
    movement::player::Player player;
    std::shared_ptr<const assets::player_assets::PlayerAssets> player_assets;
    std::optional<special::Special> special;
    std::optional<ninjutsu::Cast> ninjutsu;
    std::optional<death::Death> death;
    std::vector<play::hits::Signal> signals;
    std::vector<markers::Marker> markers;
    std::optional<doors::Door> door;
    camera::CameraAutoScroll auto_scroll;
    std::int64_t scroll_y = 0;  // 16.16
    std::int32_t last_camera_y = 0;
    std::optional<Arena> arena;
    BossPad boss_pad;
    // After a part was entered (In), before a life is lost and before the
    // requested part is entered (both Out).
    std::optional<render::Fade> entered_fade;
    std::optional<render::Fade> death_fade;
    std::optional<render::Fade> part_fade;
    std::shared_ptr<const hud::Renderer> hud;
    std::shared_ptr<const text::Font> font;

    // The frame width play is drawn at (at least 320), and the stage's
    // horizontal range that may show in it.
    std::size_t view_width = render::WIDTH;
    std::pair<std::int32_t, std::int32_t> world_window{};

    // The only way a game is made: the start of stage part `stage`.
    static Result<Game> load_stage(std::span<const std::uint8_t> image, stage::id::StageId stage);

    // --- The mode contract.
    std::optional<modes::ModeChange> tick(const input::Input& input) override;
    // One tick of play with buttons already remapped to the control layout.
    void tick(std::uint16_t held, std::uint16_t pressed);
    void draw(render::Frame& frame) const override;
    std::string_view name() const override { return "Game"; }
    std::optional<options::GameOptions> options() const override { return game_options; }
    void set_options(const options::GameOptions& options) override { game_options = options; }
    std::vector<std::uint8_t> take_audio() override;
    const Game* game() const override { return this; }
    Game* game_mut() override { return this; }
    void sound_communication(std::uint8_t value) override;

    // --- Sound cues.
    void extend_cues(std::span<const std::uint8_t> bytes);
    void extend_cues(std::uint8_t byte) { extend_cues(std::span<const std::uint8_t>(&byte, 1)); }
    // The event's command byte; a failed lookup queues nothing.
    void cue(std::uint8_t event);

    // --- Combat, stage objects and their results.
    // The player's pose, frame, Down flag and sword anchors as combat sees them.
    void hand_player_view(bool down_held);
    void update_enemies(bool down_held);
    void tick_objects(std::uint32_t standing);
    void update_attacks();
    // Turns signals into their effects; the kept kinds wait for the object tick.
    void apply_signals(std::span<const play::hits::Signal> signals);
    void add_part_marker();
    std::string report() const;

    // --- Camera and doors.
    void apply_camera_model();
    std::pair<std::int32_t, std::int32_t> view_camera_limits() const;
    void sync_stage_camera();
    void clamp_player_to_screen();
    void advance_arena(std::uint8_t code);
    void begin_door_exit();
    // One step of the door sequence.
    void step_door();
    // The frame width play is drawn at; true when it or the world window changed.
    bool set_view_width(std::size_t width);

    // --- Lives, parts and substages.
    void award_extra_life();
    // True when no life was left: the game is over.
    bool lose_life();
    // One tick of the death sequence with the newly pressed buttons.
    void run_death(std::uint16_t buttons);
    bool below_screen() const;
    void update_rider();
    // Takes part `index`'s assets and combat state out of the caches.
    std::pair<std::shared_ptr<const assets::StageAssets>, combat::Combat> part_state(std::size_t index);
    void enter_requested_part();
    std::optional<stage::id::StageId> next_stage() const;
    Result<Game> load_next(stage::id::StageId id) const;
    Result<Game> continue_game() const;
    // One tick of the ninjutsu cast; true when it ended and the player moves on.
    bool tick_ninjutsu();

    // --- The session.
    void start_session(const options::GameOptions& options);
    void start_lives();
    void start_practice(const front_end::Front& setup, bool time_trial, std::shared_ptr<const practice::Ghost> ghost);
    // Explore mode keeps no enemy but spawn type 64 and no hostile shot.
    void clear_explore_enemies();
    // Takes the running practice attempt out of the game as the change that
    // reports it; none without an attempt.
    std::optional<modes::ModeChange> end_practice(bool completed);

    // The built-in input of tick t while this game runs.
    input::Input scripted_input(std::uint64_t t) const;

    // --- Views of the current part.
    const stage::sections::Section& section() const { return sections[stage.part]; }
    const stage::scroll::ScrollModel& scroll_model() const { return scroll_models[stage.part]; }
    const assets::StageAssets& assets() const { return viewer.assets(); }
    // The part's width in pixels the world is drawn to: 512 for a vertical
    // part, else the layout's length rounded down to 16 pixels.
    std::int32_t part_width() const;

private:
    void game_run_frame(std::uint16_t held, std::uint16_t pressed);
    void walk_frame(std::uint16_t held, std::uint16_t pressed, bool casting);
    // The steps of the on-foot frame.
    struct PlayerMove {
        // The stage objects the player stands on, and whether it was
        // airborne before its tick.
        std::uint32_t standing = 0;
        bool was_airborne = false;
    };
    void scroll_and_fall();
    void set_camera_flags(const stage::sections::Section& s);
    play::hits::CombatEvents check_player(std::int32_t px, std::int32_t py);
    std::uint8_t forced_event(const stage::sections::Section& s, std::uint8_t forced_by_combat) const;
    PlayerMove move_player(std::uint16_t pad_held, std::uint16_t pad_pressed,
                           const play::hits::CombatEvents& checked, std::uint8_t forced);
    void note_object_28(std::uint32_t standing);
    void hold_invulnerability(bool was_airborne);
    void spawn_splashes();
    void cue_player_moves();
    bool take_section_exit(const stage::sections::Section& s);
    void ride_frame(std::uint16_t held, std::uint16_t pressed);
    // The riding order's last steps: the rider, the slash boards, the camera.
    void finish_ride_frame();
    // The seamless hand-off to the next part; whether its objects were entered.
    bool seamless_handoff();
    void apply_options();
    void set_item_box_targets();
    // The steps of `tick_ninjutsu`: the stage's palettes and camera back; a
    // finished cast's end (true when the player moves on); the cast's
    // effects, palettes and camera lift; the kind's script entries at the
    // pose's counter (false when a step ended the cast); the player held in
    // the casting pose.
    void restore_cast_stage();
    bool end_cast(const ninjutsu::Cast& cast);
    void show_cast(ninjutsu::Cast& cast);
    bool run_cast_script(ninjutsu::Cast& cast);
    void hold_caster(ninjutsu::Cast& cast);
    // Mijin: a life spent for a full refill, or the death; true when the
    // script goes on.
    bool mijin();
    // The player's death start in `pose`, and the death's bookkeeping.
    void start_death(std::uint32_t pose);
    void book_death(std::uint32_t pose, std::uint16_t counter);
    void restart_player(bool keep_high_jump);
    void clear_part_state();
    void settle_part();
    void book_before_frame();
    void book_after_frame();
    void open_trial();
    // Follows the open trial through the tick and judges it when it is over.
    void judge_trial(bool mijin);
    void book_stage_clear();
    // The mode tick's practice record.
    void practice_tick();
    // The ghost frame of the player as it stands.
    practice::GhostFrame ghost_frame() const;
    // The mode tick after a practice attempt's end: stage clear, the fades,
    // game over and lost life, then play.
    std::optional<modes::ModeChange> mode_step(const input::Input& input);
    bool explore_goal() const;

    Game(viewer::Viewer scene, movement::player::Player hero) : viewer(std::move(scene)), player(std::move(hero)) {}
    void hand_on(play::hits::CombatEvents events);
    // Combat's hit records into the run's statistics and its open trial.
    void book_hits(std::span<const play::hits::HitRecord> records);
    void apply_object_events(const stage_objects::ObjectEvents& events,
                             std::span<const play::hits::Signal> kept_cells);
    void edit_layout(std::int32_t x, std::int32_t y, std::uint8_t metatile);
    void apply_palette_op(const play::hits::PaletteOp& op);
    // The passes of `apply_signals`: one of the game's own signals; every
    // palette operation of the list, the palettes rebuilt once; one
    // boss-plane instruction (tags up to 12).
    void apply_game_signal(const play::hits::Signal& s);
    void apply_palette_signals(std::span<const play::hits::Signal> list);
    void apply_plane_signal(const play::hits::Signal& s);
    // Signal 11: the boss art of round `round` into the working tiles.
    void load_boss_art(std::uint8_t round);
};

}  // namespace game
