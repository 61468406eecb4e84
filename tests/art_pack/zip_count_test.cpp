#include "art_pack/zip_count.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/art_pack/zip_writer.hpp"
#include "support/common/process.hpp"

namespace {

namespace fs = std::filesystem;

bool exceeds(const fs::path& path, std::uint64_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const bool result = art_pack::source::exceeds_entry_count(fd, fs::file_size(path), limit);
    ::close(fd);
    return result;
}

std::vector<support::RawEntry> entries(std::size_t count) {
    std::vector<support::RawEntry> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i].name = "f" + std::to_string(i);
    return out;
}

TEST(ZipEntryCount, CountsWhatTheDirectoryClaimsAndHolds) {
    support::TempDir dir;
    const fs::path zip = dir / "a.zip";
    support::write_raw_zip(zip, entries(10));
    EXPECT_FALSE(exceeds(zip, 10));
    EXPECT_TRUE(exceeds(zip, 9));

    // The 16-bit count claims 2 entries; the directory holds 10.
    support::RawZipOptions wrapped;
    wrapped.count = 2;
    support::write_raw_zip(zip, entries(10), wrapped);
    EXPECT_TRUE(exceeds(zip, 9));
    EXPECT_FALSE(exceeds(zip, 10));

    // The ZIP64 count claims more than the directory holds.
    support::RawZipOptions zip64;
    zip64.zip64 = true;
    support::write_raw_zip(zip, entries(3), zip64);
    EXPECT_FALSE(exceeds(zip, 3));
    EXPECT_TRUE(exceeds(zip, 2));

    // What is no archive is left to the ZIP reader.
    support::write_file(zip, "not an archive");
    EXPECT_FALSE(exceeds(zip, 0));
    support::write_file(zip, "");
    EXPECT_FALSE(exceeds(zip, 0));
}

TEST(ZipEntryCount, ManyEndRecordsAreWalkedWithinABudget) {
    // A comment full of end records that all point at one directory of 30
    // entries: the reader would read that directory once per record.
    support::TempDir dir;
    const fs::path zip = dir / "a.zip";
    support::write_raw_zip(zip, entries(30));
    std::string archive = support::read_file(zip);
    const std::string end = archive.substr(archive.size() - 22);
    std::string comment;
    while (comment.size() + end.size() <= 60000) comment += end;
    archive.resize(archive.size() - 2);
    archive += static_cast<char>(comment.size() & 0xFF);
    archive += static_cast<char>(comment.size() >> 8);
    archive += comment;
    support::write_file(zip, archive);
    EXPECT_TRUE(exceeds(zip, 100));   // 2,700 records x 30 entries > 400
    EXPECT_FALSE(exceeds(zip, 100'000));
}

}  // namespace
