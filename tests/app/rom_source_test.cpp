/*
 * Tests rom_source's resolve, read and remember functions, then the native executable's choice of
 * cartridge image and its error messages. The RomSource fixture gives each test a temporary
 * folder, points TAVREL_CONFIG and HOME into it, and unsets TAVREL_ROM and XDG_CONFIG_HOME, so the
 * remembered path lives at dir/config/rom-path.txt. Test images come from support::Cartridge, with
 * force_crc steering a checksum to a chosen value. The tests show that resolve prefers an explicit
 * path, read measures a file before opening it, and remember stores a canonical path without a
 * trailing line break and never into a FIFO.
 */
#include "app/rom_source.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "base/file_io.hpp"
#include "support/common/fifo.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"

namespace {

namespace fs = std::filesystem;
using support::Cartridge;
using support::Release;
using support::ScopedEnv;
using Bytes = std::vector<std::uint8_t>;

// The executable prints this line after each image error in the command-line cases.
const std::string SUPPLY = "Supply a supported US or EU ROM with --rom FILE or TAVREL_ROM.";

// The reader's message for a file of the wrong size.
std::string wrong_size(const fs::path& path, std::size_t size) {
    // Builds read's exact wording for a file of the wrong size. `size` is the measured byte count.
    return path.string() + ": " + std::to_string(size) +
           " bytes, not 1 MiB. Choose a plain 1 MiB Sorvane III US or EU cartridge image (.bin).";
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // Parent folders are created first, so cases can write nested paths such as real/us.bin.
    fs::create_directories(path.parent_path());
    support::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// What is found when no source gives an image: the build tree's image, when
// there is one.
std::optional<fs::path> build_tree_image() {
    // TAVREL_BUILD_ROM is fixed at build time. Expectations use this value rather than a fixed
    // answer, so the tests hold whether or not the build tree has an image.
    const fs::path image = TAVREL_BUILD_ROM;
    if (fs::is_regular_file(image)) return image;
    return std::nullopt;
}

class RomSource : public ::testing::Test {
protected:
    support::TempDir dir;
    // A configuration folder of our own, and no TAVREL_ROM.
    ScopedEnv env{{{"TAVREL_CONFIG", (dir / "config" / "settings.ini").string()},
                   {"TAVREL_ROM", std::nullopt},
                   {"XDG_CONFIG_HOME", std::nullopt},
                   {"HOME", dir.path().string()}}};

    // The remembered path sits beside the settings file that TAVREL_CONFIG names. The test that
    // points TAVREL_CONFIG at blocker/settings.ini expects blocker/rom-path.txt.
    fs::path remembered() const { return dir / "config" / "rom-path.txt"; }
    // The config folder must exist before the tests write remembered() directly.
    void SetUp() override { fs::create_directories(dir / "config"); }
};

TEST_F(RomSource, ResolveTakesTheFirstSourceThatApplies) {
    const fs::path image = dir / "a.bin";
    write_bytes(image, Cartridge().image());
    write_bytes(dir / "b.bin", Cartridge().image());
    // A folder with an image-like name, used to show that a remembered path must name a file.
    fs::create_directories(dir / "folder.bin");

    // --rom and TAVREL_ROM are returned whether or not they exist.
    EXPECT_EQ(rom_source::resolve(dir / "none.bin"), dir / "none.bin");
    {
        ScopedEnv rom({{"TAVREL_ROM", (dir / "env.bin").string()}});
        EXPECT_EQ(rom_source::resolve(std::nullopt), dir / "env.bin");
        // An explicit path wins over TAVREL_ROM.
        EXPECT_EQ(rom_source::resolve(image), image);
    }
    {
        ScopedEnv empty({{"TAVREL_ROM", std::string()}});
        // An empty TAVREL_ROM falls through. No remembered file exists yet, so the build tree's
        // image is next.
        EXPECT_EQ(rom_source::resolve(std::nullopt), build_tree_image());
    }
    struct Case {
        const char* name;
        std::string remembered;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"remembered file", (dir / "b.bin").string(), dir / "b.bin"},
        {"a trailing line break names another file", (dir / "b.bin").string() + "\n", build_tree_image()},
        {"a folder is not an image", (dir / "folder.bin").string(), build_tree_image()},
        {"empty file", "", build_tree_image()},
        {"not UTF-8", (dir / "b\xff.bin").string(), build_tree_image()},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same remembered file, so a case cannot leave something behind
        // for the next.
        support::write_file(remembered(), c.remembered);
        EXPECT_EQ(rom_source::resolve(std::nullopt), c.expected) << c.name;
    }
    fs::remove(remembered());
    EXPECT_EQ(rom_source::resolve(std::nullopt), build_tree_image());

    // The build tree's image is looked up by its own path, never in a "rom"
    // folder near the working folder.
    write_bytes(dir / "rom" / "sorvane3_us.bin", Cartridge().image());
    fs::create_directories(dir / "a" / "b");
    const fs::path cwd = fs::current_path();
    // The working folder is two levels below dir, which holds rom/sorvane3_us.bin. Resolve must
    // still ignore that image.
    fs::current_path(dir / "a" / "b");
    const auto found = rom_source::resolve(std::nullopt);
    // The working folder is restored before asserting, so the process is not left inside the
    // temporary folder when it is removed.
    fs::current_path(cwd);
    EXPECT_EQ(found, build_tree_image());
}

TEST_F(RomSource, ReadRefusesWhatIsNotASupportedImage) {
    Bytes no_header = Cartridge().raw();
    // Changes the byte at 0x101, then forces the checksum to the EU release's. Only the header
    // check can then refuse the file.
    no_header[0x101] = 'A';
    support::force_crc(no_header, support::CRC_PATCH, support::release_crc(Release::eu));
    Bytes short_image = Cartridge().image();
    // One byte short gives 1048575 bytes. Resizing to 0x200000 gives 2097152 bytes, matching the
    // messages below.
    short_image.pop_back();
    Bytes long_image = Cartridge().image();
    long_image.resize(0x200000);
    Bytes other = Cartridge().raw();
    // This forced CRC is the value the "unknown CRC" message prints.
    support::force_crc(other, support::CRC_PATCH, 0x12345678);

    struct Case {
        const char* name;
        std::optional<Bytes> bytes;  // nothing: leave the path as it is
        std::string file;
        std::string message;  // "{path}" stands for the path
    };
    fs::create_directories(dir / "folder.bin");
    const Case cases[] = {
        {"missing file", std::nullopt, "none.bin", "{path}: No such file or directory"},
        {"a folder", std::nullopt, "folder.bin", "{path}: Is a directory"},
        {"one byte short", short_image, "short.bin",
         "{path}: 1048575 bytes, not 1 MiB. Choose a plain 1 MiB Sorvane III US or EU cartridge image (.bin)."},
        {"2 MiB", long_image, "long.bin",
         "{path}: 2097152 bytes, not 1 MiB. Choose a plain 1 MiB Sorvane III US or EU cartridge image (.bin)."},
        {"under a file", std::nullopt, "short.bin/us.bin", "{path}: Not a directory"},
        {"empty", Bytes{}, "empty.bin",
         "{path}: 0 bytes, not 1 MiB. Choose a plain 1 MiB Sorvane III US or EU cartridge image (.bin)."},
        {"no TOHL", no_header, "header.bin",
         "{path}: Choose a plain 1 MiB Sorvane III US or EU retail cartridge image (.bin)."},
        {"unknown CRC", other, "other.bin",
         "{path}: Unsupported ROM (CRC32 12345678). Supported retail dumps: US 5381506f, EU 0b6d3eb5. "
         "Use a plain binary dump without a copier header or interleaving."},
    };
    for (const auto& c : cases) {
        const fs::path path = dir / c.file;
        if (c.bytes) write_bytes(path, *c.bytes);
        auto r = rom_source::read(path);
        ASSERT_FALSE(r.has_value()) << c.name;
        std::string expected = c.message;
        // Only the first "{path}" in a message is replaced.
        if (auto at = expected.find("{path}"); at != std::string::npos) expected.replace(at, 6, path.string());
        EXPECT_EQ(r.error(), expected) << c.name;
    }
}

// Permissions bind every user but the superuser: as root, the reads run in a
// child that has first become the unprivileged user 65534 ("nobody").
TEST_F(RomSource, ReadOfAWrongSizedFileDoesNotOpenIt) {
    const fs::path locked = dir / "locked.bin";
    const fs::path whole = dir / "locked2.bin";
    // The 100-byte file gets the size message even with no permissions, which shows that read
    // measures a file before opening it. The full-size file has to be opened, so it gets
    // "Permission denied".
    write_bytes(locked, Bytes(100));
    write_bytes(whole, Cartridge().image());
    for (const fs::path& path : {locked, whole}) fs::permissions(path, fs::perms::none);
    // Adds only execute for others, so user 65534 can reach the files by name in the folder.
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);  // reachable as "nobody"
    const std::pair<fs::path, std::string> cases[] = {
        {locked, wrong_size(locked, 100)},                        // measured, never opened
        {whole, whole.string() + ": Permission denied"},
    };
    // The block runs in a child process. Supplementary groups, then the group, then the user are
    // dropped in that order, because after setuid the process could no longer change its group.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
                std::perror("giving up root");
                std::_Exit(2);
            }
            bool ok = true;
            for (const auto& [path, expected] : cases) {
                const auto r = rom_source::read(path);
                const std::string got = r ? std::string("an image") : r.error();
                // Any mismatch, and any perror, writes to stderr. The "^$" pattern requires empty
                // stderr, so either one fails the test, as does exit code 1 or 2.
                if (got != expected) std::fprintf(stderr, "%s: %s\n", path.c_str(), got.c_str());
                ok = ok && got == expected;
            }
            // Leaves without the exit handlers: the leak checker cannot follow a process that changed its user.
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST_F(RomSource, ReadReturnsPreparedImages) {
    for (Release r : {Release::us, Release::eu}) {
        const Bytes image = Cartridge().image(r);
        write_bytes(dir / "x.bin", image);
        auto read = rom_source::read(dir / "x.bin");
        // Readable US and EU images must come back byte for byte as written.
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_EQ(*read, image);
    }
    write_bytes(dir / "jp.bin", Cartridge().image(Release::jp));
    // Only the first 35 characters of the Japanese refusal are compared.
    EXPECT_EQ(rom_source::read(dir / "jp.bin").error().substr(0, 35), "The Japanese release cannot be rebu");
}

