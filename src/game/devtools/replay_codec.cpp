// The replay history's bytes. Each event kind has one description of its
// payload, `fields`, run by the writer and the reader alike so the two sides
// cannot drift apart. Tags on disk are numbered apart from the kinds in
// memory.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "game/devtools/replay.hpp"

#include "base/try.hpp"

namespace devtools::replay {

template <typename T>
Result<T> Reader::little() {
    // A short read fails without moving the cursor.
    if (remaining() < sizeof(T)) return fail("truncated save");
    std::uint64_t v = 0;
    // Bytes are combined least significant first. For u16, the bytes 0x34, 0x12 give 0x1234.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
    at_ += sizeof(T);
    return static_cast<T>(v);
}

// Each fixed-width read goes through `little`, so all four share the same bounds check and byte
// order.
Result<std::uint8_t> Reader::byte() { return little<std::uint8_t>(); }
Result<std::uint16_t> Reader::u16() { return little<std::uint16_t>(); }
Result<std::uint32_t> Reader::u32() { return little<std::uint32_t>(); }
Result<std::uint64_t> Reader::u64() { return little<std::uint64_t>(); }

// Only the low `bytes` bytes are written. append_little(out, 0x1234, 2) pushes 0x34 and then 0x12.
void append_little(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Result<std::span<const std::uint8_t>> Reader::take(std::size_t n) {
    if (remaining() < n) return fail("truncated save");
    // The returned span points into `bytes_`, so it is valid only while the underlying buffer
    // lives.
    auto out = bytes_.subspan(at_, n);
    at_ += n;
    return out;
}

Result<bool> Reader::boolean() {
    const std::uint8_t b = TRY(byte());
    // Bytes other than 0 and 1 are refused, so a stray byte is never read as true.
    if (b > 1) return fail("invalid saved boolean");
    return b == 1;
}

Result<stage::id::StageId> Reader::stage() {
    // The three bytes are round, substage and part, in the order Writer::stage writes them.
    const auto bytes = TRY(take(3));
    const stage::id::StageId id{bytes[0], bytes[1], bytes[2]};
    // The range is checked after the bytes are consumed, so the cursor has moved even when the
    // stage is refused.
    if (id.round < 1 || id.round > 7 || id.substage < 1 || id.substage > 3 || id.part > 31) {
        return fail("invalid saved stage");
    }
    return id;
}

namespace {

// Writes the fields of an event.
struct Writer {
    std::vector<std::uint8_t>& out;

    // Writer's members have the same names as Decoder's, so one `fields` body can run against
    // either.
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) { append_little(out, v, 2); }
    void u32(std::uint32_t v) { append_little(out, v, 4); }
    void u64(std::uint64_t v) { append_little(out, v, 8); }
    // The bits are written unchanged through u32: -1 is written as FF FF FF FF, and Decoder::i32
    // turns it back into -1.
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void stage(stage::id::StageId id) {
        u8(id.round);
        u8(id.substage);
        u8(id.part);
    }
    void mask(std::uint16_t v) { u16(v); }
    void width(std::uint16_t v) { u16(v); }
    // This field order must match decode_options.
    void options(options::GameOptions o) {
        u8(o.level);
        u8(o.shurikens);
        boolean(o.infinite);
        u8(o.control);
        boolean(o.invincible);
    }
    void menu(const menu::MenuEvent& e) {
        // Every menu event takes 9 bytes: a code from 0 to 4 and two int32 values, with unused
        // values written as 0.
        std::visit(
            [&](const auto& m) {
                using M = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<M, menu::Hover>) {
                    u8(0), i32(m.x), i32(m.y);
                } else if constexpr (std::is_same_v<M, menu::Click>) {
                    u8(m.alternate ? 2 : 1), i32(m.x), i32(m.y);
                } else if constexpr (std::is_same_v<M, menu::Scroll>) {
                    u8(3), i32(m.delta), i32(0);
                } else {
                    // Every other menu event is written as code 4, which the reader decodes as
                    // Back.
                    u8(4), i32(0), i32(0);
                }
            },
            e);
    }
};

// Reads the fields of an event; the first failure sticks and later reads do
// nothing.
struct Decoder {
    Reader& in;
    std::optional<std::string> error;

