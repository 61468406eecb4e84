#include "play/hits.hpp"

#include <algorithm>

namespace play::hits {

bool contains(std::span<const Signal> list, const Signal& signal) { return std::ranges::find(list, signal) != list.end(); }

Reaction reaction(std::uint8_t answer, std::uint16_t code) {
    if (code == 0x8C || code == 0x90) return Reaction::None;
    switch (answer) {
    case 0: case 1: case 5: case 7: case 8:
        return Reaction::None;
    case 3:
        switch (code) {
        case 0x94: case 0xEC:
            return Reaction::HurtWithoutSpark;
        default:
            // 0x0C, 0x60, 0x68, 0x70, 0xDC and 0xF0 answer as 4, every other
            // code as 3: both hurt and show the kill spark.
            return Reaction::Hurt;
        }
    case 4:
        return Reaction::Hurt;
    case 6:
        return Reaction::HurtWithoutSpark;
    default:
        return Reaction::Deflect;
    }
}

}  // namespace play::hits
