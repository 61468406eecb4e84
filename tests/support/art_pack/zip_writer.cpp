/*
 * Writes ZIP fixtures in two ways. write_zip gives each name and buffer to libzip. write_raw_zip
 * lays out stored entries byte by byte through the buffered Out writer, so flags, counts, CRCs and
 * zero holes can be set freely. It writes every local header with its data first, noting each
 * offset and CRC, then the optional gap, then the central directory pointing back at those
 * offsets, then the ZIP64 records when asked, and last the end record. raw_zip_size adds up the
 * same fixed header sizes, so a caller can know the file's length before any gap.
 */
#include "support/art_pack/zip_writer.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <stdexcept>

namespace support {
namespace {

// Buffers writes in memory and flushes once the buffer passes 1 MiB. offset_ counts every byte
// appended or skipped, so it gives the file position even while bytes still wait in the buffer.
class Out {
public:
    explicit Out(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (fd_ < 0) throw std::runtime_error("could not create " + path.string());
    }
    ~Out() { ::close(fd_); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    std::uint64_t offset() const { return offset_; }
    void bytes(const std::string& data) {
        buffer_ += data;
        offset_ += data.size();
        if (buffer_.size() > (1u << 20)) flush();
    }
    void u16(std::uint64_t v) { little(v, 2); }
    void u32(std::uint64_t v) { little(v, 4); }
    void u64(std::uint64_t v) { little(v, 8); }
    // Zeros the file system need not store.
    void hole(std::uint64_t size) {
        if (size == 0) return;
        // Flushing before the seek makes the buffered bytes land ahead of the hole; without it the
        // seek would move past unwritten data, and the next flush would put that data after the
        // hole.
        flush();
        ::lseek(fd_, static_cast<off_t>(size), SEEK_CUR);
        offset_ += size;
    }
    void flush() {
        std::size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            // A zero or failed write throws instead of looping forever; the buffer is left as it
            // was.
            if (n <= 0) throw std::runtime_error("could not write the archive");
            done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

private:
    // Least significant byte first: v = 0x0102 with width 2 appends 02 01. Bits above `width`
    // bytes are dropped, so u32 keeps only the low 32 bits of a size.
    void little(std::uint64_t v, std::size_t width) {
        char out[8];
        for (std::size_t i = 0; i < width; ++i) out[i] = static_cast<char>(v >> (8 * i) & 0xFF);
        buffer_.append(out, width);
        offset_ += width;
    }

    int fd_;
    std::uint64_t offset_ = 0;
    std::string buffer_;
};

// An explicit crc wins. Otherwise the CRC runs over `data` and then over `zeros` in 64 KiB chunks,
// giving the CRC of the whole content without building it in memory.
std::uint32_t crc_of(const RawEntry& entry) {
    if (entry.crc) return *entry.crc;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
    for (std::uint64_t left = entry.zeros; left > 0;) {
        static const std::string zeros(1 << 16, '\0');
        const auto n = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), n);
        left -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

// Fixed lengths without names: local header 30, central header 46, end record 22, and ZIP64 end
// record 56 plus its locator 20.
constexpr std::uint64_t LOCAL_SIZE = 30;
constexpr std::uint64_t CENTRAL_SIZE = 46;
constexpr std::uint64_t END_SIZE = 22;
constexpr std::uint64_t END64_SIZE = 56 + 20;

}  // namespace

void write_zip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& files) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("libzip could not create " + path.string());
    for (const auto& [name, data] : files) {
        zip_int64_t index = -1;
        // A trailing '/' makes a directory entry, and that pair's data is not used.
        if (name.ends_with('/')) {
            index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the buffer when the archive is closed, while `files` still holds it.
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
            // A source that libzip did not accept is still the caller's and is freed here.
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) {
            // The message is copied before zip_discard frees the archive that holds it.
            const std::string message = zip_strerror(archive);
            zip_discard(archive);
            throw std::runtime_error("libzip could not add " + name + ": " + message);
        }
    }
    if (zip_close(archive) != 0) {
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("libzip could not write " + path.string() + ": " + message);
    }
}

std::uint64_t raw_zip_size(const std::vector<RawEntry>& entries, const RawZipOptions& options) {
    std::uint64_t size = END_SIZE + (options.zip64 ? END64_SIZE : 0);
    // Each name counts twice because it is stored in both the local and the central header; no
    // extra fields are written. One entry "a" with 3 bytes gives 22 + 30 + 46 + 2 + 3 = 103.
    for (const auto& e : entries) size += LOCAL_SIZE + CENTRAL_SIZE + 2 * e.name.size() + e.data.size() + e.zeros;
    return size;
}

void write_raw_zip(const std::filesystem::path& path, const std::vector<RawEntry>& entries,
                   const RawZipOptions& options) {
    Out out(path);
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> crcs;
    for (const auto& e : entries) {
        offsets.push_back(out.offset());
        crcs.push_back(crc_of(e));
        const std::uint64_t size = e.data.size() + e.zeros;
        out.u32(0x04034b50);
        out.u16(20);
        out.u16(e.flags);
        out.u16(0);  // stored
        out.u16(0);
        out.u16(0x21);  // 1980-01-01
        out.u32(crcs.back());
        // Compressed and uncompressed sizes are equal because entries are stored.
        out.u32(size);
        out.u32(size);
        out.u16(e.name.size());
        out.u16(0);
        out.bytes(e.name);
        out.bytes(e.data);
        out.hole(e.zeros);
    }
    out.hole(options.gap);
    const std::uint64_t directory = out.offset();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const std::uint64_t size = e.data.size() + e.zeros;
        out.u32(0x02014b50);
        // The high byte is the host system and the low byte version 20, so system 3 gives 0x0314.
        out.u16(static_cast<std::uint64_t>(e.system) << 8 | 20);
        out.u16(20);
        out.u16(e.flags);
        out.u16(0);
        out.u16(0);
        out.u16(0x21);
        out.u32(crcs[i]);
        out.u32(size);
        out.u32(size);
        out.u16(e.name.size());
        // Extra length, comment length, disk number and internal attributes are all zero.
        out.u16(0);
        out.u16(0);
        out.u16(0);
        out.u16(0);
        out.u32(e.attributes);
        out.u32(offsets[i]);
        out.bytes(e.name);
    }
    const std::uint64_t directory_size = out.offset() - directory;
    const std::uint64_t count = entries.size();
    if (options.zip64) {
        const std::uint64_t end64 = out.offset();
        out.u32(0x06064b50);
        // 44 is the record's length after its signature and this size field (56 - 12).
        out.u64(44);
        out.u16(45);
        out.u16(45);
        out.u32(0);
        out.u32(0);
        out.u64(count);
        out.u64(count);
        out.u64(directory_size);
        out.u64(directory);
        // The locator: its signature, the disk of the ZIP64 record, that record's offset, and one
        // disk in all.
        out.u32(0x07064b50);
        out.u32(0);
        out.u64(end64);
        out.u32(1);
    }
    // options.count overrides the count. Otherwise ZIP64 stores 0xFFFF so that readers take the
    // 64-bit count; without ZIP64 the real count is cut to 16 bits by u16.
    const std::uint64_t short_count = options.count ? *options.count : options.zip64 ? 0xFFFF : count;
    out.u32(0x06054b50);
    out.u16(0);
    out.u16(0);
    out.u16(short_count);
    out.u16(short_count);
    // With ZIP64 the 32-bit directory size and offset are 0xFFFFFFFF, pointing readers to the
    // ZIP64 record.
    out.u32(options.zip64 ? 0xFFFFFFFF : directory_size);
    out.u32(options.zip64 ? 0xFFFFFFFF : directory);
    out.u16(0);
    out.flush();
}

}  // namespace support
