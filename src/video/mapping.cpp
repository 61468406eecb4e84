// Loading sprite mappings, their hit boxes and the culling of drawn objects.

#include "video/mapping.hpp"

#include <cstdlib>

namespace mapping {

// Both differences and sums are taken in 64 bits, so int32 extremes cannot overflow. The test is
// strict, so boxes that only touch do not overlap. For example, x=0 and x=8, both with half_width
// 4, give dx 8, and 8 < 8 is false.
bool Box::overlaps(const Box& other) const {
    const std::int64_t dx = std::llabs(std::int64_t{x} - other.x);
    const std::int64_t dy = std::llabs(std::int64_t{y} - other.y);
    return dx < std::int64_t{half_width} + other.half_width && dy < std::int64_t{half_height} + other.half_height;
}

Result<Mapping> Mapping::load(rom::Image image, std::uint16_t id) {
    // Ids above LAST_VERIFIED are refused before the cartridge is read.
    if (id > LAST_VERIFIED) return fail("combat mapping outside verified table");
    auto raw = rom::sprite_mapping(image, id);
    if (!raw) return std::unexpected(std::move(raw.error()));
    return Mapping{
        .pieces = std::move(raw->pieces),
        .box_x = static_cast<std::int8_t>(raw->header[0]),
        .box_y = static_cast<std::int8_t>(raw->header[1]),
        .box_half_width = raw->header[2],
        .box_half_height = raw->header[3],
    };
}

Box mapping_hitbox(const Mappings& mappings, std::uint16_t id, std::int32_t x, std::int32_t y, bool facing) {
    const auto it = mappings.find(id);
    if (it == mappings.end()) return Box{};
    const Mapping& m = it->second;
    // Facing mirrors the X offset about x. For x=100 and box_x=-8, facing gives 108 and otherwise
    // 92. The add and sub helpers wrap through unsigned arithmetic rather than overflow.
    return Box{facing ? detail::sub(x, m.box_x) : detail::add(x, m.box_x), detail::add(y, m.box_y),
               static_cast<std::int32_t>(m.box_half_width), static_cast<std::int32_t>(m.box_half_height)};
}

namespace detail {

std::optional<render::SatWriter> writer(const render::Frame& frame, std::uint16_t base, std::int32_t x,
                                        std::int32_t y, std::optional<render::SatWriter> given) {
    // A writer the caller passes is used as is, and no culling is done.
    if (given) return given;
    if (base == 0xFFFF) return render::SatWriter::Exact;
    const std::int64_t origin = frame.origin_x();
    const auto width = static_cast<std::int64_t>(frame.width());
    // The object is culled when x lies 96 or more beyond either frame edge, or y lies 256 or more
    // from 112. With origin 39 and width 398, the bounds are x <= -135 and x >= 455.
    if (x <= -origin - 96 || x >= width - origin + 96 || std::llabs(std::int64_t{y} - 112) >= 256) {
        return std::nullopt;
    }
    return render::SatWriter::Object;
}

}  // namespace detail

}  // namespace mapping
