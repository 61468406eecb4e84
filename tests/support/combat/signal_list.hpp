#pragma once

// Reading back what a behaviour pushed onto a context's signal list.

#include <vector>

#include "play/hits.hpp"

namespace support {

// The payloads of the signals of P's tag, in list order.
template <class P>
std::vector<P> payloads(const std::vector<play::hits::Signal>& list) {
    std::vector<P> out;
    for (const auto& s : list)
        if (auto p = play::hits::read<P>(s)) out.push_back(*p);
    return out;
}

// The palette operations, in list order.
inline std::vector<play::hits::PaletteOp> palette_ops(const std::vector<play::hits::Signal>& list) {
    std::vector<play::hits::PaletteOp> out;
    for (const auto& p : payloads<play::hits::signals::Palette>(list)) out.push_back(p.op);
    return out;
}

}  // namespace support
