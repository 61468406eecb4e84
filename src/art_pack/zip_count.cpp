/*
 * Counts ZIP directory entries with plain pread calls, before any ZIP reader touches the file. It
 * reads the archive's tail, tries every end-of-directory signature found there, and takes the
 * ZIP64 record instead when a locator points to a valid one. It then walks that directory's
 * headers through a Window that caches one 64 KiB block. A failed tail read gives false; a failed
 * header read only ends that record's walk.
 */
#include "art_pack/zip_count.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace art_pack::source {
namespace {

// Record layouts of the ZIP format (PKWARE's application note).
constexpr std::array<std::uint8_t, 4> END_MAGIC{'P', 'K', 5, 6};
constexpr std::array<std::uint8_t, 4> LOCATOR_MAGIC{'P', 'K', 6, 7};
constexpr std::array<std::uint8_t, 4> END64_MAGIC{'P', 'K', 6, 6};
constexpr std::array<std::uint8_t, 4> ENTRY_MAGIC{'P', 'K', 1, 2};
constexpr std::size_t END_SIZE = 22;
constexpr std::size_t LOCATOR_SIZE = 20;
constexpr std::size_t END64_SIZE = 56;
constexpr std::size_t ENTRY_SIZE = 46;
constexpr std::size_t COMMENT_MAX = 65535;

// Reads `bytes` bytes as a little-endian number by going from the last byte to the first; for
// example 0x34, 0x12 gives 0x1234.
std::uint64_t little(const std::uint8_t* p, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes; i-- > 0;) value = value << 8 | p[i];
    return value;
}

bool magic_at(const std::uint8_t* p, const std::array<std::uint8_t, 4>& magic) {
    return std::memcmp(p, magic.data(), magic.size()) == 0;
}

// Reads the archive through a 64 KiB window.
class Window {
public:
    // Starts with an empty block, so the first read always goes to the file.
    Window(int fd, std::uint64_t file_size) : fd_(fd), file_size_(file_size) {}

    // Copies `count` bytes at `offset`; false when the file does not hold them.
    bool read(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
        // Comparing against file_size_ - offset, after offset is known to be within the file,
        // keeps the sum from wrapping.
        if (offset > file_size_ || count > file_size_ - offset) return false;
        // Requests outside the cached block reload a whole block starting at `offset`, so the next
        // fixed-size header usually comes from memory.
        if (offset < start_ || offset + count > start_ + block_.size()) {
            block_.resize(BLOCK);
            const ssize_t got = ::pread(fd_, block_.data(), BLOCK, static_cast<off_t>(offset));
            // A short read at the file's end is kept whenever it still covers `count`.
            if (got < 0 || static_cast<std::size_t>(got) < count) {
                block_.clear();
                return false;
            }
            block_.resize(static_cast<std::size_t>(got));
            start_ = offset;
        }
        std::memcpy(out, block_.data() + (offset - start_), count);
        return true;
    }

private:
    static constexpr std::size_t BLOCK = 1 << 16;
    int fd_;
    std::uint64_t file_size_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> block_;
};

}  // namespace

bool exceeds_entry_count(int fd, std::uint64_t file_size, std::uint64_t limit) {
    // A ZIP comment is at most 65535 bytes, so an end record and its ZIP64 locator both lie within
    // this many bytes of the end.
    const std::size_t tail_size =
        static_cast<std::size_t>(std::min<std::uint64_t>(file_size, COMMENT_MAX + END_SIZE + LOCATOR_SIZE));
    std::vector<std::uint8_t> tail(tail_size);
    const std::uint64_t tail_start = file_size - tail_size;
    if (::pread(fd, tail.data(), tail_size, static_cast<off_t>(tail_start)) != static_cast<ssize_t>(tail_size)) {
        return false;
    }
    Window window(fd, file_size);
    // Shared by every end record tried, unlike `count`, which starts again for each record.
    std::uint64_t budget = 4 * limit;
    // Every offset is tried, because a signature can also occur inside a comment or inside data.
    for (std::size_t at = 0; at + END_SIZE <= tail_size; ++at) {
        const std::uint8_t* end = tail.data() + at;
        if (!magic_at(end, END_MAGIC)) continue;
        // Offset 8 is the entry count on this disk and offset 10 the total; the larger of the two
        // is taken.
        std::uint64_t claimed = std::max(little(end + 8, 2), little(end + 10, 2));
        std::uint64_t directory_size = little(end + 12, 4);
        std::uint64_t directory_offset = little(end + 16, 4);
        // The ZIP64 locator sits directly before the end record, and its offset 8 holds the ZIP64
        // record's position.
        if (at >= LOCATOR_SIZE && magic_at(end - LOCATOR_SIZE, LOCATOR_MAGIC)) {
            std::array<std::uint8_t, END64_SIZE> end64{};
            if (window.read(little(end - LOCATOR_SIZE + 8, 8), END64_SIZE, end64.data()) &&
                magic_at(end64.data(), END64_MAGIC)) {
                // The ZIP64 counts stand in for the 16-bit ones.
                claimed = std::max(little(&end64[24], 8), little(&end64[32], 8));
                directory_size = little(&end64[40], 8);
                directory_offset = little(&end64[48], 8);
            }
        }
        // A claimed count over the limit is enough; the headers are walked only when the claim is
        // within it.
        if (claimed > limit) return true;

        std::uint64_t count = 0;
        std::uint64_t offset = directory_offset;
        std::uint64_t left = directory_size;
        std::array<std::uint8_t, ENTRY_SIZE> entry{};
        while (left >= ENTRY_SIZE && window.read(offset, ENTRY_SIZE, entry.data()) && magic_at(entry.data(), ENTRY_MAGIC)) {
            // The walk stops when the directory's bytes run out, a read fails, or a signature does
            // not match.
            if (++count > limit || budget-- == 0) return true;
            // A header is 46 fixed bytes plus its name, extra and comment lengths; a 10-byte name
            // with nothing else takes 56 bytes.
            const std::uint64_t size = ENTRY_SIZE + little(&entry[28], 2) + little(&entry[30], 2) + little(&entry[32], 2);
            if (size > left) break;
            offset += size;
            left -= size;
        }
    }
    return false;
}

}  // namespace art_pack::source
