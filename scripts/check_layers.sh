#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. Layers, low to
# high (a file's rank is that of the first pattern it matches below; equal
# ranks may include each other):
#   base < video/render < cart < video, sound, art_pack
#        < game, combat, enemies, bosses, settings, front < desktop < app
# Two modules sit below their subsystem's layer because lower layers read them:
# game/input (the buttons every screen and the asset viewer take) with the
# frame model, and combat/mapping (the sprite mappings the scene's scenery is
# drawn with) with the video layer. Play is one layer: the game owns each
# part's combat state while combat's stage objects and riding mode move the
# player; the mode stack builds the front-end screens it is asked for while
# those screens wrap the suspended game; the settings hold the game options
# the options screen edits. The contracts (terrain, behaviour, mode) keep
# those apart, not folders.
set -euo pipefail
cd "$(dirname "$0")/../src"
rank() {
    case "$1" in
        base/*) echo 0 ;;
        video/render/* | video/render.hpp | game/input.*) echo 1 ;;
        cart/*) echo 2 ;;
        video/* | sound/* | art_pack/* | combat/mapping.*) echo 3 ;;
        game/* | combat/* | enemies/* | bosses/* | settings/* | front/*) echo 4 ;;
        desktop/*) echo 5 ;;
        app/*) echo 6 ;;
        *) echo unknown ;;
    esac
}
status=0
while IFS= read -r file; do
    from=$(rank "$file")
    if [ "$from" = unknown ]; then
        echo "$file: not in a known layer"; status=1; continue
    fi
    while IFS= read -r header; do
        to=$(rank "$header")
        if [ "$to" = unknown ] || [ "$to" -gt "$from" ]; then
            echo "$file includes $header from a higher layer"; status=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.hpp' -o -name '*.cpp' -o -name '*.frag' -o -name '*.vert' | sed 's|^\./||' | sort)
exit $status
