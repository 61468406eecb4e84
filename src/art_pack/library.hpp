#pragma once

// The user's collection of art packs: one folder whose sub-folders holding a
// `pack.json` and whose ZIP archives are the installed packs. Where that
// folder is, what it holds and why a broken pack cannot be read, noticed
// cheaply when nothing changed; the settings value naming the chosen pack;
// the check of a folder name typed for a template export.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace art_pack::library {

// What the art-packs folder is looked up from.
struct Lookup {
    std::optional<std::string> variable;                   // TAVREL_ART_PACKS, when set
    std::optional<std::filesystem::path> working;          // the current working folder, when known
    std::optional<std::filesystem::path> executable;       // the running executable's path, when known
    std::filesystem::path build_tree;                      // the source tree's art-packs folder
};

// The art-packs folder: TAVREL_ART_PACKS when set and not empty (relative to
// the working folder), else beside the executable (beside the application
// bundle when it runs from X.app/Contents/MacOS): its "art-packs" folder if
// there is one, or when "release.json" marks an installation; else the source
// tree's "art-packs" if it exists; else the executable's "art-packs".
std::filesystem::path library_directory(const Lookup& lookup);
// The same, looked up from this process.
std::filesystem::path library_directory();

// The path to load for a settings value: an absolute value as it is, else the
// value under `folder` or under the working folder, whichever exists first,
// else under `folder` (so the loader names the missing pack by that path).
std::filesystem::path resolve_selection(const std::filesystem::path& folder, std::string_view value);

// The settings value for a picked pack: its path relative to `folder` when
// it lies inside it, else its canonical path; bytes that are not UTF-8
// become U+FFFD.
std::string selection_value(const std::filesystem::path& folder, const std::filesystem::path& path);

// One readable pack.
struct PackEntry {
    std::string name;             // the manifest's name, or the file stem when that is blank
    std::filesystem::path path;   // canonical: the pack's folder or its ZIP archive

    // Opens the pack and reads its manifest, not its images.
    static Result<PackEntry> read(const std::filesystem::path& path);
    // "{name} ({last component of path})".
    std::string label() const;

    bool operator==(const PackEntry&) const = default;
};

// What is remembered of one candidate to notice a change: its `pack.json`
// (folder) or the archive itself (ZIP).
struct Signature {
    std::filesystem::path path;  // as listed in the art-packs folder
    std::optional<std::filesystem::file_time_type> modified;
    std::uintmax_t len = 0;

    bool operator==(const Signature&) const = default;
};

class Library {
public:
    // A library for `folder`, listed at once.
    explicit Library(std::filesystem::path folder);

    // Lists the folder again (creating it when missing) and re-reads every
    // pack when a candidate's signature changed, when the last reading left
    // errors, or after a rescan request.
    void refresh();
    // Forgets the signatures, so every pack is read again.
    void rescan();

    // The export folder for a typed name, inside the art-packs folder:
    // spaces at either end trimmed, one plain path component required.
    Result<std::filesystem::path> template_path(std::string_view name) const;

    const std::filesystem::path& folder() const { return folder_; }
    // Sorted by lower-cased name, then by path.
    const std::vector<PackEntry>& entries() const { return entries_; }
    // "{file}: {message}" per unreadable candidate, or the one message of a
    // folder that could not be listed.
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::filesystem::path folder_;
    std::vector<PackEntry> entries_;
    std::vector<std::string> errors_;
    // The last complete listing, sorted by path; none before the first, after
    // a rescan request and after a failed listing.
    std::optional<std::vector<Signature>> signatures_;
};

}  // namespace art_pack::library
