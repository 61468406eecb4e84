#!/usr/bin/env bash
# Cases of scripts/check_layers.sh against small source trees: each case lays
# out files under src/ beside a copy of the script and checks its status and
# the line it prints.
set -u
script="$(dirname "$0")/../../scripts/check_layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
check() { # name, expected status, expected output line (empty: none), then "file:included header" pairs
    local name="$1" want_status="$2" want_line="$3"
    shift 3
    rm -rf "$work/tree"; mkdir -p "$work/tree/scripts" "$work/tree/src"
    cp "$script" "$work/tree/scripts/"
    local pair file header
    for pair in "$@"; do
        file="${pair%%:*}"; header="${pair#*:}"
        mkdir -p "$work/tree/src/$(dirname "$file")"
        [[ -n "$header" ]] && echo "#include \"$header\"" >> "$work/tree/src/$file"
        touch "$work/tree/src/$file"
    done
    local out status
    out="$(bash "$work/tree/scripts/check_layers.sh" 2>&1)"; status=$?
    if [[ $status -ne $want_status ]] || { [[ -n "$want_line" ]] && ! grep -qxF "$want_line" <<< "$out"; }; then
        echo "FAIL $name: status $status (want $want_status), output:"; echo "$out"
        failures=$((failures + 1))
    fi
}
check "the order holds" 0 "" \
    "play/objects.hpp:video/mapping.hpp" "enemies/roster.hpp:play/objects.hpp" "bosses/bosses.hpp:enemies/roster.hpp" \
    "combat/combat.hpp:bosses/bosses.hpp" "combat/special.cpp:movement/player.hpp" "game/game.hpp:combat/combat.hpp" \
    "front/menu.hpp:game/game.hpp" "settings/settings.hpp:input/input.hpp" "video/viewer.hpp:input/input.hpp"
check "enemies include bosses" 1 "enemies/roster.cpp includes bosses/bosses.hpp from a higher layer" \
    "enemies/roster.cpp:bosses/bosses.hpp"
check "bosses include combat" 1 "bosses/palette.hpp includes combat/hits.hpp from a higher layer" \
    "bosses/palette.hpp:combat/hits.hpp"
check "combat includes the game" 1 "combat/special.cpp includes game/game.hpp from a higher layer" \
    "combat/special.cpp:game/game.hpp"
check "the player's record includes combat" 1 "movement/player.hpp includes combat/combat.hpp from a higher layer" \
    "movement/player.hpp:combat/combat.hpp"
check "play includes bosses" 1 "play/spawns.cpp includes bosses/bosses.hpp from a higher layer" \
    "play/spawns.cpp:bosses/bosses.hpp"
check "settings include the game" 1 "settings/bindings.hpp includes game/game.hpp from a higher layer" \
    "settings/bindings.hpp:game/game.hpp"
check "the viewer includes the game" 1 "video/viewer.hpp includes game/game.hpp from a higher layer" \
    "video/viewer.hpp:game/game.hpp"
check "the game includes the front end" 1 \
    "game/tick.cpp includes front/menu.hpp from a higher layer" "game/tick.cpp:front/menu.hpp"
check "a folder outside every layer" 1 "tools/x.cpp: not in a known layer" "tools/x.cpp:"
exit $((failures > 0))
