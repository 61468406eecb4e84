#include "bosses/boss4/parts.hpp"

#include <fmt/format.h>

#include "base/try.hpp"

namespace bosses::boss4::parts {

Result<std::int32_t> moveq(rom::Image image, std::size_t addr) {
    const std::uint16_t w = TRY(rom::word(image, addr));
    if ((w & 0xF100) != 0x7000) return fail(fmt::format("${:04x} at ${:05x} is not moveq", w, addr));
    return static_cast<std::int32_t>(static_cast<std::int8_t>(static_cast<std::uint8_t>(w & 0xFF)));
}

Result<std::uint32_t> quick(rom::Image image, std::size_t addr) {
    const std::uint16_t w = TRY(rom::word(image, addr));
    return static_cast<std::uint32_t>(rom::quick_count(w));
}

Result<std::vector<Pair>> counted(rom::Image image, std::size_t addr) {
    const std::size_t n = TRY(rom::word(image, addr));
    std::vector<Pair> out;
    out.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const std::size_t e = addr + 2 + 4 * i;
        const std::int32_t first = TRY(rom::signed_word(image, e));
        const std::int32_t second = TRY(rom::signed_word(image, e + 2));
        out.emplace_back(first, second);
    }
    return out;
}

Result<std::vector<Spec>> chain(rom::Image image, std::size_t addr, std::uint16_t mapping_base) {
    const std::size_t n = TRY(rom::word(image, addr));
    std::vector<Spec> out;
    out.reserve(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const std::size_t e = addr + 2 + 8 * i;
        const std::uint16_t t = TRY(rom::word(image, e));
        const std::uint16_t r = TRY(rom::word(image, e + 2));
        Spec s;
        s.dx = TRY(rom::signed_word(image, e + 4));
        s.dy = TRY(rom::signed_word(image, e + 6));
        s.flags = static_cast<std::uint16_t>(t & 0xF800);
        s.mapping = static_cast<std::uint16_t>((t & 0x07FF) + mapping_base);
        s.role = static_cast<std::uint8_t>(r & 0xFF);
        out.push_back(s);
    }
    return out;
}

bool is_part(const combat::objects::Effect& effect) {
    return effect.kind == PART_KIND && effect.role != NOT_A_PART && (effect.alive & 1) != 0;
}

std::vector<std::size_t> chain_of(const std::vector<combat::objects::Effect>& effects) {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < effects.size(); ++k)
        if (is_part(effects[k])) out.push_back(k);
    return out;
}

namespace {

// Position of the i-th part, or effects.size() when there are i or fewer.
std::size_t position(const std::vector<combat::objects::Effect>& effects, std::size_t i) {
    std::size_t seen = 0;
    for (std::size_t k = 0; k < effects.size(); ++k) {
        if (!is_part(effects[k])) continue;
        if (seen == i) return k;
        ++seen;
    }
    return effects.size();
}

}  // namespace

combat::objects::Effect* part(std::vector<combat::objects::Effect>& effects, std::size_t i) {
    const std::size_t k = position(effects, i);
    return k < effects.size() ? &effects[k] : nullptr;
}

const combat::objects::Effect* part_ref(const std::vector<combat::objects::Effect>& effects, std::size_t i) {
    const std::size_t k = position(effects, i);
    return k < effects.size() ? &effects[k] : nullptr;
}

}  // namespace bosses::boss4::parts
