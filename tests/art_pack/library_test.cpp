/*
 * Exercises the art-pack library layer. It checks how the art-packs folder is chosen from an
 * environment value, the working folder, the executable's location and a build-tree folder. It
 * checks how stored selection strings and pack paths convert both ways, and how one pack's
 * manifest is read into a listed entry. It also checks how a Library lists a folder, keeps errors
 * for broken packs, and rereads only when file sizes or times change or errors remain. The helpers
 * write folder and zip packs, rewrite a file without changing its size or time, and switch the
 * working folder for one test.
 */
#include "art_pack/library.hpp"

#include "art_pack/manifest.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/art_pack/zip_writer.hpp"
#include "support/common/process.hpp"
#include "support/common/scoped_env.hpp"

namespace {

namespace fs = std::filesystem;
using art_pack::library::Library;
using art_pack::library::Lookup;
using art_pack::library::PackEntry;

// The name is inserted raw into the JSON, so callers can pass JSON escapes, as the tiles.v2 case
// does.
std::string manifest(const std::string& name) { return R"({"version":1,"name":")" + name + R"("})"; }

void folder_pack(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    support::write_file(folder / "pack.json", manifest(name));
}

// The manifest goes inside a Pack folder, one of the two layouts a zip may use.
void zip_pack(const fs::path& path, const std::string& name) {
    support::write_zip(path, {{"Pack/pack.json", manifest(name)}});
}

// Rewrites a file keeping its size and modification time, so that only its
// contents tell it changed.
void rewrite_unnoticed(const fs::path& path, const std::string& bytes) {
    const auto modified = fs::last_write_time(path);
    // The replacement must be the same length as the old bytes, so tests swap equal-length names
    // such as Mine and Mane. The time is restored after the write, because writing updates it.
    ASSERT_EQ(fs::file_size(path), bytes.size());
    support::write_file(path, bytes);
    fs::last_write_time(path, modified);
}

// Moves the modification time 5 seconds later without touching the contents, changing only the
// file's signature.
void touch(const fs::path& path) { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5)); }

std::vector<std::string> labels(const Library& library) {
    std::vector<std::string> out;
    for (const auto& entry : library.entries()) out.push_back(entry.label());
    return out;
}

