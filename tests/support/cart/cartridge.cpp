/*
 * Builds synthetic cartridge images in a zeroed CART_SIZE buffer, where every write goes through
 * claim. Claim records the written address runs and throws a logic_error on any overlap or on a
 * write past the end. Named presets from a registry are applied at most once each; apply tracks
 * nesting so that the outermost failing preset adds its own name, and those applied before it, to
 * the error. image copies the buffer, sets the region byte for the jp release, and patches four
 * bytes so the image's CRC-32 equals the release's value. Encoders build Kosinski and Corlith
 * streams, and preset_image caches built images by preset name.
 */
#include "support/cart/cartridge.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "support/cart/addresses.hpp"

namespace support {
namespace {

// A function-local static exists before first use, so presets registered from other files' static
// initialisers find it ready; std::less<> lets string_view lookups run without building a string.
std::map<std::string, PresetInfo, std::less<>>& registry() {
    static std::map<std::string, PresetInfo, std::less<>> presets;
    return presets;
}

// The reflected CRC-32 table; used only to run the register backwards.
const std::array<std::uint32_t, 256>& crc_table() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// The register before a byte step, given the register after it and the byte.
std::uint32_t crc_step_back(std::uint32_t after, std::uint8_t b) {
    const auto& t = crc_table();
    for (std::uint32_t i = 0; i < 256; ++i) {
        if ((t[i] >> 24) == (after >> 24)) return ((after ^ t[i]) << 8) | (i ^ b);
    }
    throw std::logic_error("CRC table has no entry for a top byte");
}

// zlib starts from 0 and inverts the register before and after, so callers take ~ of the result to
// get the raw register.
std::uint32_t crc32(std::span<const std::uint8_t> data) {
    return static_cast<std::uint32_t>(::crc32_z(0, data.data(), data.size()));
}

}  // namespace

std::uint32_t release_crc(Release release) {
    switch (release) {
        case Release::us: return address::CRC_US;
        case Release::eu: return address::CRC_EU;
        case Release::jp: return address::CRC_JP;
    }
    throw std::invalid_argument("unknown release");
}

// CRC_PATCH is claimed up front so no preset can write there; image fills those four bytes last.
Cartridge::Cartridge() : bytes_(CART_SIZE, 0) {
    bytes(address::HEADER_TEXT, {'T', 'O', 'H', 'L'});
    claim(CRC_PATCH, 4);
}

// claims_ maps each run's start to its end (exclusive), with runs merged and never overlapping.
// The run before upper_bound(addr) is the only one that can contain addr; otherwise the next run's
// start counts if it lies inside [addr, addr + n). For runs {$100..$110}, a query at $F8 for 16
// bytes returns $100.
std::optional<std::uint32_t> Cartridge::first_claimed(std::uint32_t addr, std::size_t n) const {
    if (n == 0) return std::nullopt;
    auto next = claims_.upper_bound(addr);
    if (next != claims_.begin() && std::prev(next)->second > addr) return addr;
    if (next != claims_.end() && next->first - addr < n) return next->first;
    return std::nullopt;
}

void Cartridge::claim(std::uint32_t addr, std::size_t n) {
    // Written as n > CART_SIZE - addr so the sum cannot overflow; a zero-length claim at CART_SIZE
    // passes and records nothing.
    if (addr > CART_SIZE || n > CART_SIZE - addr) {
        throw std::logic_error(fmt::format("cartridge builder: {} bytes at ${:06x} leave the image", n, addr));
    }
    if (const auto taken = first_claimed(addr, n)) {
        throw std::logic_error(fmt::format("cartridge builder: ${:06x} written twice", *taken));
    }
    if (n == 0) return;
    // Runs are kept merged: a claim that touches its neighbours joins them.
    auto end = static_cast<std::uint32_t>(addr + n);
    // lower_bound finds the run starting at or after addr; with no overlap, only one starting
    // exactly at end can join. Runs [$10,$20) and [$30,$40) plus a claim of [$20,$30) become the
    // single run [$10,$40).
    auto next = claims_.lower_bound(addr);
    if (next != claims_.end() && next->first == end) {
        end = next->second;
        next = claims_.erase(next);
    }
    if (next != claims_.begin() && std::prev(next)->second == addr) {
        std::prev(next)->second = end;
    } else {
        claims_.emplace_hint(next, addr, end);
    }
}

// Addresses past the image count as unclaimed rather than throwing.
bool Cartridge::claimed(std::uint32_t addr) const { return addr < CART_SIZE && first_claimed(addr, 1).has_value(); }

Cartridge& Cartridge::byte(std::uint32_t addr, std::uint8_t v) { return bytes(addr, {v}); }

Cartridge& Cartridge::word(std::uint32_t addr, std::uint16_t v) {
    return bytes(addr, {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

Cartridge& Cartridge::longword(std::uint32_t addr, std::uint32_t v) {
    return bytes(addr, {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                        static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

Cartridge& Cartridge::bytes(std::uint32_t addr, std::span<const std::uint8_t> data) {
    // Claiming first means a clash or out-of-range write throws before bytes_ changes, and a
    // successful claim guarantees the copy stays inside the buffer.
    claim(addr, data.size());
    std::copy(data.begin(), data.end(), bytes_.begin() + addr);
    return *this;
}

Cartridge& Cartridge::bytes(std::uint32_t addr, std::initializer_list<std::uint8_t> data) {
    return bytes(addr, std::span<const std::uint8_t>(data.begin(), data.size()));
}

Cartridge& Cartridge::words(std::uint32_t addr, std::span<const std::uint16_t> data) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t w : data) {
        out.push_back(static_cast<std::uint8_t>(w >> 8));
        out.push_back(static_cast<std::uint8_t>(w));
    }
    return bytes(addr, out);
}

Cartridge& Cartridge::words(std::uint32_t addr, std::initializer_list<std::uint16_t> data) {
    return words(addr, std::span<const std::uint16_t>(data.begin(), data.size()));
}

// Returns the address just past the stream, so the next data can follow it directly.
std::uint32_t Cartridge::kosinski(std::uint32_t addr, std::span<const std::uint8_t> data) {
    const auto stream = encode_kosinski(data);
    bytes(addr, stream);
    return addr + static_cast<std::uint32_t>(stream.size());
}

std::uint32_t Cartridge::corlith(std::uint32_t addr, std::span<const std::uint8_t> data, unsigned mode) {
    const auto stream = encode_corlith(data, mode);
    bytes(addr, stream);
    return addr + static_cast<std::uint32_t>(stream.size());
}

// Only searches and does not claim; place claims the result. The data must end by min(to,
// CART_SIZE), and the loop's subtraction avoids overflow. From $101, the search starts at $102; if
// a run ends at $123, it resumes at $124. *taken is always inside or at the start of a run, so the
// prev of upper_bound is that run.
std::uint32_t Cartridge::allocate(std::size_t size, std::uint32_t from, std::uint32_t to) const {
    // First fit: the lowest even address whose run is free. A claimed run
    // moves the search to the first even address after it.
    const std::uint32_t limit = std::min(to, CART_SIZE);
    std::uint32_t at = (from + 1) & ~1u;
    while (at <= limit && size <= limit - at) {
        const auto taken = first_claimed(at, size);
        if (!taken) return at;
        const std::uint32_t run_end = std::prev(claims_.upper_bound(*taken))->second;
        at = (run_end + 1) & ~1u;
    }
    throw std::logic_error(fmt::format("cartridge builder: no free space for {} bytes in ${:06x}..${:06x}", size, from, to));
}

std::uint32_t Cartridge::place(std::span<const std::uint8_t> data, std::uint32_t from, std::uint32_t to) {
    const std::uint32_t at = allocate(data.size(), from, to);
    bytes(at, data);
    return at;
}

Cartridge& Cartridge::preset(std::string_view name) {
    const PresetInfo* p = find_preset(name);
    if (!p) throw std::invalid_argument(fmt::format("unknown cartridge preset: {}", name));
    // Checking p->name, the registry's own string, makes a repeat request a no-op.
    if (applied_.contains(p->name)) return *this;
    apply(p->name, p->apply);
    return *this;
}

// Runs a replacement writer under a preset's name, so later preset(name) calls, including ones
// made by other presets, skip the registered writer; using a name that has already been applied
// throws.
Cartridge& Cartridge::preset_as(std::string_view name, const std::function<void(Cartridge&)>& write) {
    const PresetInfo* p = find_preset(name);
    if (!p) throw std::invalid_argument(fmt::format("unknown cartridge preset: {}", name));
    if (applied_.contains(p->name)) {
        throw std::logic_error(fmt::format("cartridge builder: preset \"{}\" is applied already", p->name));
    }
    apply(p->name, write);
    return *this;
}

void Cartridge::apply(const std::string& name, const std::function<void(Cartridge&)>& write) {
    // Marking the name before running means a nested request for the same preset returns early
    // instead of recursing.
    applied_.insert(name);
    ++nesting_;
    try {
        write(*this);
    } catch (const std::logic_error& e) {
        // Inner presets rethrow unchanged, so only the outermost adds context, e.g. (preset
        // "boss-entry" after "a", "b").
        if (--nesting_ > 0) throw;
        // The outermost preset names itself and those before it, so a clash
        // between two presets reads as one.
        std::string before;
        for (const auto& done : order_) before += fmt::format("{}\"{}\"", before.empty() ? " after " : ", ", done);
        throw std::logic_error(fmt::format("{} (preset \"{}\"{})", e.what(), name, before));
    }
    // order_ lists only outermost presets that finished, in order.
    if (--nesting_ == 0) order_.push_back(name);
}

std::vector<std::uint8_t> Cartridge::image(Release release) const {
    // Works on a copy, so one builder can produce images for several releases.
    std::vector<std::uint8_t> out = bytes_;
    if (release == Release::jp) {
        // A preset that claimed the region byte with another value conflicts with the jp release,
        // so the build throws rather than overwriting it.
        if (claimed(address::REGION_BYTE) && out[address::REGION_BYTE] != 'J') {
            throw std::logic_error("cartridge builder: $0001f0 holds another region byte");
        }
        out[address::REGION_BYTE] = 'J';
    }
    force_crc(out, CRC_PATCH, release_crc(release));
    return out;
}

// Reserves the first descriptor's two bytes; bit fills them in later.
KosinskiWriter::KosinskiWriter() : out_(2, 0) {}

void KosinskiWriter::bit(unsigned b) {
    // Bits fill the 16-bit descriptor from its low end, and it is stored low byte first. When
    // full, a fresh placeholder is reserved at the current end, before the data bytes of the
    // command that filled it.
    desc_ |= b << used_;
    if (++used_ == 16) {
        out_[desc_at_] = static_cast<std::uint8_t>(desc_);
        out_[desc_at_ + 1] = static_cast<std::uint8_t>(desc_ >> 8);
        desc_at_ = out_.size();
        out_.insert(out_.end(), {0, 0});
        desc_ = 0;
        used_ = 0;
    }
}

KosinskiWriter& KosinskiWriter::literal(std::uint8_t b) {
    bit(1);
    out_.push_back(b);
    return *this;
}

KosinskiWriter& KosinskiWriter::inline_copy(std::size_t distance, std::size_t count) {
    // Four descriptor bits (0, 0, then count - 2 as two bits) and one byte 0x100 - distance:
    // distance 3, count 4 gives bits 0, 0, 1, 0 and byte $FD.
    if (distance < 1 || distance > 0x100 || count < 2 || count > 5) throw std::logic_error("kosinski: bad inline copy");
    bit(0);
    bit(0);
    bit(static_cast<unsigned>((count - 2) >> 1));
    bit(static_cast<unsigned>((count - 2) & 1));
    out_.push_back(static_cast<std::uint8_t>(0x100 - distance));
    return *this;
}

KosinskiWriter& KosinskiWriter::full_copy(std::size_t distance, std::size_t count) {
    if (distance < 1 || distance > 0x2000 || count < 3 || count > 256) throw std::logic_error("kosinski: bad full copy");
    // The 13-bit offset splits into its low byte and its high five bits in the top of the second
    // byte. Distance $10 with count 20 gives offset $1FF0, then bytes $F0, $F8 and the count byte
    // 19; counts up to 9 put count - 2 in the low three bits instead.
    const std::size_t offset = 0x2000 - distance;
    const bool short_count = count <= 9;
    bit(0);
    bit(1);
    out_.push_back(static_cast<std::uint8_t>(offset));
    out_.push_back(static_cast<std::uint8_t>(((offset >> 5) & 0xF8) | (short_count ? count - 2 : 0)));
    if (!short_count) out_.push_back(static_cast<std::uint8_t>(count - 1));
    return *this;
}

std::vector<std::uint8_t> KosinskiWriter::finish() {
    bit(0);
    bit(1);
    out_.insert(out_.end(), {0x00, 0xF0, 0x00});  // full copy with count byte 0: the end
    // Writes the last, possibly partial, descriptor; its unused high bits stay 0.
    out_[desc_at_] = static_cast<std::uint8_t>(desc_);
    out_[desc_at_ + 1] = static_cast<std::uint8_t>(desc_ >> 8);
    return std::move(out_);
}

// Literals only, so each byte costs one descriptor bit: 16 bytes give 2 + 15 + 2 + 1 + 3 = 23
// bytes.
std::vector<std::uint8_t> encode_kosinski(std::span<const std::uint8_t> data) {
    KosinskiWriter w;
    for (std::uint8_t b : data) w.literal(b);
    return w.finish();
}

std::vector<std::uint8_t> encode_corlith(std::span<const std::uint8_t> data, unsigned mode) {
    // The header word holds the mode in its top two bits and groups less one in the low 14. Empty
    // data still makes one group of zeros; 10 bytes in mode 1 give header $4001 and 20 bytes in
    // all.
    const std::size_t groups = std::max<std::size_t>(1, (data.size() + 7) / 8);
    if (mode > 3 || groups > 0x4000) throw std::logic_error("corlith: mode above 3 or more than 128 KiB");
    const std::size_t header = (std::size_t{mode} << 14) | (groups - 1);
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
    for (std::size_t g = 0; g < groups; ++g) {
        out.push_back(0);  // eight literals
        for (std::size_t j = 0; j < 8; ++j) {
            const std::size_t i = 8 * g + j;
            out.push_back(i < data.size() ? data[i] : 0);
        }
    }
    return out;
}

std::vector<std::uint8_t> pack_corlith(std::span<const std::uint8_t> data, unsigned mode) {
    if (mode > 3) throw std::logic_error("corlith: mode above 3");
    // The back-reference byte keeps the length in its low shift bits and the distance above them.
    // Mode 0 has shift 4, reach 16 and longest 17, so distance 3 with length 5 encodes as $23;
    // mode 3 has reach 128 and longest 3.
    const unsigned shift = 4 - mode;
    const std::size_t reach = std::size_t{256} >> shift;
    const std::size_t longest = (std::size_t{16} >> mode) + 1;
    // Items: a literal byte, or a back-reference byte with its flag.
    std::vector<std::pair<bool, std::uint8_t>> items;
    for (std::size_t i = 0; i < data.size();) {
        std::size_t best = 0;
        std::size_t best_distance = 0;
        // Greedy: the longest match wins, and ties keep the shortest distance. A match may overlap
        // the bytes it produces, so a run of zeros copies from distance 1.
        for (std::size_t d = 1; d <= reach && d <= i; ++d) {
            std::size_t n = 0;
            while (n < longest && i + n < data.size() && data[i + n] == data[i + n - d]) ++n;
            if (n > best) {
                best = n;
                best_distance = d;
            }
        }
        if (best >= 2) {
            items.emplace_back(true, static_cast<std::uint8_t>((best_distance - 1) << shift | (best - 2)));
            i += best;
        } else {
            items.emplace_back(false, data[i]);
            ++i;
        }
    }
    const std::size_t groups = std::max<std::size_t>(1, (items.size() + 7) / 8);
    if (groups > 0x4000) throw std::logic_error("corlith: more than 16384 groups");
    const std::size_t header = (std::size_t{mode} << 14) | (groups - 1);
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint8_t flags = 0;
        for (std::size_t j = 0; j < 8 && 8 * g + j < items.size(); ++j)
            if (items[8 * g + j].first) flags = static_cast<std::uint8_t>(flags | (0x80u >> j));
        out.push_back(flags);
        for (std::size_t j = 0; j < 8; ++j) out.push_back(8 * g + j < items.size() ? items[8 * g + j].second : 0);
    }
    return out;
}

void force_crc(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t target) {
    if (at > bytes.size() || bytes.size() - at < 4) throw std::logic_error("force_crc: patch leaves the data");
    // The register before the patch, and the one the rest of the data must start from.
    const std::uint32_t before = ~crc32(std::span(bytes).first(at));
    std::uint32_t after = ~target;
    for (std::size_t i = bytes.size(); i > at + 4; --i) after = crc_step_back(after, bytes[i - 1]);
    // Four data bytes xor into the register, then four zero steps follow.
    std::uint32_t needed = after;
    for (int i = 0; i < 4; ++i) needed = crc_step_back(needed, 0);
    // Any four bytes x move register r as four zero bytes move r ^ x, so the patch is the needed
    // register xor before, stored low byte first.
    const std::uint32_t patch = needed ^ before;
    for (unsigned i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(patch >> (8 * i));
}

// put_word and put_long change an image without claims or a CRC update; after such edits, this
// sets the release's CRC again.
void force_release_crc(std::vector<std::uint8_t>& image, Release release) {
    force_crc(image, CRC_PATCH, release_crc(release));
}

void put_word(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint16_t v) {
    // at() throws std::out_of_range past the image's end.
    image.at(at) = static_cast<std::uint8_t>(v >> 8);
    image.at(at + 1) = static_cast<std::uint8_t>(v);
}

void put_long(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint32_t v) {
    put_word(image, at, static_cast<std::uint16_t>(v >> 16));
    put_word(image, at + 2, static_cast<std::uint16_t>(v));
}

const std::vector<std::uint8_t>& preset_image(std::string_view name) {
    static std::mutex lock;
    static std::map<std::string, std::vector<std::uint8_t>, std::less<>> built;
    // The lock is held while building, so concurrent first requests for one name build it once.
    // std::map nodes never move, so returned references stay valid; a failed build caches nothing.
    const std::scoped_lock hold(lock);
    if (const auto known = built.find(name); known != built.end()) return known->second;
    Cartridge cart;
    cart.preset(name);
    return built.emplace(std::string(name), cart.image()).first->second;
}

// Returns true so a call can initialise a namespace-scope variable; a duplicate name throws.
bool register_preset(std::string name, std::string description, PresetFn apply) {
    auto [it, inserted] = registry().emplace(name, PresetInfo{name, std::move(description), std::move(apply)});
    if (!inserted) throw std::logic_error("cartridge preset registered twice: " + name);
    return true;
}

const PresetInfo* find_preset(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

// In name order, since the registry is a std::map.
std::vector<const PresetInfo*> presets() {
    std::vector<const PresetInfo*> out;
    for (const auto& [name, info] : registry()) out.push_back(&info);
    return out;
}

}  // namespace support