TEST_F(RomSource, RememberStoresTheResolvedAbsolutePath) {
    write_bytes(dir / "real" / "us.bin", Cartridge().image());
    fs::create_symlink(dir / "real", dir / "link");
    const fs::path cwd = fs::current_path();
    // The relative path runs through the link from dir. The stored value must be the canonical
    // path of the real file.
    fs::current_path(dir.path());
    auto r = rom_source::remember(fs::path("link") / "us.bin");
    fs::current_path(cwd);
    ASSERT_TRUE(r.has_value()) << r.error();
    // No line break is stored, since one would name a different file when resolve reads the path
    // back.
    EXPECT_EQ(support::read_file(remembered()), fs::canonical(dir / "real" / "us.bin").string());  // no line break
    EXPECT_EQ(rom_source::resolve(std::nullopt), fs::canonical(dir / "real" / "us.bin"));

    EXPECT_EQ(rom_source::remember(dir / "gone.bin").error(), (dir / "gone.bin").string() + ": No such file or directory");
    support::write_file(dir / "blocker", "");
    {
        ScopedEnv blocked({{"TAVREL_CONFIG", (dir / "blocker" / "settings.ini").string()}});
        // The "folder" here is a regular file, so writing the remembered path under it fails with
        // "Not a directory".
        EXPECT_EQ(rom_source::remember(dir / "real" / "us.bin").error(),
                  (dir / "blocker" / "rom-path.txt").string() + ": Not a directory");
    }
    {
        ScopedEnv none({{"TAVREL_CONFIG", std::nullopt}, {"HOME", std::nullopt}});
        // With neither TAVREL_CONFIG nor HOME set there is no place to store a path, and remember
        // still succeeds.
        EXPECT_TRUE(rom_source::remember(dir / "gone.bin").has_value());  // nothing to remember into
    }
}

