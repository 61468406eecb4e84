/*
 * Checks the audio ring that carries interleaved stereo float ticks from the game to the output
 * device. The tests cover its initial silent backlog, how push refuses against the backlog limit
 * and free room, underrun counting, and stepping by the rate ratio with interpolation. They also
 * cover drift correction and the assertions that stop on bad arguments. audio_ring(rate) returns a
 * linked producer and consumer, and the producer's queued_frames and underrun_frames expose how
 * far the consumer has read.
 */
#include "sound/audio_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace audio_output;

// Frames are stereo pairs, so a tick holds 2 × frames floats; 800 frames is one 1/60 s tick at
// 48000 Hz.
std::vector<float> tick(float value, std::size_t frames = 800) { return std::vector<float>(2 * frames, value); }

// At 48000 Hz each output frame consumes one source frame, so rendering 5599 frames leaves exactly
// one queued.
TEST(AudioRing, StartsWithHalfARingOfSilence) {
    auto [producer, consumer] = audio_ring(48000);
    EXPECT_EQ(producer.queued_frames(), 5600u);
    std::vector<float> out(2 * 5599, 1.0f);
    consumer.render(out);  // the last queued frame waits for its successor
    for (float v : out) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(producer.underrun_frames(), 0u);
    ASSERT_TRUE(producer.push(tick(0.5f)));
    std::vector<float> next(2 * 100);
    consumer.render(next);
    // With the ring still at the start of the tick, output frame 50 has read 49 frames into the
    // pushed data.
    EXPECT_EQ(next[0], 0.0f) << "the 5600th frame of silence";
    EXPECT_FLOAT_EQ(next[2 * 50], 0.5f) << "the pushed tick follows the silence";
}

TEST(AudioRing, RefusesATickWholeAtTheBacklogLimit) {
    struct Case { std::uint64_t queued; std::size_t frames; bool accepted; };
    // The free room is 11200 − queued: at 7999 only 3201 frames fit, and at 5600 a 5600-frame push
    // fills it exactly.
    const Case cases[] = {
        {7999, 800, true},   // below 8000 with 3201 frames free
        {8000, 800, false},  // the backlog limit
        {7999, 3202, false}, // not enough room
        {5600, 5600, true},  // exactly full
    };
    for (const Case c : cases) {
        auto [producer, consumer] = audio_ring(48000);
        // The ring starts with 5600 queued, so only the excess is pushed to reach each case's
        // level.
        if (c.queued > 5600) {
            ASSERT_TRUE(producer.push(tick(0.0f, c.queued - 5600)));
        }
        ASSERT_EQ(producer.queued_frames(), c.queued);
        EXPECT_EQ(producer.push(tick(0.25f, c.frames)), c.accepted) << c.queued << " + " << c.frames;
        EXPECT_EQ(producer.queued_frames(), c.accepted ? c.queued + c.frames : c.queued);
    }
}

TEST(AudioRing, UnderrunGivesSilenceAndKeepsThePlace) {
    auto [producer, consumer] = audio_ring(48000);
    std::vector<float> drain(2 * 5599);
    consumer.render(drain);
    ASSERT_EQ(producer.queued_frames(), 1u);
    std::vector<float> out(2 * 64, 1.0f);
    consumer.render(out);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(producer.underrun_frames(), 64u);
    EXPECT_EQ(producer.queued_frames(), 1u) << "nothing advances during an underrun";
    ASSERT_TRUE(producer.push(tick(0.75f)));
    consumer.render(out);
    EXPECT_EQ(producer.underrun_frames(), 64u);
}

TEST(AudioRing, ConsumerStepsByTheRateRatio) {
    auto [producer, consumer] = audio_ring(44100);
    std::vector<float> out(2 * 441);
    // 441 output frames at a step of 48000/44100 ≈ 1.0884 consume about 480 source frames, split
    // between whole frames dequeued and the leftover fraction.
    consumer.render(out);
    // At the target backlog no correction applies: 48000 / 44100 per frame.
    EXPECT_NEAR(5600.0 - static_cast<double>(producer.queued_frames()) + consumer.fraction(), 441 * 48000.0 / 44100.0,
                1e-6);
}

