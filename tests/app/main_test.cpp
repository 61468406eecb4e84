// Allocation failures end the program with a message, not an abort.

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "app/entry.hpp"
#include "support/cart/presets/sound.hpp"
#include "support/common/process.hpp"

namespace {

TEST(WithinMemory, AllocationFailuresBecomeAMessage) {
    EXPECT_EQ(within_memory([]() -> Result<void> { throw std::bad_alloc(); }).error(), "out of memory");
    EXPECT_EQ(within_memory([]() -> Result<void> { throw std::length_error("vector"); }).error(), "out of memory");
    EXPECT_EQ(within_memory([] { return Result<void>(fail("unknown argument: -x")); }).error(), "unknown argument: -x");
    EXPECT_TRUE(within_memory([] { return Result<void>(); }).has_value());
}

// AddressSanitizer's allocator reports running out of memory itself instead of
// throwing, so the whole-program case runs in plain builds only.
#if !defined(__SANITIZE_ADDRESS__)
TEST(WithinMemory, AHugeCueRenderEndsWithTheMessage) {
    support::TempDir dir;
    const auto rom = dir / "cart.bin";
    const auto image = support::sound::image_with(support::sound::default_sound());
    support::write_file(rom, std::string(image.begin(), image.end()));
    // A million ticks of samples (3.2 GB) under a 1 GB address-space limit.
    const auto r = support::run("/usr/bin/prlimit",
                                {"--as=1000000000", TAVREL_NATIVE_PATH, "--headless", "--sound", "--sound-cue", "b0",
                                 "--frames", "1000000", "--wav", (dir / "out.wav").string(), "--rom", rom.string()},
                                {{"TAVREL_CONFIG", (dir / "settings.ini").string()}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ROM: USA (1993 retail) \u2014 native 60 Hz timing\nerror: out of memory\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
}
#endif

}  // namespace
