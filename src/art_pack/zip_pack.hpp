#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

struct zip;  // libzip's archive

namespace art_pack::source {

// A pack that is a ZIP archive, open for the pack's whole life, its entries
// checked and their names indexed. Reading an entry moves the archive file's
// position: one caller at a time.
class ZipPack {
public:
    // Opens and checks the archive; see Source::open for the checks and messages.
    static Result<ZipPack> open(const std::filesystem::path& path);

    // The full entry name of the manifest.
    const std::string& manifest() const { return manifest_; }
    // The entry for `file` beside the manifest, when the archive holds one.
    std::optional<std::string> entry(std::string_view file) const;
    // Reads a (non-folder) entry whole, at most `limit` bytes of it.
    Result<std::string> read(const std::string& name, std::size_t limit);

private:
    struct Close {
        void operator()(zip* archive) const;
    };

    std::unique_ptr<zip, Close> archive_;
    // Every non-folder entry by its name without trailing "/".
    std::map<std::string, std::uint64_t, std::less<>> names_;
    std::string manifest_;
    std::string prefix_;  // the manifest's folder inside the archive, "" or ending in "/"
};

}  // namespace art_pack::source
