#include "art_pack/library.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "art_pack/source.hpp"
#include "base/executable.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"

// The source tree's art-packs folder, for a program run from its build tree.
#ifndef TAVREL_BUILD_ART_PACKS
#define TAVREL_BUILD_ART_PACKS ""
#endif

namespace art_pack::library {
namespace {

namespace fs = std::filesystem;

constexpr char FOLDER_NAME[] = "art-packs";
constexpr char MANIFEST[] = "pack.json";

// Lower-cases ASCII letters only: names that differ from each other only in
// the case of other letters sort by their bytes.
std::string sort_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// An executable in X.app/Contents/MacOS belongs to the bundle X.app: the
// folder that holds the bundle is the one a user sees.
fs::path outside_bundle(const fs::path& dir) {
    if (dir.filename() != "MacOS") return dir;
    std::size_t components = 0;
    for (const auto& element : dir.relative_path()) {
        (void)element;
        ++components;
    }
    if (components < 3) return dir;
    return dir.parent_path().parent_path().parent_path();
}

// The candidate an entry of the art-packs folder stands for, with the file
// whose metadata tells whether it changed; nothing for anything else.
std::optional<fs::path> signature_file(const fs::path& entry) {
    std::error_code error;
    const fs::file_status status = fs::status(entry, error);
    if (fs::is_directory(status)) {
        fs::path manifest = entry / MANIFEST;
        if (fs::is_regular_file(manifest, error)) return manifest;
        return std::nullopt;
    }
    if (fs::is_regular_file(status) && source::zip_extension(entry)) return entry;
    return std::nullopt;
}

// Every candidate's signature, sorted by path; the system's text when the
// folder cannot be created or listed or a candidate's metadata read.
Result<std::vector<Signature>> list(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return fail(error.message());
    std::vector<Signature> signatures;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const auto file = signature_file(it->path());
        if (!file) continue;
        Signature signature{it->path(), std::nullopt, fs::file_size(*file, error)};
        if (error) return fail(error.message());
        std::error_code time_error;
        const auto modified = fs::last_write_time(*file, time_error);
        if (!time_error) signature.modified = modified;
        signatures.push_back(std::move(signature));
    }
    if (error) return fail(error.message());
    std::sort(signatures.begin(), signatures.end(),
              [](const Signature& a, const Signature& b) { return a.path < b.path; });
    return signatures;
}

}  // namespace

fs::path library_directory(const Lookup& lookup) {
    if (lookup.variable && !lookup.variable->empty()) {
        const fs::path chosen(*lookup.variable);
        if (chosen.is_absolute() || !lookup.working) return chosen;
        return *lookup.working / chosen;
    }
    fs::path dir;
    if (lookup.executable && lookup.executable->has_parent_path()) {
        dir = lookup.executable->parent_path();
    } else if (lookup.working) {
        dir = *lookup.working;
    }
    dir = outside_bundle(dir);
    std::error_code error;
    const fs::path beside = dir / FOLDER_NAME;
    if (fs::is_directory(beside, error)) return beside;
    // An installation: its folder is made on the first listing.
    if (fs::is_regular_file(dir / "release.json", error)) return beside;
    if (!lookup.build_tree.empty() && fs::exists(lookup.build_tree, error)) return lookup.build_tree;
    return beside;
}

fs::path library_directory() {
    Lookup lookup;
    if (const char* variable = std::getenv("TAVREL_ART_PACKS")) lookup.variable = variable;
    std::error_code error;
    if (fs::path working = fs::current_path(error); !error) lookup.working = std::move(working);
    lookup.executable = executable::path();
    lookup.build_tree = TAVREL_BUILD_ART_PACKS;
    return library_directory(lookup);
}

fs::path resolve_selection(const fs::path& folder, std::string_view value) {
    const fs::path chosen(value);
    if (chosen.is_absolute()) return chosen;
    std::error_code error;
    const fs::path in_library = folder / chosen;
    if (fs::exists(in_library, error)) return in_library;
    if (fs::exists(chosen, error)) return chosen;
    return in_library;
}

std::string selection_value(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    fs::path root = fs::canonical(folder, error);
    if (error) root = folder;
    fs::path pack = fs::canonical(path, error);
    if (error) pack = path;
    // The library folder itself is no pack inside it: an empty value would
    // mean the cartridge's own art.
    const fs::path inner = pack.lexically_relative(root);
    if (!inner.empty() && inner != "." && *inner.begin() != "..") return utf8::lossy(inner.string());
    return utf8::lossy(pack.string());
}

Result<PackEntry> PackEntry::read(const fs::path& path) {
    source::Source source = TRY(source::Source::open(path));
    const Manifest manifest = TRY(source.manifest());
    std::error_code error;
    fs::path pack = path;
    if (!fs::is_directory(path, error) && path.filename() == MANIFEST) pack = path.parent_path();
    PackEntry entry;
    entry.path = fs::canonical(pack.empty() ? fs::path(".") : pack, error);
    if (error) return fail(error.message());
    entry.name = manifest.name;
    if (utf8::trim_white_space(entry.name).empty()) {
        // The name the user gave the folder or archive, not the one a link leads to.
        const fs::path last = pack.filename();
        const bool plain = !last.empty() && last != "." && last != "..";
        entry.name = utf8::lossy((plain ? pack : entry.path).stem().string());
    }
    return entry;
}

std::string PackEntry::label() const {
    return fmt::format("{} ({})", name, utf8::lossy(path.filename().string()));
}

Library::Library(fs::path folder) : folder_(std::move(folder)) { refresh(); }

void Library::refresh() {
    auto signatures = list(folder_);
    if (!signatures) {
        errors_ = {fmt::format("Could not read pack folder: {}", signatures.error())};
        signatures_.reset();
        return;
    }
    if (signatures_ && *signatures_ == *signatures && errors_.empty()) return;
    entries_.clear();
    errors_.clear();
    for (const Signature& candidate : *signatures) {
        auto entry = PackEntry::read(candidate.path);
        if (entry) {
            entries_.push_back(std::move(*entry));
        } else {
            errors_.push_back(
                fmt::format("{}: {}", utf8::lossy(candidate.path.filename().string()), entry.error()));
        }
    }
    std::vector<std::pair<std::string, PackEntry>> keyed;
    keyed.reserve(entries_.size());
    for (auto& entry : entries_) keyed.emplace_back(sort_key(entry.name), std::move(entry));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.path < b.second.path;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) entries_[i] = std::move(keyed[i].second);
    signatures_ = std::move(*signatures);
}

void Library::rescan() {
    signatures_.reset();
    refresh();
}

Result<fs::path> Library::template_path(std::string_view name) const {
    const std::string_view trimmed = utf8::trim_white_space(name);
    constexpr std::string_view REFUSED("/:\\\0", 4);
    if (trimmed.empty() || trimmed.find_first_of(REFUSED) != std::string_view::npos || trimmed == "." ||
        trimmed == "..") {
        return fail("Choose a folder name inside the art-packs folder.");
    }
    return folder_ / fs::path(trimmed);
}

}  // namespace art_pack::library
