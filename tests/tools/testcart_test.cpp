// tavrel-testcart as people and command-line tests use it: the presets it
// offers, the images it writes, and what the executable makes of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

// The path to the built tool is supplied at build time as a macro.
const std::filesystem::path TESTCART = TAVREL_TESTCART_PATH;

// The listing must equal presets() exactly, as one name-tab-description line each; searching for
// "\ngame\t" also requires that game is not the first line.
TEST(TestCart, ListsThePresetsWithTheGameImage) {
    const auto r = support::run(TESTCART, {"--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string expected;
    for (const auto* p : support::presets()) expected += p->name + "\t" + p->description + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_NE(r.out.find("\ngame\t"), std::string::npos);
}

// The written file must match, byte for byte, what the builder makes for the same preset and
// region, and the tool must print nothing when it succeeds.
TEST(TestCart, WritesCombinedImagesTheExecutableReads) {
    support::TempDir dir;
    const std::string game = (dir / "game.bin").string();
    const auto written = support::run(TESTCART, {game, "game", "--region", "eu"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out + written.err, "");
    support::Cartridge cart;
    cart.preset("game");
    const auto image = cart.image(support::Release::eu);
    EXPECT_EQ(support::read_file(game), std::string(image.begin(), image.end()));

    // Four separate presets combined in one image must also be something the program accepts.
    const auto same = support::run(TESTCART, {(dir / "parts.bin").string(), "sound", "player-frames", "hud", "stage"});
    ASSERT_EQ(same.status, 0) << same.err;
    // Both images go through an assets run (round 2, substage 3) and a 30-frame sound run; each
    // run must exit 0 and begin its standard error with "ROM: ".
    for (const auto& args : std::vector<std::vector<std::string>>{{"--headless", "--assets", "--round", "2", "--substage", "3"},
                                                                   {"--headless", "--sound", "--frames", "30"}}) {
        for (const std::string& rom : {game, (dir / "parts.bin").string()}) {
            std::vector<std::string> full = args;
            full.insert(full.end(), {"--rom", rom});
            const auto run = support::run_native(full);
            EXPECT_EQ(run.status, 0) << args[1] << " " << rom << ": " << run.err;
            EXPECT_TRUE(run.err.starts_with("ROM: ")) << run.err;
        }
    }
}

TEST(TestCart, ClashesAndMistakesEndInAMessage) {
    support::TempDir dir;
    const std::string out = (dir / "x.bin").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // A preset clash and an unknown preset exit with 1 and the builder's exact message; a bad
    // region and no arguments at all exit with 2 and the usage text, of which only the start is
    // checked.
    const Case cases[] = {
        {{out, "movement", "game"}, 1,
         "tavrel-testcart: cartridge builder: $0235f6 written twice (preset \"game\" after \"movement\")\n"},
        {{out, "stage", "nothing"}, 1, "tavrel-testcart: unknown cartridge preset: nothing\n"},
        {{out, "--region", "xx"}, 2, ""},
        {{}, 2, ""},
    };
    for (const auto& c : cases) {
        const auto r = support::run(TESTCART, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 2) {
            EXPECT_TRUE(r.err.starts_with("usage: tavrel-testcart OUT.bin")) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
    }
}

}  // namespace