// The remembered path is kept as the settings are: through a link, which
// stays a link, and never in a FIFO or a device that stands in its place.
TEST_F(RomSource, TheRememberedPathIsSavedThroughALinkAndNeverIntoAFifo) {
    write_bytes(dir / "real" / "us.bin", Cartridge().image());
    const fs::path image = fs::canonical(dir / "real" / "us.bin");
    fs::create_directories(dir / "dotfiles");
    // The link's relative target is resolved from the config folder, so the write lands in
    // dir/dotfiles.
    fs::create_symlink(fs::path("..") / "dotfiles" / "rom-path.txt", remembered());
    ASSERT_TRUE(rom_source::remember(image).has_value());
    EXPECT_TRUE(fs::is_symlink(remembered()));
    EXPECT_EQ(support::read_file(dir / "dotfiles" / "rom-path.txt"), image.string());
    EXPECT_EQ(rom_source::resolve(std::nullopt), image);

    fs::remove(remembered());
    ASSERT_EQ(::mkfifo(remembered().c_str(), 0600), 0);
    {
        // A reader is held open on the FIFO. written() then reports whether remember wrote
        // anything into it.
        const support::FifoReader reader(remembered());
        const auto kept = rom_source::remember(image);
        ASSERT_FALSE(kept.has_value());
        EXPECT_EQ(kept.error(), remembered().string() + ": " + std::string(file_io::NOT_REGULAR));
        EXPECT_FALSE(reader.written());
    }
    // The refused write leaves the FIFO in place.
    EXPECT_TRUE(fs::is_fifo(remembered()));
}

