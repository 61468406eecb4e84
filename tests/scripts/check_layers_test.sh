#!/usr/bin/env bash
# Cases of scripts/check_layers.sh against small source trees: each case lays
# out files under src/ beside a copy of the script and checks its status and
# the line it prints. The include forms are written through printf, so \t is a
# tab and \\ followed by \n a backslash-newline.
set -u
script="$(dirname "$0")/../../scripts/check_layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
# Runs the script on the tree laid out; name, expected status, expected line.
run() {
    local name="$1" want_status="$2" want_line="$3" out status
    out="$(bash "$work/tree/scripts/check_layers.sh" 2>&1)"; status=$?
    if [[ $status -ne $want_status ]] || { [[ -n "$want_line" ]] && ! grep -qxF "$want_line" <<< "$out"; }; then
        echo "FAIL $name: status $status (want $want_status), output:"; echo "$out"
        failures=$((failures + 1))
    fi
}
fresh() {
    rm -rf "$work/tree"; mkdir -p "$work/tree/scripts" "$work/tree/src"
    cp "$script" "$work/tree/scripts/"
}
check() { # name, expected status, expected output line (empty: none), then "file:included header" pairs
    local name="$1" want_status="$2" want_line="$3"
    shift 3
    fresh
    local pair file header
    for pair in "$@"; do
        file="${pair%%:*}"; header="${pair#*:}"
        mkdir -p "$work/tree/src/$(dirname "$file")"
        [[ -n "$header" ]] && echo "#include \"$header\"" >> "$work/tree/src/$file"
        touch "$work/tree/src/$file"
    done
    run "$name" "$want_status" "$want_line"
}
# Beside game/game.hpp and combat/combat.hpp, the file holds the text: a printf
# format whose %s is the header. Name, expected status, expected line, file,
# text, header.
check_text() {
    local name="$1" want_status="$2" want_line="$3" file="$4" text="$5" header="$6"
    fresh
    mkdir -p "$work/tree/src/game" "$work/tree/src/combat" "$work/tree/src/$(dirname "$file")"
    touch "$work/tree/src/game/game.hpp" "$work/tree/src/combat/combat.hpp"
    printf "$text\n" "$header" >> "$work/tree/src/$file"
    run "$name" "$want_status" "$want_line"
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
check "play includes the enemies" 1 "play/ambient.cpp includes enemies/kind.hpp from a higher layer" \
    "play/ambient.cpp:enemies/kind.hpp"
check "play includes bosses" 1 "play/spawns.cpp includes bosses/bosses.hpp from a higher layer" \
    "play/spawns.cpp:bosses/bosses.hpp"
check "settings include the game" 1 "settings/bindings.hpp includes game/game.hpp from a higher layer" \
    "settings/bindings.hpp:game/game.hpp"
check "the viewer includes the game" 1 "video/viewer.hpp includes game/game.hpp from a higher layer" \
    "video/viewer.hpp:game/game.hpp"
check "the game includes the front end" 1 \
    "game/tick.cpp includes front/menu.hpp from a higher layer" "game/tick.cpp:front/menu.hpp"
check "a folder outside every layer" 1 "tools/x.cpp: not in a known layer" "tools/x.cpp:"

# Every form the compiler takes as an include is seen: each is written into a
# file that goes up (combat includes the game), refused, and one that goes
# down (the game includes combat), accepted.
forms=(
    '#include "%s"'
    '#include <%s>'
    '#include"%s"'
    '   #include "%s"'
    '\t#include "%s"'
    '# include "%s"'
    ' \t#\t include\t<%s>'
    '\f\v#include "%s"'
    '#if defined(X)\n#  include "%s"\n#endif'
    '#ifdef X\n#else\n\t# include <%s>\n#endif'
    '/* a */ #include "%s"'
    '#/* a */include /* b */ "%s"'
    '/* a\n   b */ #include "%s"'
    '%%:include "%s"'
    '#include_next <%s>'
    '#import "%s"'
    '#include \\\n    "%s"'
    '#inc\\\nlude <%s>'
    '#include "../%s"'
    '#include <combat/../%s>'
    '#include "%s" // a comment'
    '#include "%s" \\'
)
# Lines that only look like includes of the game, and headers from outside src.
not_includes=(
    '// #include "%s"'
    '  // #include <%s>'
    '/* #include "%s" */'
    'const char* text = "#include \\"%s\\"";'
    'const char* text = "#include <%s>";'
    '// a comment that goes on \\\n#include "%s"'
    '#define HEADER "%s"'
    '#pragma once // #include "%s"'
)
outside=(vector fmt/format.h SDL.h game/absent.hpp)
# One tree for the three tables: each form in its own numbered file.
fresh
mkdir -p "$work/tree/src/game" "$work/tree/src/combat"
touch "$work/tree/src/game/game.hpp" "$work/tree/src/combat/combat.hpp"
want=""
for i in "${!forms[@]}"; do
    printf "${forms[i]}\n" game/game.hpp > "$work/tree/src/combat/up$i.cpp"
    printf "${forms[i]}\n" combat/combat.hpp > "$work/tree/src/game/down$i.cpp"
    want+="combat/up$i.cpp includes game/game.hpp from a higher layer"$'\n'
done
for i in "${!not_includes[@]}"; do
    printf "${not_includes[i]}\n" game/game.hpp > "$work/tree/src/combat/not$i.cpp"
done
for i in "${!outside[@]}"; do
    printf '#include <%s>\n' "${outside[i]}" > "$work/tree/src/combat/outside$i.cpp"
done
out="$(bash "$work/tree/scripts/check_layers.sh" 2>&1)"; status=$?
if [[ $status -ne 1 ]] || [[ "$(sort <<< "$out")" != "$(sort <<< "${want%$'\n'}")" ]]; then
    echo "FAIL the include forms: status $status (want 1), differences (< wanted, > printed):"
    diff <(sort <<< "${want%$'\n'}") <(sort <<< "$out")
    echo "forms (upN, downN):"; for i in "${!forms[@]}"; do echo "  $i: ${forms[i]}"; done
    echo "not includes (notN):"; for i in "${!not_includes[@]}"; do echo "  $i: ${not_includes[i]}"; done
    echo "outside src (outsideN): ${outside[*]}"
    failures=$((failures + 1))
fi

check_text "a header beside its includer" 0 "" game/x.cpp '#include "%s"' game.hpp
check_text "a quoted header in no layer" 1 "combat/x.cpp includes SDL.h, which is in no known layer" \
    combat/x.cpp '#include "%s"' SDL.h
check_text "an include through a macro" 1 \
    "combat/x.cpp includes through the macro GAME_HEADER, which the check cannot follow" \
    combat/x.cpp '#define GAME_HEADER "%s"\n#include GAME_HEADER' game/game.hpp
exit $((failures > 0))
