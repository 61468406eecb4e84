#pragma once

// The ways a user links a file the program saves (a dotfiles folder kept
// elsewhere), for the save tests of each such file: one table of layouts, so
// that every file meets the same ones.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/common/fifo.hpp"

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

// A FIFO where the program keeps a file: at the end of a layout's links, or
// (without a layout) in the file's own place. What stands there is not the
// program's to delete or write. A reader is held on the FIFO for the
// object's life, so that a wrong open fails a test instead of hanging it.
class FifoInPlace {
public:
    // The layouts of link_layouts() but the one to a file not yet made, and
    // none, for a FIFO in the file's own place: each with its name.
    static std::vector<std::pair<std::string, const LinkLayout*>> places();

    // Makes the links of `layout` from `link` to `elsewhere` and the FIFO
    // there, or without a layout the FIFO at `link` (the folders must exist).
    FifoInPlace(const LinkLayout* layout, const std::filesystem::path& link, const std::filesystem::path& elsewhere);

    // "<link>: not a regular file", the program's refusal of the file.
    std::string refused() const;
    // A message for the first change to the FIFO or its links: gone, written
    // into, a link no longer there or no longer leading where it did.
    std::optional<std::string> changed() const;

private:
    const LinkLayout* layout_;
    std::filesystem::path link_, fifo_;
    std::unique_ptr<FifoReader> reader_;
};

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