// Through the executable: the start-up line, and the message that ends a
// headless run without a usable image.
TEST(RomSourceCommandLine, HeadlessRunsNameTheImageOrSayWhatIsWrong) {
    support::TempDir dir;
    write_bytes(dir / "us.bin", Cartridge().image(Release::us));
    write_bytes(dir / "eu.bin", Cartridge().image(Release::eu));
    write_bytes(dir / "bad.bin", Cartridge().raw());
    write_bytes(dir / "short.bin", Bytes(1000));
    ASSERT_EQ(::mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    fs::create_directories(dir / "cfg");
    ASSERT_EQ(::mkfifo((dir / "cfg" / "rom-path.txt").c_str(), 0600), 0);
    // Readers are held on both FIFOs for every case in the loop.
    const support::FifoReader pipe(dir / "pipe.bin"), remembered(dir / "cfg" / "rom-path.txt");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string err_prefix;  // the whole of stderr when `whole`
        bool whole;
    };
    // A case with `whole` set compares all of stderr. The others compare only a prefix, such as
    // the "unknown CRC" case, whose checksum follows the prefix.
    const Case cases[] = {
        {"--rom US", {"--headless", "--play", "--rom", (dir / "us.bin").string()}, {},
         "ROM: USA (1993 retail) \u2014 native 60 Hz timing\n", false},
        {"TAVREL_ROM EU", {"--headless", "--assets"}, {{"TAVREL_ROM", (dir / "eu.bin").string()}},
         "ROM: Europe (1993 retail) \u2014 native 60 Hz timing\n", false},
        {"--rom wins over TAVREL_ROM", {"--headless", "--sound", "--rom", (dir / "us.bin").string()},
         {{"TAVREL_ROM", (dir / "eu.bin").string()}}, "ROM: USA (1993 retail) \u2014 native 60 Hz timing\n", false},
        {"missing", {"--headless", "--play", "--rom", (dir / "none.bin").string()}, {},
         "error: " + (dir / "none.bin").string() + ": No such file or directory\n" + SUPPLY + "\n", true},
        {"wrong size", {"--headless", "--play", "--rom", (dir / "short.bin").string()}, {},
         "error: " + wrong_size(dir / "short.bin", 1000) + "\n" + SUPPLY + "\n", true},
        {"unknown CRC", {"--headless", "--play", "--rom", (dir / "bad.bin").string()}, {},
         "error: " + (dir / "bad.bin").string() + ": Unsupported ROM (CRC32 ", false},
        // Neither is opened: a FIFO would wait for a writer.
        {"a device", {"--headless", "--play", "--rom", "/dev/zero"}, {},
         "error: /dev/zero: not a regular file\n" + SUPPLY + "\n", true},
        {"a FIFO", {"--headless", "--play", "--rom", (dir / "pipe.bin").string()}, {},
         "error: " + (dir / "pipe.bin").string() + ": not a regular file\n" + SUPPLY + "\n", true},
        {"a remembered path that cannot be read",
         {"--headless", "--play"},
         {{"TAVREL_ROM", "\x01unset"}, {"TAVREL_CONFIG", (dir / "cfg" / "settings.ini").string()}},
         "warning: could not read remembered ROM path: " + (dir / "cfg" / "rom-path.txt").string() +
             ": not a regular file\nerror: No cartridge image found.\n" + SUPPLY + "\n",
         true},
    };
    for (const auto& c : cases) {
        auto r = support::run_native(c.args, c.env);
        // Every case, including those with a valid image, exits with status 1 and prints nothing
        // on stdout.
        EXPECT_EQ(r.status, 1) << c.name;  // nothing past the image is built yet
        EXPECT_EQ(r.out, "") << c.name;
        if (c.whole) {
            EXPECT_EQ(r.err, c.err_prefix) << c.name;
        } else {
            EXPECT_TRUE(r.err.starts_with(c.err_prefix)) << c.name << ": " << r.err;
        }
    }
    // The engine demo reads no image.
    auto demo = support::run_native({"--demo", "--headless", "--frames", "1"}, {{"TAVREL_ROM", (dir / "bad.bin").string()}});
    EXPECT_EQ(demo.status, 0) << demo.err;
}

