/*
 * Gives a pack folder and a ZIP archive one reading interface. open picks the kind once, and the
 * variant keeps it for the object's life. manifest reads the manifest under MANIFEST_BYTE_LIMIT,
 * parses it, then runs location on every sheet and player sheet, so a bad image path fails before
 * any image is read. image goes through the same checks. A folder path must resolve canonically to
 * a regular file strictly inside the canonical root; an archive path must pass the path rule and
 * name an existing entry.
 */
#include "art_pack/source.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <system_error>

#include "base/try.hpp"

namespace art_pack::source {
namespace {

// Whether `path` lies strictly inside `root`; both canonical.
bool inside(const std::filesystem::path& root, const std::filesystem::path& path) {
    // Compares path components, not characters. Root /a/b against /a/bc differs at "b" versus
    // "bc", so that path is not inside. The root itself is not inside either, because nothing of
    // the path is left over.
    const auto [in_root, in_path] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return in_root == root.end() && in_path != path.end();
}

std::span<const std::uint8_t> bytes_of(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

Result<std::string> relative(std::string_view path) {
    bool valid = !path.empty() && path.find_first_of(":\\") == std::string_view::npos && !path.starts_with('/');
    // start runs up to size inclusive, so a trailing slash leaves an empty last piece: "a/" gives
    // "a" then "" and fails. "a//b" fails the same way on its empty middle piece.
    for (std::size_t start = 0; valid && start <= path.size();) {
        // find gives npos after the last slash; clamping to size makes the final piece run to the
        // end.
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view piece = path.substr(start, slash - start);
        valid = !piece.empty() && piece != "." && piece != "..";
        start = slash + 1;
    }
    if (!valid) return fail(fmt::format("pack files must use relative paths: {}", path));
    return std::string(path);
}

bool zip_extension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Each byte goes through unsigned char, because tolower on a negative char is undefined.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".zip";
}

// The shift drops any part below a whole MiB: 16u << 20 prints as 16.
std::string too_large(std::size_t limit) { return fmt::format("pack file exceeds {} MiB", limit >> 20); }

Result<Source> Source::open(const std::filesystem::path& path) {
    std::error_code error;
    // With the error_code overload, a missing or unreadable path counts as not a folder instead of
    // throwing.
    const bool folder = std::filesystem::is_directory(path, error);
    if (!folder && zip_extension(path)) return Source(TRY(ZipPack::open(path)));

    Folder pack;
    pack.manifest = folder ? path / "pack.json" : path;
    std::filesystem::path parent = pack.manifest.parent_path();
    // A bare "pack.json" has an empty parent, and canonical needs a real directory, so the current
    // directory stands in.
    if (parent.empty()) parent = ".";
    pack.root = std::filesystem::canonical(parent, error);
    if (error) return fail(error.message());
    return Source(std::move(pack));
}

Result<std::filesystem::path> Source::resolve(const Folder& folder, std::string_view file) {
    TRY(relative(file));
    std::error_code error;
    // canonical follows links and "..", so a link inside the pack that points elsewhere is caught
    // by the inside test below.
    auto path = std::filesystem::canonical(folder.root / file, error);
    if (error) return fail(fmt::format("{}: {}", file, error.message()));
    if (!inside(folder.root, path) || !std::filesystem::is_regular_file(path, error)) {
        return fail(fmt::format("sheet leaves pack directory or is not a file: {}", file));
    }
    return path;
}

Result<std::string> Source::location(std::string_view file) const {
    if (const auto* folder = std::get_if<Folder>(&kind_)) {
        TRY(resolve(*folder, file));
        // The path as written is returned; its canonical form is only used for the check.
        return std::string(file);
    }
    TRY(relative(file));
    auto entry = std::get<ZipPack>(kind_).entry(file);
    if (!entry) return fail(fmt::format("ZIP sheet is missing: {}", file));
    return *entry;
}

Result<Manifest> Source::manifest() {
    std::string bytes;
    if (const auto* folder = std::get_if<Folder>(&kind_)) {
        bytes = TRY(file_io::read_bounded(folder->manifest, MANIFEST_BYTE_LIMIT, too_large(MANIFEST_BYTE_LIMIT)));
    } else {
        auto& zip = std::get<ZipPack>(kind_);
        bytes = TRY(zip.read(zip.manifest(), MANIFEST_BYTE_LIMIT));
    }
    Manifest manifest = TRY(parse_manifest(bytes));
    for (const auto& sheet : manifest.sheets) TRY(location(sheet.file));
    for (const auto& sheet : manifest.player_frames) TRY(location(sheet.file));
    return manifest;
}

Result<DecodedPng> Source::image(std::string_view file) {
    if (const auto* folder = std::get_if<Folder>(&kind_)) {
        // The path that was checked, not the one written: a link swapped in
        // between cannot lead out of the pack.
        return read_png(TRY(resolve(*folder, file)));
    }
    const std::string entry = TRY(location(file));
    // Image entries get their own, larger limit than the manifest.
    const std::string bytes = TRY(std::get<ZipPack>(kind_).read(entry, IMAGE_ENTRY_LIMIT));
    return decode_png(bytes_of(bytes));
}

}  // namespace art_pack::source