    template <typename T>
    void read(Result<T> (Reader::*step)(), T& into) {
        // After the first error, later reads consume nothing and leave their targets unchanged.
        if (error) return;
        auto got = (in.*step)();
        if (got) into = *got;
        else error = std::move(got).error();
    }
    void refuse(const char* message) {
        // Only the first error message is kept.
        if (!error) error = message;
    }

    void u8(std::uint8_t& v) { read(&Reader::byte, v); }
    void u16(std::uint16_t& v) { read(&Reader::u16, v); }
    void u32(std::uint32_t& v) { read(&Reader::u32, v); }
    void u64(std::uint64_t& v) { read(&Reader::u64, v); }
    void i32(std::int32_t& v) {
        std::uint32_t raw = 0;
        // If the read fails, `raw` stays 0, so `v` becomes 0 while the error is carried in
        // `error`.
        u32(raw);
        v = static_cast<std::int32_t>(raw);
    }
    void boolean(bool& v) { read(&Reader::boolean, v); }
    void stage(stage::id::StageId& v) { read(&Reader::stage, v); }
    // Twelve buttons.
    void mask(std::uint16_t& v) {
        u16(v);
        // The value is stored before the check. 0x1000 or above sets the error, and the caller
        // discards the event.
        if (v > 0x0FFF) refuse("invalid saved input");
    }
    void width(std::uint16_t& v) {
        u16(v);
        // Widths below 320 are refused; for example, 319 fails.
        if (v < 320) refuse("invalid saved display width");
    }
    void options(options::GameOptions& o) {
        if (error) return;
        // The options go through decode_options, which also checks their ranges.
        auto got = decode_options(in);
        if (got) o = *got;
        else error = std::move(got).error();
    }
    void menu(menu::MenuEvent& e) {
        std::uint8_t code = 0;
        std::int32_t first = 0, second = 0;
        u8(code);
        // A bad code only sets the error. The two int32 reads below then skip, because the error
        // is already set.
        if (code > 4) refuse("invalid saved menu input");
        i32(first);
        i32(second);
        // On any error, `e` keeps the default value it came in with.
        if (error) return;
        switch (code) {
            case 0: e = menu::Hover{first, second}; break;
            case 1: e = menu::Click{first, second, false}; break;
            case 2: e = menu::Click{first, second, true}; break;
            case 3: e = menu::Scroll{first}; break;
            default: e = menu::Back{}; break;
        }
    }
};

// The one description of each event kind's payload on disk: `E` is the event
// itself for the reader and a const event for the writer.
template <typename A, typename E>
void fields(A& a, E& e) {
    using K = std::remove_const_t<E>;
    // The order of calls here is the byte order on disk, for writing and reading alike.
    if constexpr (std::is_same_v<K, event::Input>) {
        a.mask(e.held), a.mask(e.pressed);
    } else if constexpr (std::is_same_v<K, event::RunIdentity>) {
        a.u64(e.id);
    } else if constexpr (std::is_same_v<K, event::SoundCommunication>) {
        a.u8(e.value);
    } else if constexpr (std::is_same_v<K, event::Warp>) {
        a.stage(e.stage);
    } else if constexpr (std::is_same_v<K, event::Powered> || std::is_same_v<K, event::Invincible> ||
                         std::is_same_v<K, event::InfiniteShurikens>) {
        a.boolean(e.on);
    } else if constexpr (std::is_same_v<K, event::Cheats>) {
        a.boolean(e.infinite_lives), a.boolean(e.lock_health);
    } else if constexpr (std::is_same_v<K, event::ViewWidth>) {
        a.width(e.width);
    } else if constexpr (std::is_same_v<K, event::MenuInput>) {
        a.menu(e.event);
    } else if constexpr (std::is_same_v<K, event::Options>) {
        a.options(e.options);
    } else if constexpr (std::is_same_v<K, event::SessionStart>) {
        a.options(e.options), a.u32(e.high_score), a.u16(e.session_value);
    } else {
        // Practice, skip substage, refill and state load carry nothing.
        static_assert(std::is_empty_v<K>);
    }
}

// The tag on disk of each kind, in the kinds' order.
constexpr std::array<std::uint8_t, std::variant_size_v<Event>> TAG_OF_KIND{0, 14, 15, 1, 2,  3,  4,  5,
                                                                          6, 7,  8,  9, 10, 13, 11, 12};

// This inverts TAG_OF_KIND. Kind 1 (RunIdentity) has tag 14, so kinds[14] = 1. TAG_OF_KIND holds
// each of 0..15 once, so every tag maps back to exactly one kind.
constexpr std::array<std::uint8_t, std::variant_size_v<Event>> kinds_of_tags() {
    std::array<std::uint8_t, std::variant_size_v<Event>> kinds{};
    for (std::size_t k = 0; k < TAG_OF_KIND.size(); ++k) kinds[TAG_OF_KIND[k]] = static_cast<std::uint8_t>(k);
    return kinds;
}
constexpr auto KIND_OF_TAG = kinds_of_tags();

template <std::size_t... I>
constexpr auto event_makers(std::index_sequence<I...>) {
    // One function per alternative, each building that kind default-constructed, so an index known
    // only at run time can choose the kind.
    return std::array<Event (*)(), sizeof...(I)>{[]() { return Event{std::in_place_index<I>}; }...};
}
constexpr auto MAKE_EVENT = event_makers(std::make_index_sequence<std::variant_size_v<Event>>{});

}  // namespace

