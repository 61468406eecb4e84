/*
 * Builds and checks the symlink layouts that save tests run through. link_layouts gives each
 * layout a function that turns a link path and a target file into the ordered links to create.
 * make_links creates those links, and creates the file too when the layout says it exists.
 * links_kept later walks the same chain and confirms that each link still holds the same text.
 * FifoInPlace puts a FIFO where the saved file would be, either at the chain's end or at the link
 * path itself, and holds a reader on it so that changed can report removal, writes or altered
 * links.
 */
#include "support/common/links.hpp"

#include <sys/stat.h>

#include <stdexcept>

#include "support/common/process.hpp"

namespace support {

namespace {

namespace fs = std::filesystem;
using Chain = std::vector<std::pair<fs::path, fs::path>>;

fs::path via(const fs::path& link) {
    // Appends ".via" to the whole path instead of replacing an extension, so "a/b.conf" gives
    // "a/b.conf.via" beside the link.
    fs::path middle = link;
    middle += ".via";
    return middle;
}

}  // namespace

const std::vector<LinkLayout>& link_layouts() {
    // A function-local static is built once, so the LinkLayout pointers handed out by places stay
    // valid for the program's life.
    static const std::vector<LinkLayout> layouts{
        {"an absolute link", [](const fs::path& link, const fs::path& file) { return Chain{{link, file}}; }, true},
        {"a relative link, read against its own folder",
         [](const fs::path& link, const fs::path& file) {
             // The text is made relative to the link's own folder, since that is where a relative
             // link is resolved. For link /t/a/x and file /t/b/y, the text is ../b/y.
             return Chain{{link, file.lexically_relative(link.parent_path())}};
         },
         true},
        {"a chain of a relative and an absolute link",
         [](const fs::path& link, const fs::path& file) {
             // The first link holds only the intermediate link's file name, which resolves in the
             // same folder. The intermediate link holds the absolute file path.
             return Chain{{link, via(link).filename()}, {via(link), file}};
         },
         true},
        {"a link to a file not yet made",
         [](const fs::path& link, const fs::path& file) { return Chain{{link, file}}; }, false},
    };
    return layouts;
}

std::vector<std::pair<std::string, const LinkLayout*>> FifoInPlace::places() {
    std::vector<std::pair<std::string, const LinkLayout*>> all;
    for (const auto& layout : link_layouts()) {
        // Layouts whose file does not exist are skipped, because the FIFO must stand at the end of
        // a chain.
        if (layout.file_exists) all.emplace_back(std::string(layout.name) + " to a FIFO", &layout);
    }
    // The null layout stands for a FIFO at the link path itself.
    all.emplace_back("a FIFO in the file's own place", nullptr);
    return all;
}

FifoInPlace::FifoInPlace(const LinkLayout* layout, const fs::path& link, const fs::path& elsewhere)
    : layout_(layout), link_(link), fifo_(layout ? elsewhere : link) {
    if (layout_) {
        for (const auto& [at, text] : layout_->chain(link_, fifo_)) fs::create_symlink(text, at);
    }
    // The FIFO gets mode 0600. A failure throws, so no test goes on without its FIFO.
    if (::mkfifo(fifo_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + fifo_.string() + " failed");
    // The reader opens only once the FIFO exists, so that a later open for writing by the program
    // completes at once.
    reader_ = std::make_unique<FifoReader>(fifo_);
}

std::string FifoInPlace::refused() const { return link_.string() + ": not a regular file"; }

std::optional<std::string> FifoInPlace::changed() const {
    std::error_code ec;
    // symlink_status does not follow links, so this sees the FIFO itself. An error reads as the
    // FIFO being gone.
    if (!fs::is_fifo(fs::symlink_status(fifo_, ec))) return fifo_.string() + " is gone";
    if (reader_->written()) return fifo_.string() + " was written into";
    // The links are checked only when a layout made them.
    return layout_ ? links_kept(*layout_, link_, fifo_) : std::nullopt;
}

void make_links(const LinkLayout& layout, const fs::path& link, const fs::path& file, const std::string& content) {
    for (const auto& [at, text] : layout.chain(link, file)) fs::create_symlink(text, at);
    // Only layouts whose file exists get the file written.
    if (layout.file_exists) write_file(file, content);
}

std::optional<std::string> links_kept(const LinkLayout& layout, const fs::path& link, const fs::path& file) {
    for (const auto& [at, text] : layout.chain(link, file)) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at.string() + " is no longer a link";
        // The stored text is compared, not the resolved target, so a link rewritten to an
        // equivalent path still counts as changed.
        if (fs::read_symlink(at, ec) != text) return at.string() + " no longer leads to " + text.string();
    }
    return std::nullopt;
}

std::vector<fs::path> temporary_files(const fs::path& root) {
    std::vector<fs::path> found;
    // Recurses into subfolders. Only the last extension is compared, so "x.tmp" is found but
    // "x.tmp.bak" is not.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".tmp") found.push_back(entry.path());
    }
    return found;
}

}  // namespace support
