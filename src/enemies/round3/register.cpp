#include "enemies/round3/register.hpp"

#include <memory>

#include "base/try.hpp"
#include "enemies/round3/collapse.hpp"
#include "enemies/round3/crawler.hpp"
#include "enemies/round3/flier.hpp"
#include "enemies/round3/grabber.hpp"
#include "enemies/round3/mutant.hpp"
#include "enemies/round3/spitter.hpp"
#include "enemies/round3/tank.hpp"

namespace enemies::round3 {

namespace {

template <class K>
Result<void> add(rom::Image image, Roster& roster, std::uint16_t code) {
    roster.add(code, std::make_shared<const K>(TRY(K::load(image))));
    return {};
}

}  // namespace

// In the cartridge's order: a failing load leaves the kinds before it stored.
Result<void> register_kinds(rom::Image image, Roster& roster) {
    TRY(add<flier::Flier>(image, roster, 0x64));
    TRY(add<spitter::Spitter>(image, roster, 0x98));
    TRY(add<tank::Tank>(image, roster, 0xA4));
    TRY(add<crawler::Crawler>(image, roster, 0xA8));
    TRY(add<collapse::Collapse>(image, roster, 0xC0));
    TRY(add<grabber::Grabber>(image, roster, 0xCC));
    TRY(add<mutant::Mutant>(image, roster, 0xFC));
    return {};
}

}  // namespace enemies::round3