Result<options::GameOptions> decode_options(Reader& reader) {
    options::GameOptions o;
    o.level = TRY(reader.byte());
    o.shurikens = TRY(reader.byte());
    o.infinite = TRY(reader.boolean());
    o.control = TRY(reader.byte());
    o.invincible = TRY(reader.boolean());
    // Level must be 0..3, shurikens at most MELEE_ONLY, and control below LAYOUTS.
    if (o.level > 3 || o.shurikens > options::MELEE_ONLY || o.control >= options::LAYOUTS) {
        return fail("invalid saved options");
    }
    return o;
}

void History::encode(std::vector<std::uint8_t>& out) const {
    Writer w{out};
    // Header: power-on flag, the 3 start-stage bytes, 4 effect booleans and a u32 event count.
    // Each event follows as a tag byte and its payload.
    w.boolean(from_power_on);
    w.stage(start_stage);
    for (const bool on : effects) w.boolean(on);
    // The count is stored as 32 bits; decode refuses anything above MAX_EVENTS.
    w.u32(static_cast<std::uint32_t>(events.size()));
    for (const Event& e : events) {
        w.u8(TAG_OF_KIND[e.index()]);
        std::visit([&](const auto& payload) { fields(w, payload); }, e);
    }
}

Result<History> History::decode(Reader& reader) {
    History h;
    Decoder d{reader, std::nullopt};
    d.boolean(h.from_power_on);
    d.stage(h.start_stage);
    for (bool& on : h.effects) d.boolean(on);
    std::uint32_t count = 0;
    d.u32(count);
    // Header errors are returned before `count` is used.
    if (d.error) return fail(*std::move(d.error));
    // Every event takes at least its tag byte.
    if (count > MAX_EVENTS || count > reader.remaining()) return fail("save history is too large or truncated");
    h.events.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t tag = 0;
        d.u8(tag);
        if (d.error) return fail(*std::move(d.error));
        // Tags 16 and above are refused.
        if (tag >= KIND_OF_TAG.size()) return fail("unknown saved action");
        // The event is built empty from its tag and filled in by the same `fields` the writer
        // used.
        Event e = MAKE_EVENT[KIND_OF_TAG[tag]]();
        std::visit([&](auto& payload) { fields(d, payload); }, e);
        if (d.error) return fail(*std::move(d.error));
        h.events.push_back(e);
    }
    return h;
}

}  // namespace devtools::replay