// The working folder for one test, restored afterwards.
class WorkingFolder {
public:
    // saved_ is taken before the change, and the destructor restores it even when an assertion
    // ends the test early.
    explicit WorkingFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

TEST(LibraryDirectory, FirstMatchingRuleWins) {
    support::TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    // bin/ holds art-packs; bundle/X.app/Contents/MacOS sits beside its art-packs;
    // release/ is an installation without its folder yet; bare/ holds nothing.
    fs::create_directories(root / "bin" / "art-packs");
    // An executable in X.app/Contents/MacOS expects art-packs beside X.app, three levels above the
    // executable's folder.
    fs::create_directories(root / "bundle" / "X.app" / "Contents" / "MacOS");
    fs::create_directories(root / "bundle" / "art-packs");
    fs::create_directories(root / "release");
    // The presence of release.json makes release count as an installation, so its art-packs is
    // chosen even though it does not exist yet.
    support::write_file(root / "release" / "release.json", "{}");
    fs::create_directories(root / "bare");
    fs::create_directories(root / "source" / "art-packs");
    const fs::path tree = root / "source" / "art-packs";
    const fs::path missing_tree = root / "source" / "none";

    struct Case {
        const char* name;
        Lookup lookup;
        fs::path expected;
    };
    // Lookup holds the variable, working folder, executable path and build-tree folder, in that
    // order. A non-empty variable wins: used as is when absolute, joined to the working folder
    // when relative, left relative without one. Otherwise an existing art-packs beside the
    // executable or its app bundle is used, or an installation folder. Next comes the build-tree
    // folder if it exists, then the executable's folder, then the working folder.
    const Case cases[] = {
        {"absolute variable", {"/packs/here", root, root / "bin" / "exe", tree}, "/packs/here"},
        {"relative variable joins the working folder", {"my packs", root, root / "bin" / "exe", tree},
         root / "my packs"},
        {"relative variable without a working folder", {"my packs", std::nullopt, std::nullopt, tree}, "my packs"},
        {"empty variable is ignored", {"", root, root / "bin" / "exe", tree}, root / "bin" / "art-packs"},
        {"beside the executable", {std::nullopt, root, root / "bin" / "exe", tree}, root / "bin" / "art-packs"},
        {"beside the application bundle",
         {std::nullopt, root, root / "bundle" / "X.app" / "Contents" / "MacOS" / "exe", tree},
         root / "bundle" / "art-packs"},
        {"installation without its folder", {std::nullopt, root, root / "release" / "exe", tree},
         root / "release" / "art-packs"},
        {"the build tree's folder", {std::nullopt, root, root / "bare" / "exe", tree}, tree},
        {"nothing found: beside the executable", {std::nullopt, root, root / "bare" / "exe", missing_tree},
         root / "bare" / "art-packs"},
        {"unknown executable: the working folder", {std::nullopt, root / "bin", std::nullopt, missing_tree},
         root / "bin" / "art-packs"},
        {"a MacOS folder too near the root is no bundle", {std::nullopt, root, "/MacOS/exe", missing_tree},
         "/MacOS/art-packs"},
    };
    for (const auto& c : cases) EXPECT_EQ(art_pack::library::library_directory(c.lookup), c.expected) << c.name;

    // The installation's folder is made by the first listing.
    const Library library(root / "release" / "art-packs");
    EXPECT_TRUE(fs::is_directory(root / "release" / "art-packs"));
    // Making the missing folder records no error.
    EXPECT_TRUE(library.errors().empty());
}

TEST(LibraryDirectory, ReadsTheVariableOfThisProcess) {
    {
        // Each block ends its ScopedEnv before the next one sets the variable differently. A
        // relative value is joined to the current folder, and unset and empty give the same
        // fallback.
        const support::ScopedEnv env({{"TAVREL_ART_PACKS", std::string("relative/packs")}});
        EXPECT_EQ(art_pack::library::library_directory(), fs::current_path() / "relative/packs");
    }
    fs::path unset;
    {
        const support::ScopedEnv env({{"TAVREL_ART_PACKS", std::nullopt}});
        unset = art_pack::library::library_directory();
    }
    const support::ScopedEnv env({{"TAVREL_ART_PACKS", std::string()}});
    EXPECT_EQ(art_pack::library::library_directory(), unset);
    EXPECT_EQ(unset.filename(), "art-packs");
}

TEST(Selection, ValuesResolveLibraryFirstAndRoundTrip) {
    support::TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    const fs::path library = root / "library";
    // Both exists in the library and in the working folder, Here only in the working folder, and
    // Gone nowhere. The checks below show the library wins, then the working folder, then the
    // library again as the fallback.
    folder_pack(library / "Both", "in library");
    folder_pack(root / "Both", "in working folder");
    folder_pack(root / "Here", "working folder only");
    const WorkingFolder working(root);

    using art_pack::library::resolve_selection;
    // An absolute value is returned unchanged.
    EXPECT_EQ(resolve_selection(library, "/elsewhere/pack.zip"), "/elsewhere/pack.zip");
    EXPECT_EQ(resolve_selection(library, "Both"), library / "Both");
    EXPECT_EQ(resolve_selection(library, "Here"), "Here");
    EXPECT_EQ(resolve_selection(library, "Gone"), library / "Gone");

    using art_pack::library::selection_value;
    // The empty tiles.zip gives the path something real to resolve to.
    support::write_file(library / "tiles.zip", "");
    EXPECT_EQ(selection_value(library, library / "Both"), "Both");
    EXPECT_EQ(selection_value(library, library / "tiles.zip"), "tiles.zip");
    // The .. is removed, so both spellings store the same value.
    EXPECT_EQ(selection_value(library, library / "Both" / ".." / "tiles.zip"), "tiles.zip");
    // A relative path outside the library is stored as the absolute path under the working folder.
    EXPECT_EQ(selection_value(library, "Here"), (root / "Here").string());
    // A link into the library stores the place it leads to, inside the library.
    fs::create_directory_symlink(library / "Both", root / "Link");
    EXPECT_EQ(selection_value(library, root / "Link"), "Both");
    // The library folder itself is not a pack inside it.
    EXPECT_EQ(selection_value(library, library), library.string());
    // Paths that cannot be made canonical are taken as given.
    EXPECT_EQ(selection_value(library, library / "Missing"), "Missing");
    EXPECT_EQ(selection_value(library, "/no/such/pack"), "/no/such/pack");
    // The invalid byte 0xFF is stored as the UTF-8 replacement character.
    EXPECT_EQ(selection_value(library, library / "bad\xFF.zip"), "bad\xEF\xBF\xBD.zip");

    // Values taken from inside the library survive a resolve-then-store round trip.
    for (const char* value : {"Both", "tiles.zip"}) {
        EXPECT_EQ(selection_value(library, resolve_selection(library, value)), value);
    }
}

TEST(PackEntry, ReadsTheManifestAndNamesThePackFolder) {
    support::TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    folder_pack(root / "Hero Pack", "Heroes");
    const auto by_folder = PackEntry::read(root / "Hero Pack");
    ASSERT_TRUE(by_folder.has_value()) << by_folder.error();
    // Reading the folder or its pack.json gives equal entries; the label adds the folder name in
    // parentheses.
    EXPECT_EQ(*by_folder, (PackEntry{"Heroes", root / "Hero Pack"}));
    EXPECT_EQ(by_folder->label(), "Heroes (Hero Pack)");
    EXPECT_EQ(PackEntry::read(root / "Hero Pack" / "pack.json"), by_folder);

    // Images are not read: a pack whose sheet is broken still lists.
    art_pack::Manifest sheets_manifest{1, " ", {art_pack::Sheet{"a.png", 8, 8, {}, {}}}, {}};
    fs::create_directories(root / "Sheets");
    support::write_file(root / "Sheets" / "pack.json", art_pack::write_manifest(sheets_manifest));
    support::write_file(root / "Sheets" / "a.png", "not a PNG");
    const auto sheets = PackEntry::read(root / "Sheets");
    ASSERT_TRUE(sheets.has_value()) << sheets.error();
    EXPECT_EQ(sheets->name, "Sheets");  // blank name: the folder's stem

    zip_pack(root / "tiles.v2.zip", "\\t\\n ");  // JSON escapes: a tab, a line break, a space
    // A blank name falls back to the stem, which drops only the last extension, leaving tiles.v2.
    EXPECT_EQ(PackEntry::read(root / "tiles.v2.zip")->label(), "tiles.v2 (tiles.v2.zip)");

    // Errors carry no path prefix; the Library adds the entry name itself.
    EXPECT_EQ(PackEntry::read(root / "none.zip").error(), "No such file or directory");
    fs::create_directories(root / "Old");
    support::write_file(root / "Old" / "pack.json", R"({"version":2,"name":"x"})");
    // Any version other than 1 is refused by number.
    EXPECT_EQ(PackEntry::read(root / "Old").error(), "unsupported art pack version 2");
}

TEST(Library, ListsPacksSortedWithReasonsForBrokenOnes) {
    support::TempDir dir;
    const fs::path folder = dir / "packs" / "nested";  // made by the first listing
    fs::create_directories(folder);
    folder_pack(folder / "b-folder", "Beta");
    zip_pack(folder / "a.zip", "alpha");
    folder_pack(folder / "z-upper", "ALPHA");
    zip_pack(folder / "blank.ZIP", "   ");
    fs::create_directories(folder / "empty-folder");
    support::write_file(folder / "notes.txt", "not a pack");
    support::write_zip(folder / "Broken.ZIP", {{"A/pack.json", manifest("one")}, {"B/pack.json", manifest("two")}});
    folder_pack(folder / "old", "old");
    support::write_file(folder / "old" / "pack.json", R"({"version":3,"name":"old"})");
    // The link lists as a second "Beta (b-folder)", so the label names the folder the link leads
    // to. The empty folder and notes.txt are skipped with no error.
    fs::create_directory_symlink(folder / "b-folder", folder / "c-link");

    const Library library(folder);
    // Entries are ordered by name ignoring case; the uppercase .ZIP extensions are still read as
    // archives.
    EXPECT_EQ(labels(library), (std::vector<std::string>{"alpha (a.zip)", "ALPHA (z-upper)", "Beta (b-folder)",
                                                         "Beta (b-folder)", "blank (blank.ZIP)"}));
    EXPECT_EQ(library.errors(),
              (std::vector<std::string>{
                  "Broken.ZIP: ZIP must contain exactly one pack.json, at its root or inside a pack folder",
                  "old: unsupported art pack version 3"}));
}

TEST(Library, ReadsAgainOnlyWhenSomethingChanged) {
    support::TempDir dir;
    const fs::path folder = dir / "packs";
    folder_pack(folder / "Mine", "Mine");
    zip_pack(folder / "tiles.zip", "Tiles");
    Library library(folder);
    ASSERT_EQ(labels(library), (std::vector<std::string>{"Mine (Mine)", "Tiles (tiles.zip)"}));

    // Same size, same time: the listing alone cannot tell, and nothing is read.
    rewrite_unnoticed(folder / "Mine" / "pack.json", manifest("Mane"));
    // The size and time are unchanged, so refresh keeps the old entries without reading pack.json.
    library.refresh();
    EXPECT_EQ(labels(library), (std::vector<std::string>{"Mine (Mine)", "Tiles (tiles.zip)"}));
    EXPECT_TRUE(library.errors().empty());

    // A touched pack.json makes every pack read again.
    touch(folder / "Mine" / "pack.json");
    // One changed signature makes refresh read every pack again, not only the touched one.
    library.refresh();
    EXPECT_EQ(labels(library), (std::vector<std::string>{"Mane (Mine)", "Tiles (tiles.zip)"}));

    // So does a touched archive, a new candidate, a rescan.
    rewrite_unnoticed(folder / "Mine" / "pack.json", manifest("Moon"));
    touch(folder / "tiles.zip");
    library.refresh();
    EXPECT_EQ(labels(library), (std::vector<std::string>{"Moon (Mine)", "Tiles (tiles.zip)"}));
    rewrite_unnoticed(folder / "Mine" / "pack.json", manifest("Mile"));
    // rescan reads everything even though no signature changed.
    library.rescan();
    EXPECT_EQ(labels(library), (std::vector<std::string>{"Mile (Mine)", "Tiles (tiles.zip)"}));

    // After errors every refresh reads again.
    support::write_file(folder / "broken.zip", "not a zip");
    // A new candidate triggers a read and records its error.
    library.refresh();
    EXPECT_EQ(library.errors(), (std::vector<std::string>{"broken.zip: ZIP: Not a zip archive"}));
    rewrite_unnoticed(folder / "Mine" / "pack.json", manifest("Mint"));
    // While an error remains, refresh reads again even though nothing visibly changed, so Mint
    // appears and the broken zip's error stays.
    library.refresh();
    EXPECT_EQ(labels(library), (std::vector<std::string>{"Mint (Mine)", "Tiles (tiles.zip)"}));
    EXPECT_EQ(library.errors().size(), 1u);
}

TEST(Library, AnUnlistableFolderKeepsTheEntriesItHad) {
    support::TempDir dir;
    const fs::path folder = dir / "packs";
    folder_pack(folder / "Mine", "Mine");
    Library library(folder);
    ASSERT_EQ(labels(library), (std::vector<std::string>{"Mine (Mine)"}));

    // A file now sits where the pack folder was.
    fs::rename(folder, dir / "moved");
    support::write_file(folder, "a file where the folder was");
    library.refresh();
    // The failed listing keeps the old entries and reports why.
    EXPECT_EQ(labels(library), (std::vector<std::string>{"Mine (Mine)"}));
    ASSERT_EQ(library.errors().size(), 1u);
    EXPECT_EQ(library.errors()[0], "Could not read pack folder: Not a directory");

    // The failed listing forgot the signatures: the next one reads everything.
    fs::remove(folder);
    fs::rename(dir / "moved", folder);
    rewrite_unnoticed(folder / "Mine" / "pack.json", manifest("Mane"));
    library.refresh();
    EXPECT_EQ(labels(library), (std::vector<std::string>{"Mane (Mine)"}));
    EXPECT_TRUE(library.errors().empty());

    // A folder under a file cannot be made.
    const Library under_file(folder / "Mine" / "pack.json" / "packs");
    EXPECT_TRUE(under_file.entries().empty());
    EXPECT_EQ(under_file.errors(), (std::vector<std::string>{"Could not read pack folder: Not a directory"}));
}

TEST(Library, TemplatePathTakesOnePlainName) {
    support::TempDir dir;
    const Library library(dir / "packs");
    // Leading and trailing whitespace is trimmed, including a tab and a no-break space. "..." is
    // accepted, but empty, dot-only names, separators, a drive-letter colon and embedded NUL are
    // refused.
    EXPECT_EQ(library.template_path(" new pack ").value(), dir / "packs" / "new pack");
    EXPECT_EQ(library.template_path("\tnew\xC2\xA0").value(), dir / "packs" / "new");
    EXPECT_EQ(library.template_path("...").value(), dir / "packs" / "...");
    for (const std::string& name : std::vector<std::string>{"", "   ", ".", "..", " .. ", "a/b", "/abs", "c:x", "a\\b", std::string("a\0b", 3)}) {
        EXPECT_EQ(library.template_path(name).error(), "Choose a folder name inside the art-packs folder.") << name;
    }
    // template_path only computes the path; it creates no folder.
    EXPECT_FALSE(fs::exists(dir / "packs" / "new pack"));
}

}  // namespace
