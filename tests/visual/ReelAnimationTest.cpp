// The deck's animation arithmetic: tape packs over a side of several files, the frame steps of
// the turning reels, and the rotation tables row by row.
#include "visual/ReelAnimation.h"

#include <gtest/gtest.h>

using namespace reelhouse;

namespace {

constexpr MediaTime kSecond = 10'000'000;

// Three files whose playable ranges are 60 s, 90 s and 30 s.
SideDurations ThreeFiles() {
    SideDurations side;
    for (int seconds : {60, 90, 30})
        side.append(seconds * kSecond);
    return side;
}

// How many frames a reel has stepped: frames go round 0..9, fewer than ten per tick.
int StepsBetween(int before, int after) {
    return (after - before + 10) % 10;
}

// Ticks every `period` ms for `count` ticks after the first, counting each reel's steps.
std::array<int, 2> CountFrameSteps(MediaTime elapsed, MediaTime total, int period, int count) {
    ReelAnimation animation;
    std::int64_t now = 1000;
    AdvanceFrames(animation, now, elapsed, total); // the first tick only starts the clock
    std::array<int, 2> steps{0, 0};
    for (int tick = 0; tick < count; ++tick) {
        const std::array<int, 2> before = animation.frame;
        now += period;
        AdvanceFrames(animation, now, elapsed, total);
        for (size_t i = 0; i < 2; ++i)
            steps[i] += StepsBetween(before[i], animation.frame[i]);
    }
    return steps;
}

} // namespace

TEST(SideDurations, SumAndFilesBefore) {
    const SideDurations side = ThreeFiles();
    EXPECT_EQ(side.total, 180 * kSecond);
    EXPECT_EQ(side.before(0), 0);
    EXPECT_EQ(side.before(2), 150 * kSecond);
    EXPECT_EQ(side.before(7), 180 * kSecond);
}

TEST(PackRadii, StartMiddleAndEndOfASideWithBeginnings) {
    const SideDurations side = ThreeFiles();
    const float tape = 80.0f;
    const float hub = 20.0f;
    struct Case {
        const char* name;
        int file;
        std::int32_t beginning; // tenths
        MediaTime intoFile;     // past BEGINNING
        float left;
        float right;
    };
    const Case cases[] = {
        {"start of the side", 0, 25, 0, 80.0f, 20.0f},
        {"middle, 30 s into the second file", 1, 40, 30 * kSecond, 50.0f, 50.0f},
        {"a third, at the second file's BEGINNING", 1, 15, 0, 60.0f, 40.0f},
        {"end of the last file", 2, 100, 30 * kSecond, 20.0f, 80.0f},
    };
    for (const Case& c : cases) {
        const MediaTime position = MediaTime(c.beginning) * 1'000'000 + c.intoFile;
        const MediaTime elapsed = ElapsedOnSide(side, c.file, position, c.beginning);
        const std::array<float, 2> radii = PackRadii(tape, hub, elapsed, side.total);
        EXPECT_FLOAT_EQ(radii[0], c.left) << c.name;
        EXPECT_FLOAT_EQ(radii[1], c.right) << c.name;
    }
}

TEST(PackRadii, ASideWithoutLengthShowsAFullSupplyPack) {
    const std::array<float, 2> radii = PackRadii(80.0f, 20.0f, 5 * kSecond, 0);
    EXPECT_FLOAT_EQ(radii[0], 80.0f);
    EXPECT_FLOAT_EQ(radii[1], 20.0f);
}

TEST(FrameAnimation, StepsOncePer56MsAtTheStartAnd23MsAtTheEnd) {
    const MediaTime total = 180 * kSecond;
    // One second of 50 ms ticks: the supply reel 1000 / 56 steps at the start, 1000 / 23 at
    // the end; the take-up reel the other way round.
    EXPECT_EQ(CountFrameSteps(0, total, 50, 20), (std::array<int, 2>{17, 43}));
    EXPECT_EQ(CountFrameSteps(total, total, 50, 20), (std::array<int, 2>{43, 17}));
    // Ticks exactly one divisor apart step once each.
    EXPECT_EQ(CountFrameSteps(0, total, 56, 9), (std::array<int, 2>{9, 9 * 56 / 23}));
    EXPECT_EQ(CountFrameSteps(total, total, 23, 9), (std::array<int, 2>{9, 9 * 23 / 56}));
    // Halfway: w = 16, divisors 40 and 39.
    EXPECT_EQ(CountFrameSteps(total / 2, total, 50, 20), (std::array<int, 2>{25, 25}));
}

TEST(FrameAnimation, FramesGoRoundAndASideWithoutLengthStandsAtZero) {
    ReelAnimation animation;
    AdvanceFrames(animation, 0, 0, 100 * kSecond);
    AdvanceFrames(animation, 56 * 12, 0, 100 * kSecond);
    EXPECT_EQ(animation.frame[0], 2); // 12 steps
    AdvanceFrames(animation, 56 * 13, 0, 0);
    EXPECT_EQ(animation.frame, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(animation.lastTick, 56 * 13);
}

TEST(FrameAnimation, PositionsOutsideTheSideTurnAtTheNearerEndsSpeed) {
    const MediaTime total = 100 * kSecond;
    EXPECT_EQ(CountFrameSteps(-5 * kSecond, total, 50, 20), CountFrameSteps(0, total, 50, 20));
    EXPECT_EQ(CountFrameSteps(3 * total, total, 50, 20), CountFrameSteps(total, total, 50, 20));
}

TEST(RotationAnimation, StepsOfEveryRowAtStartMiddleAndEnd) {
    const MediaTime total = 120 * kSecond;
    for (int row = 0; row < 5; ++row) {
        const float a = kReelRotationA[size_t(row)];
        const float b = kReelRotationB[size_t(row)];
        struct Case {
            MediaTime position;
            float left;
            float right;
        };
        for (const Case& c :
             {Case{0, b, a}, Case{total / 2, (a + b) / 2, (a + b) / 2}, Case{total, a, b}}) {
            ReelAnimation animation;
            animation.StartTurning();
            // The first tick after PLAY keeps the angles and marks the reels as turning.
            AdvanceRotation(animation, row, c.position, total);
            EXPECT_EQ(animation.angle, (std::array<float, 2>{0.0f, 0.0f}));
            AdvanceRotation(animation, row, c.position, total);
            EXPECT_NEAR(animation.angle[0], 360.0f - c.left, 1e-3) << "row " << row;
            EXPECT_NEAR(animation.angle[1], 360.0f - c.right, 1e-3) << "row " << row;
            AdvanceRotation(animation, row, c.position, total);
            EXPECT_NEAR(animation.angle[0], 360.0f - 2 * c.left, 1e-3) << "row " << row;
            EXPECT_EQ(animation.previousAngle, animation.angle);
        }
    }
}

TEST(RotationAnimation, AnglesStayInOneTurnAndResetToZero) {
    ReelAnimation animation;
    animation.StartTurning();
    for (int tick = 0; tick < 1000; ++tick) {
        AdvanceRotation(animation, 3, 7 * kSecond, 60 * kSecond);
        for (float angle : animation.angle) {
            EXPECT_GE(angle, 0.0f);
            EXPECT_LT(angle, 360.0f);
        }
    }
    AdvanceRotation(animation, 3, 7 * kSecond, 0);
    EXPECT_EQ(animation.angle, (std::array<float, 2>{0.0f, 0.0f}));
    animation.Reset();
    EXPECT_EQ(animation.previousAngle, (std::array<float, 2>{-1.0f, -1.0f}));
    EXPECT_EQ(animation.lastTick, -1);
}
