/*
 * Decodes two LZ-style formats from a byte span, starting at a given offset and appending to a
 * vector that may not grow past a caller's limit. It also wraps zlib's CRC-32. `Stream` is the
 * shared read cursor and reports its own position when it runs short. `literal` and `copy_back`
 * are the two writes both decoders use, and each checks the limit first. The Kosinski decoder
 * reads its flag bits through `Descriptor`, which refills from the same `Stream` as the data
 * bytes, so the order of calls fixes how bits and bytes interleave.
 */
#include "cart/compression.hpp"

#include <zlib.h>

#include <fmt/format.h>

namespace assets {
namespace {

constexpr char EXCEEDS_LIMIT[] = "decoded data exceeds output limit";

// A cursor over the compressed stream that names the first byte it cannot read.
class Stream {
public:
    Stream(std::span<const std::uint8_t> data, std::size_t at) : data_(data), at_(at) {}

    bool next(std::uint8_t& out) {
        if (at_ >= data_.size()) return false;
        out = data_[at_++];
        return true;
    }
    std::size_t at() const { return at_; }
    // The message names the offset of the first byte that could not be read, in six hex digits.
    std::unexpected<std::string> truncated() const { return fail(fmt::format("truncated data at ${:06x}", at_)); }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_;
};

Result<void> literal(std::vector<std::uint8_t>& output, std::uint8_t b, std::size_t limit) {
    // Checked before the push, so the output never grows beyond `limit`; at exactly `limit` the
    // next byte fails.
    if (output.size() >= limit) return fail(EXCEEDS_LIMIT);
    output.push_back(b);
    return {};
}

// Kosinski's descriptor: 16 bits stored little-endian, taken least significant
// first, and refilled as soon as the last one is taken (before any data byte
// of the command that took it).
class Descriptor {
public:
    explicit Descriptor(Stream& in) : in_(in) {}

    bool fill() {
        std::uint8_t lo = 0;
        std::uint8_t hi = 0;
        if (!in_.next(lo) || !in_.next(hi)) return false;
        bits_ = static_cast<std::uint16_t>(lo | (hi << 8));
        left_ = 16;
        return true;
    }
    // The next bit, or false when the refill after it runs out of data.
    bool take(unsigned& bit) {
        bit = bits_ & 1u;
        bits_ = static_cast<std::uint16_t>(bits_ >> 1);
        // A refill that finds fewer than two bytes makes `take` fail, even though `bit` already
        // holds a valid bit.
        if (--left_ == 0) return fill();
        return true;
    }

private:
    Stream& in_;
    std::uint16_t bits_ = 0;
    unsigned left_ = 0;
};

}  // namespace

Result<void> copy_back(std::vector<std::uint8_t>& output, std::size_t distance, std::size_t length,
                       std::size_t limit) {
    // A distance of 0 would copy a byte onto itself before it exists.
    if (distance == 0 || distance > output.size()) return fail("back-reference precedes decoded data");
    // Tests size + length > limit without an addition that could wrap; size is compared first so
    // the subtraction cannot underflow.
    if (output.size() > limit || length > limit - output.size()) return fail(EXCEEDS_LIMIT);
    const std::size_t from = output.size();
    output.resize(from + length);
    std::uint8_t* out = output.data();
    // Copies byte by byte so an overlapping source repeats: output "AB" with distance 2 and length
    // 5 gains "ABABA".
    for (std::size_t i = from; i < from + length; ++i) out[i] = out[i - distance];
    return {};
}

Result<Decoded> corlith(std::span<const std::uint8_t> data, std::size_t start, std::size_t limit) {
    Stream in(data, start);
    std::uint8_t h0 = 0;
    std::uint8_t h1 = 0;
    if (!in.next(h0) || !in.next(h1)) return in.truncated();
    const unsigned mode = h0 >> 6;
    // Fourteen bits plus one: h0 = 0x41, h1 = 0x02 give mode 1 and (0x01 << 8 | 0x02) + 1 = 259
    // groups.
    const std::size_t groups = (std::size_t{h0 & 0x3Fu} << 8 | h1) + 1;
    // Higher modes give the distance fewer bits and the length more. Mode 0 has shift 4 and mask
    // 15; mode 3 has shift 1 and mask 1. In mode 0, item byte 0x23 copies 5 bytes from 3 back.
    const unsigned distance_shift = 4 - mode;
    const unsigned length_mask = (16u >> mode) - 1;

    Decoded out;
    // The reserve is an estimate of two bytes per item, capped by the limit.
    out.bytes.reserve(std::min<std::size_t>(limit, groups * 8 * 2));
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint8_t flags = 0;
        if (!in.next(flags)) return in.truncated();
        for (unsigned j = 0; j < 8; ++j) {
            std::uint8_t b = 0;
            if (!in.next(b)) return in.truncated();
            // Flag bits are read most significant first: bit 7 governs item 0, and a set bit means
            // a back-reference.
            Result<void> ok = (flags & (0x80u >> j))
                                  ? copy_back(out.bytes, (static_cast<unsigned>(b) >> distance_shift) + 1u, (b & length_mask) + 2u, limit)
                                  : literal(out.bytes, b, limit);
            if (!ok) return std::unexpected(std::move(ok.error()));
        }
    }
    // The stream has no terminator; it ends after the last group's eighth item.
    out.end = in.at();
    return out;
}

