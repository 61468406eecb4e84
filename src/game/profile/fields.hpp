#pragma once

// The members of each profile.json record, in file order: the one description
// that the reader and the writer both walk. `f(key, member)` is called for each
// member; the record may be const (writing) or not (reading).

#include <concepts>
#include <type_traits>

#include "game/profile/data.hpp"

namespace profile::fields {

template <typename T, typename U>
concept Either = std::same_as<std::remove_const_t<T>, U>;

template <typename S, typename F>
    requires Either<S, Stats>
void each(S& s, F&& f) {
    for (const Counter& c : COUNTERS) f(c.name, s.*c.member);
}

template <typename R, typename F>
    requires Either<R, Run>
void each(R& r, F&& f) {
    f("id", r.id);
    f("stats", r.stats);
    f("practice", r.practice);
    f("level", r.level);
    f("candidates", r.candidates);
    f("cleared", r.cleared);
    f("best_rounds", r.best_rounds);
    f("completed_stages", r.completed_stages);
    f("round_ticks", r.round_ticks);
    f("round_died", r.round_died);
    f("round_start_ammo", r.round_start_ammo);
    f("initial_ammo", r.initial_ammo);
}

template <typename D, typename F>
    requires Either<D, Data>
void each(D& d, F&& f) {
    f("version", d.version);
    f("next_run", d.next_run);
    f("lifetime", d.lifetime);
    f("practice", d.practice);
    f("unlocked", d.unlocked);
    f("credited", d.credited);
    f("tainted", d.tainted);
    f("best_rounds", d.best_rounds);
    f("completed_stages", d.completed_stages);
    f("last_run", d.last_run);
    f("time_trials", d.time_trials);
}

// Both members are required when reading.
template <typename R, typename F>
    requires Either<R, ::practice::Record>
void each(R& r, F&& f) {
    f("ticks", r.ticks);
    f("frames", r.frames);
}

// Records whose missing members take their defaults.
template <typename T>
concept Lenient = Either<T, Stats> || Either<T, Run> || Either<T, Data>;

}  // namespace profile::fields
