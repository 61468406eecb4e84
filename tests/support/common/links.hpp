#pragma once

// The ways a user links a file the program saves (a dotfiles folder kept
// elsewhere), for the save tests of each such file: one table of layouts, so
// that every file meets the same ones.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct LinkLayout {
    const char* name;
    // The link's text for a link at `link` whose file is `file`, and the
    // files between them: each entry is a further link (its path and text),
    // in the order a reader follows them.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> (*chain)(const std::filesystem::path& link,
                                                                                  const std::filesystem::path& file);
    // Whether the file at the end of the chain exists before the save.
    bool file_exists;
};

// Absolute and relative links (a relative one is read against the folder
// that holds it), a chain of two, and a link to a file not yet made.
const std::vector<LinkLayout>& link_layouts();

// The same layouts but the one to a file not yet made, each leading to a
// FIFO: what stands at the end of such a link is not the program's to delete.
const std::vector<LinkLayout>& fifo_link_layouts();

// Makes the links of `layout` from `link` to `fifo` (their folders must
// exist), and the FIFO.
void make_fifo_links(const LinkLayout& layout, const std::filesystem::path& link, const std::filesystem::path& fifo);

// Makes the links of `layout` from `link` to `file` (their folders must
// exist), and `file` with `content` when the layout has it.
void make_links(const LinkLayout& layout, const std::filesystem::path& link, const std::filesystem::path& file,
                const std::string& content);

// Every link of the layout still there with its own text; a message for the
// first that is not.
std::optional<std::string> links_kept(const LinkLayout& layout, const std::filesystem::path& link,
                                      const std::filesystem::path& file);

// The files under `root` whose name ends in ".tmp".
std::vector<std::filesystem::path> temporary_files(const std::filesystem::path& root);

}  // namespace support