Result<Decoded> kosinski(std::span<const std::uint8_t> data, std::size_t start, std::size_t limit) {
    Stream in(data, start);
    Descriptor desc(in);
    // The first descriptor is read before any command.
    if (!desc.fill()) return in.truncated();

    Decoded out;
    out.bytes.reserve(std::min<std::size_t>(limit, 0x10000));
    for (;;) {
        unsigned bit = 0;
        if (!desc.take(bit)) return in.truncated();
        // A set descriptor bit means one literal byte follows.
        if (bit) {
            std::uint8_t b = 0;
            if (!in.next(b)) return in.truncated();
            if (auto ok = literal(out.bytes, b, limit); !ok) return std::unexpected(std::move(ok.error()));
            continue;
        }
        if (!desc.take(bit)) return in.truncated();
        std::size_t distance = 0;
        std::size_t count = 0;
        if (bit) {
            // Full copy: 13-bit distance, 3-bit count or a separate count byte.
            std::uint8_t lo = 0;
            std::uint8_t hi = 0;
            if (!in.next(lo) || !in.next(hi)) return in.truncated();
            // Hi bits 7-3 become the upper five of thirteen bits and lo the lower eight,
            // subtracted from 0x2000. With lo = 0xF0 and hi = 0xF8 this gives 0x1FF0, so the
            // distance is 16.
            distance = 0x2000 - ((std::size_t{hi & 0xF8u} << 5) | lo);
            count = hi & 7u;
            if (count != 0) {
                // A nonzero three-bit count gives 3 to 9 bytes.
                count += 2;
            } else {
                std::uint8_t c = 0;
                if (!in.next(c)) return in.truncated();
                // Count byte 0 ends the stream, 1 is an empty command, and any other value c
                // copies c + 1 bytes.
                if (c == 0) break;
                if (c == 1) continue;
                count = std::size_t{c} + 1;
            }
        } else {
            // Inline copy: two more descriptor bits of count, high bit first.
            unsigned high = 0;
            unsigned low = 0;
            if (!desc.take(high) || !desc.take(low)) return in.truncated();
            std::uint8_t offset = 0;
            if (!in.next(offset)) return in.truncated();
            // Two bits give 2 to 5 bytes; offset 0xFF means distance 1 and offset 0 means 256.
            count = (high << 1 | low) + 2u;
            distance = 0x100u - offset;
        }
        if (auto ok = copy_back(out.bytes, distance, count, limit); !ok) return std::unexpected(std::move(ok.error()));
    }
    out.end = in.at();
    return out;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    // An initial value of 0 gives the standard CRC-32 over the whole span.
    return static_cast<std::uint32_t>(::crc32_z(0, bytes.data(), bytes.size()));
}

}  // namespace assets