// The default names beside the executable, and beside an application bundle.
TEST(RomSourceCommandLine, FindsImagesBesideTheExecutableAndItsBundle) {
    support::TempDir dir;
    // Each case runs its own copy of the executable from the layout being tested.
    const fs::path native = TAVREL_NATIVE_PATH;
    struct Case {
        const char* name;
        fs::path exe;
        std::vector<std::pair<fs::path, Release>> images;
        std::string line;
    };
    const Case cases[] = {
        {"US before EU", dir / "plain" / "tavrel-native",
         {{dir / "plain" / "sorvane3_eu.bin", Release::eu}, {dir / "plain" / "sorvane3_us.bin", Release::us}},
         "ROM: USA (1993 retail)"},
        {"EU before JP", dir / "two" / "tavrel-native",
         {{dir / "two" / "sorvane3_jp.bin", Release::jp}, {dir / "two" / "sorvane3_eu.bin", Release::eu}},
         "ROM: Europe (1993 retail)"},
        {"beside the bundle", dir / "apps" / "Tavrel.app" / "Contents" / "MacOS" / "tavrel-native",
         {{dir / "apps" / "sorvane3_jp.bin", Release::jp}},
         "ROM: Japan / Korea (The Super Sorvane II, 1993 retail)"},
    };
    for (const auto& c : cases) {
        fs::create_directories(c.exe.parent_path());
        fs::copy_file(native, c.exe);
        for (const auto& [path, release] : c.images) write_bytes(path, Cartridge().image(release));
        // TAVREL_CONFIG points at a cfg folder this test never creates, so no remembered path can
        // be used.
        auto r = support::run(c.exe, {"--headless", "--play"},
                              {{"TAVREL_ROM", "\x01unset"}, {"TAVREL_CONFIG", (dir / "cfg" / "settings.ini").string()}});
        EXPECT_EQ(r.status, 1) << c.name;
        // The start-up line shows which image was picked: US over EU, EU over JP, and an image in
        // the folder holding Tavrel.app.
        EXPECT_TRUE(r.err.starts_with(c.line)) << c.name << ": " << r.err;
    }
}

}  // namespace
