#pragma once

// Working lists of the plane renderer's high-resolution spans, kept between
// pictures so drawing with an art pack does not allocate per picture.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace viewer::scene {

struct HdScratch {
    std::vector<float> v;           // per physical column of the view: the vertical value
    std::vector<std::int64_t> cell;  // per physical column of the line: the tile column
    std::vector<float> u;           // per physical column of the line: the position in it
    std::vector<std::size_t> spans;  // starts of the line's spans, then the end

    HdScratch() = default;
    // A copy of the viewer starts with empty lists: nothing in them outlives a call.
    HdScratch(const HdScratch&) {}
    HdScratch(HdScratch&&) noexcept = default;
    HdScratch& operator=(const HdScratch&) { return *this; }
    HdScratch& operator=(HdScratch&&) noexcept = default;
    ~HdScratch() = default;
};

}  // namespace viewer::scene
