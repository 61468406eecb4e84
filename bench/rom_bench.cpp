// The cartridge image's hot paths: the readers (which must not allocate), the
// two decoders (at least 100 MB/s of output) and reading, identifying and
// preparing a whole image from its file (at most 10 ms).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "cart/compression.hpp"
#include "cart/rom.hpp"
#include "cart/rom_regions.hpp"
#include "app/rom_source.hpp"
#include "support/cart/cartridge.hpp"
#include "support/common/alloc_count.hpp"
#include "support/common/process.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes& us_image() {
    static const Bytes image = support::Cartridge().image();
    return image;
}

void BM_Readers(benchmark::State& state) {
    const Bytes& image = us_image();
    std::size_t allocations = 0;
    for (auto _ : state) {
        support::AllocationCount count;
        std::uint64_t sum = 0;
        for (std::size_t a = 0x200; a < 0x10200; a += 6) {
            sum += *rom::byte(image, a) + *rom::word(image, a) + *rom::pointer(image, a);
            sum += static_cast<std::uint64_t>(*rom::signed_word(image, a)) + rom::words<3>(image, a)->at(2);
        }
        benchmark::DoNotOptimize(sum);
        allocations += count.count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("the readers allocated");
}
BENCHMARK(BM_Readers);

// Kosinski data as art compresses: runs of literals between inline and full
// copies, 64 KiB of output.
Bytes kosinski_sample() {
    support::KosinskiWriter w;
    std::size_t produced = 0;
    for (; produced < 48; ++produced) w.literal(static_cast<std::uint8_t>(produced));  // sources for the copies
    for (std::uint32_t i = 0; produced < 0x10000 - 64; ++i) {
        for (std::uint32_t k = 0; k < 6; ++k) w.literal(static_cast<std::uint8_t>(i * 31 + k));
        w.inline_copy(4, 5).full_copy(40, 24);
        produced += 6 + 5 + 24;
    }
    return w.finish();
}

// Corlith groups in mode 0: five literals and three 9-byte copies each.
Bytes corlith_sample() {
    const std::size_t groups = 0x1000;
    Bytes out{static_cast<std::uint8_t>((groups - 1) >> 8), static_cast<std::uint8_t>(groups - 1)};
    for (std::size_t g = 0; g < groups; ++g) {
        const unsigned flags = g == 0 ? 0 : 0b00100101;  // the first group gives the copies their source
        out.push_back(static_cast<std::uint8_t>(flags));
        for (unsigned j = 0; j < 8; ++j) out.push_back((flags >> (7 - j)) & 1 ? 0x47 : static_cast<std::uint8_t>(g + j));
    }
    return out;
}

template <Result<assets::Decoded> (*Decode)(std::span<const std::uint8_t>, std::size_t, std::size_t)>
void decode_bench(benchmark::State& state, const Bytes& stream) {
    std::size_t produced = 0;
    for (auto _ : state) {
        auto r = Decode(stream, 0, 1 << 20);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        produced += r->bytes.size();
        benchmark::DoNotOptimize(r->bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(produced));
}

void BM_Kosinski(benchmark::State& state) { decode_bench<assets::kosinski>(state, kosinski_sample()); }
void BM_KosinskiLiterals(benchmark::State& state) {
    Bytes data(0x10000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    decode_bench<assets::kosinski>(state, support::encode_kosinski(data));
}
void BM_Corlith(benchmark::State& state) { decode_bench<assets::corlith>(state, corlith_sample()); }
BENCHMARK(BM_Kosinski);
BENCHMARK(BM_KosinskiLiterals);
BENCHMARK(BM_Corlith);

void BM_Identify(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rom::regions::identify(us_image()));
}
BENCHMARK(BM_Identify)->Unit(benchmark::kMillisecond);

// The start-up path: file size, read, identify (CRC-32 of the MiB), prepare.
void BM_ReadWholeImage(benchmark::State& state) {
    support::TempDir dir;
    const auto path = dir / "us.bin";
    support::write_file(path, std::string(us_image().begin(), us_image().end()));
    // The start-up line goes to standard error each time: silence it.
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (auto _ : state) {
        auto image = rom_source::read(path);
        if (!image) {
            state.SkipWithError(image.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(image->data());
    }
    dup2(saved, 2);
    close(null);
    close(saved);
}
BENCHMARK(BM_ReadWholeImage)->Unit(benchmark::kMillisecond);

}  // namespace
