#pragma once

// An art pack as a folder or a ZIP archive, read through one interface with
// the pack's limits and path rule.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "art_pack/manifest.hpp"
#include "art_pack/png.hpp"
#include "art_pack/zip_pack.hpp"
#include "base/file_io.hpp"

namespace art_pack::source {

// Limits, all inclusive.
inline constexpr std::uint64_t ZIP_SIZE_LIMIT = 1u << 30;
inline constexpr std::uint64_t ZIP_ENTRY_LIMIT = 100'000;
inline constexpr std::size_t MANIFEST_BYTE_LIMIT = 16u << 20;
inline constexpr std::size_t IMAGE_ENTRY_LIMIT = 129u << 20;

// The path rule of manifest paths and archive entry names: not empty, no colon
// or backslash, not starting with "/", no piece between slashes empty, "." or
// "..". Gives the path unchanged, or "pack files must use relative paths: {}".
Result<std::string> relative(std::string_view path);

// Whether the path's extension is "zip" in any letter case.
bool zip_extension(const std::filesystem::path& path);

// "pack file exceeds {} MiB" with the limit in whole MiB.
std::string too_large(std::size_t limit);

// Reads a stream to its end, at most `limit` + 1 bytes of it: `read(buffer)`
// gives the count of bytes it put at the buffer's front (0 at the end) or a
// message. More than `limit` bytes fail with too_large(limit).
template <class Read>
Result<std::string> read_bounded(Read&& read, std::size_t limit) {
    return file_io::read_stream_bounded(std::forward<Read>(read), limit, too_large(limit));
}

class Source {
public:
    // A path whose extension is "zip" in any letter case and that is not a
    // folder opens as a ZIP archive; anything else as a pack folder (the
    // folder itself, or the path of its manifest).
    static Result<Source> open(const std::filesystem::path& path);

    // Reads, parses and checks `pack.json`, then locates every sheet's and
    // player sheet's image; the manifest unchanged, or the first failure.
    Result<Manifest> manifest();

    // The checked location of an image path written in the manifest: the path
    // itself in a folder, the full entry name in an archive.
    Result<std::string> location(std::string_view file) const;

    // Locates, reads and decodes one image.
    Result<DecodedPng> image(std::string_view file);

private:
    struct Folder {
        std::filesystem::path root;      // canonical
        std::filesystem::path manifest;  // as built from the opened path
    };

    explicit Source(Folder folder) : kind_(std::move(folder)) {}
    explicit Source(ZipPack zip) : kind_(std::move(zip)) {}

    // A folder image's canonical path, checked to be a regular file inside the root.
    static Result<std::filesystem::path> resolve(const Folder& folder, std::string_view file);

    std::variant<Folder, ZipPack> kind_;
};

}  // namespace art_pack::source