TEST(AudioRing, InterpolatesBetweenSourceFrames) {
    // The step is 48000/96000 = 0.5, so a ramp rising by 1 per source frame should rise by 0.5 per
    // output frame.
    auto [producer, consumer] = audio_ring(96000);  // about half a source frame per output frame
    std::vector<float> ramp;
    for (int i = 0; i < 800; ++i) ramp.insert(ramp.end(), {static_cast<float>(i), -static_cast<float>(i)});
    ASSERT_TRUE(producer.push(ramp));
    // Rendering one frame at a time until 780 remain leaves the read point 20 frames into the
    // ramp, past the 5600 frames of silence.
    std::vector<float> one(2);
    while (producer.queued_frames() > 780) consumer.render(one);  // through the silence
    std::vector<float> out(2 * 8);
    consumer.render(out);
    for (std::size_t f = 1; f < 8; ++f) {
        EXPECT_NEAR(out[2 * f] - out[2 * f - 2], 0.5f, 0.01f) << f;
        EXPECT_FLOAT_EQ(out[2 * f + 1], -out[2 * f]);
    }
}

// The game pushes a tick every 1/60 s by its own clock; the device pulls 512
// frames per callback at a rate that drifts from what it reports.
struct Drift {
    // The rate the ring is created with.
    double reported_rate;
    // The rate at which the simulated device actually pulls frames.
    double true_rate;
};

TEST(AudioRing, DriftCorrectionHoldsTheBacklogNearTheTarget) {
    for (const Drift d : {Drift{48000, 48000 * 1.003}, Drift{48000, 48000 * 0.997}, Drift{44100, 44100 * 1.002}}) {
        auto [producer, consumer] = audio_ring(static_cast<std::uint32_t>(d.reported_rate));
        std::vector<float> out(2 * 512);
        double device_time = 0.0;
        std::size_t dropped = 0;
        double worst = 0.0;
        for (int t = 0; t < 60 * 120; ++t) {  // two minutes of game ticks
            if (!producer.push(tick(0.1f))) ++dropped;
            const double now = (t + 1) / 60.0;
            // The device renders 512-frame blocks whenever its clock lags the game clock, as a
            // callback would.
            while (device_time + 512.0 / d.true_rate <= now) {
                consumer.render(out);
                device_time += 512.0 / d.true_rate;
            }
            // Only the second minute counts, after correction has had a minute to settle.
            if (t > 60 * 60) worst = std::max(worst, std::abs(static_cast<double>(producer.queued_frames()) - 5600.0));
        }
        EXPECT_EQ(producer.underrun_frames(), 0u) << d.true_rate;
        EXPECT_EQ(dropped, 0u) << d.true_rate;
        EXPECT_LT(worst, 1400.0) << d.true_rate;
    }
}

// 20 × 512 = 10240 frames are wanted against 5600 queued, so about 4640 frames underrun; the ±64
// allows for the frame held back for interpolation.
TEST(AudioRing, StalledProducerCountsEveryMissingFrame) {
    auto [producer, consumer] = audio_ring(48000);
    std::vector<float> out(2 * 512);
    for (int i = 0; i < 20; ++i) consumer.render(out);  // 10240 frames wanted, 5600 available
    EXPECT_GT(producer.underrun_frames(), 10240u - 5600u - 64u);
    EXPECT_LE(producer.underrun_frames(), 10240u - 5600u + 64u);
}

TEST(AudioRingDeathTest, ProgrammingErrorsStop) {
    EXPECT_DEATH(audio_ring(0), "assertion failed: output_rate > 0");
    auto [producer, consumer] = audio_ring(48000);
    std::vector<float> odd(3);
    EXPECT_DEATH(producer.push(odd), "assertion failed: samples.len\\(\\).is_multiple_of\\(2\\)");
    EXPECT_DEATH(consumer.render(odd), "assertion failed: output.len\\(\\).is_multiple_of\\(2\\)");
}

}  // namespace
