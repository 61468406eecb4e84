// Direct play of every part of a combat-ready image, and the combat lines of
// the asset report, as a user runs them.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cctype>
#include <string>
#include <vector>

#include "cart/stage/sections.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/process.hpp"

namespace {

struct CombatRun {
    support::TempDir dir;
    std::string rom = (dir / "combat.bin").string();

    CombatRun() {
        const auto& image = support::preset_image("combat-ready");
        support::write_file(rom, std::string(image.begin(), image.end()));
    }

    // Runs the image headless in direct play for two frames at the given round, substage and part,
    // with `extra` appended after the fixed arguments; round and substage count from 1 here, part
    // from 0.
    support::RunResult play(unsigned round, unsigned substage, unsigned part, std::vector<std::string> extra = {}) const {
        std::vector<std::string> args{"--headless", "--play",      "--rom",  rom, "--frames", "2", "--round",
                                      std::to_string(round), "--substage", std::to_string(substage), "--part",
                                      std::to_string(part)};
        args.insert(args.end(), extra.begin(), extra.end());
        return support::run_native(args);
    }
};

TEST(CombatPlay, EveryPartOfACombatReadyImageLoads) {
    const CombatRun run;
    const auto& image = support::preset_image("combat-ready");
    std::size_t parts = 0;
    for (unsigned r = 1; r <= 7; ++r) {
        for (unsigned s = 1; s <= 3; ++s) {
            // The sections lookup takes zero-based round and substage, hence r - 1 and s - 1; the
            // size of its result is the number of parts that substage has.
            const auto sections = stage::sections::sections(image, r - 1, s - 1);
            ASSERT_TRUE(sections) << sections.error();
            // `parts` counts every part played across the 7 rounds of 3 substages each.
            for (unsigned p = 0; p < sections->size(); ++p, ++parts) {
                const auto result = run.play(r, s, p);
                EXPECT_EQ(result.status, 0) << r << "-" << s << " part " << p << ": " << result.err;
                EXPECT_TRUE(result.out.starts_with(fmt::format("Game: round={}-{} part={} ticks=2 ", r, s, p)))
                    << result.out;
            }
        }
    }
    // There are 21 substages, so more than 21 parts means at least one substage has more than one
    // part.
    EXPECT_GT(parts, 21u);
}

// The report with the addresses where the builder placed records and
// handlers replaced by "$xxxxx".
std::string masked(std::string text) {
    // After each '$' is handled, the search resumes one character past it; the replacement "xxxxx"
    // holds no '$', so it is never visited again.
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
        std::size_t n = 0;
        while (at + 1 + n < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 1 + n])) != 0) ++n;
        // A value is masked only if it has exactly five hex digits and comes after two spaces or
        // after "handler=". So "  $1A2B3:" becomes "  $xxxxx:", while "$15CEE" after a label (one
        // space), "flags=$0001" (four digits) and "type=$24" (two) stay as they are.
        const bool address = (at >= 2 && text.compare(at - 2, 2, "  ") == 0) ||
                             (at >= 8 && text.compare(at - 8, 8, "handler=") == 0);
        if (n == 5 && address) text.replace(at + 1, 5, "xxxxx");
    }
    return text;
}

TEST(CombatPlay, AssetReportListsEverySpawn) {
    const CombatRun run;
    const std::string report = (run.dir / "report.txt").string();
    struct Case {
        unsigned substage, part;
        std::string listed;
    };
    const Case cases[] = {
        {1, 0,
         "Combat: 2 original spawn records; recovered enemy sequences\n"
         "  $xxxxx: (384,416) flags=$0001 type=$24 handler=$xxxxx Enemy24_Komuso $15CEE\n"
         "  $xxxxx: (700,416) flags=$0000 type=$14 handler=$xxxxx Enemy14_Ninja $1490C\n"},
        // The next part keeps an object no round registers.
        {1, 1,
         "Combat: 2 original spawn records; recovered enemy sequences\n"
         "  $xxxxx: (256,416) flags=$0000 type=$20 handler=$xxxxx unported\n"
         "  $xxxxx: (384,416) flags=$0001 type=$24 handler=$xxxxx Enemy24_Komuso $15CEE\n"},
        // The boss part's one spawn is its boss, under type $100 with its label.
        {3, 0,
         "Combat: 1 original spawn records; recovered enemy sequences\n"
         "  $xxxxx: (256,96) flags=$8000 type=$100 handler=$xxxxx Boss1 $"},
    };
    // Each case plays round 1 with an asset report and looks for its lines within the masked
    // report. The boss case stops at "$", so the address after its label is not compared.
    for (const Case& c : cases) {
        ASSERT_EQ(run.play(1, c.substage, c.part, {"--asset-report", report}).status, 0);
        const std::string text = masked(support::read_file(report));
        EXPECT_NE(text.find(c.listed), std::string::npos) << text;
    }
}

}  // namespace
