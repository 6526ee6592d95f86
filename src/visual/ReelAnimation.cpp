/*
 * Computes the deck's reel display one tick at a time. ElapsedOnSide turns the side's durations
 * and position into tape played, which PackRadii and AdvanceFrames scale by. AdvanceRotation
 * scales by the current file's position instead. ReelAnimation carries the state between ticks.
 * After Reset or StartTurning, the next AdvanceFrames call counts no time, and the next
 * AdvanceRotation call records the angle without turning it.
 */
#include "ReelAnimation.h"

#include <algorithm>
#include <cmath>

namespace reelhouse {
namespace {

// The frame divisors 56 - w and w + 23 hold for w in 0..33, a position within the side; a
// position before BEGINNING or past the side's total turns at the speed of the nearer end.
constexpr std::int64_t kFrameSpan = 33;

// Frames cycle through 0..9; for example, frame 8 advanced 3 steps gives 1.
int StepFrame(int frame, std::int64_t steps) {
    return int((frame + steps) % 10);
}

float WrapAngle(float angle) {
    angle = std::fmod(angle, 360.0f);
    return angle < 0.0f ? angle + 360.0f : angle;
}

} // namespace

void SideDurations::clear() {
    files.clear();
    total = 0;
}

void SideDurations::append(MediaTime duration) {
    files.append(duration);
    total += duration;
}

MediaTime SideDurations::before(int n) const {
    MediaTime sum = 0;
    for (int i = 0; i < n && i < files.size(); ++i)
        sum += files[i];
    return sum;
}

void ReelAnimation::Reset() {
    frame = {0, 0};
    angle = {0.0f, 0.0f};
    previousAngle = {-1.0f, -1.0f};
    lastTick = -1;
    frameCarry = {0, 0};
}

void ReelAnimation::StartTurning() {
    previousAngle = {-1.0f, -1.0f};
    lastTick = -1;
    frameCarry = {0, 0};
}

MediaTime ElapsedOnSide(const SideDurations& side, int currentFile, MediaTime position,
                        std::int32_t beginningTenths) {
    return side.before(currentFile) + (position - MediaTime(beginningTenths) * 1'000'000);
}

std::array<float, 2> PackRadii(float tapeRadius, float hubRadius, MediaTime elapsed,
                               MediaTime total) {
    const float x = total > 0 ? (tapeRadius - hubRadius) * float(elapsed) / float(total) : 0.0f;
    return {tapeRadius - x, hubRadius + x};
}

void AdvanceFrames(ReelAnimation& animation, std::int64_t now, MediaTime elapsed, MediaTime total) {
    if (total <= 0) {
        animation.frame = {0, 0};
    } else {
        // w grows with the share played, e.g. half the side gives 16, so the divisors are 40 and
        // 39; they stay between 23 and 56, so neither is ever zero.
        const std::int64_t w = std::clamp<std::int64_t>((elapsed * 33) / total, 0, kFrameSpan);
        if (animation.lastTick == -1)
            animation.lastTick = now;
        const std::array<std::int64_t, 2> divisors{56 - w, w + 23};
        for (size_t i = 0; i < 2; ++i) {
            // Example: divisor 40, carry 15 and 50 ms since the last tick give 65 turned, one step
            // and a new carry of 25.
            const std::int64_t turned =
                std::max<std::int64_t>(0, now - animation.lastTick) + animation.frameCarry[i];
            animation.frame[i] = StepFrame(animation.frame[i], turned / divisors[i]);
            animation.frameCarry[i] = turned % divisors[i];
        }
    }
    animation.lastTick = now;
}

void AdvanceRotation(ReelAnimation& animation, int row, MediaTime position, MediaTime total) {
    if (total <= 0) {
        animation.angle = {0.0f, 0.0f};
        return;
    }
    row = std::clamp(row, 0, 4);
    const float a = kReelRotationA[size_t(row)];
    const float b = kReelRotationB[size_t(row)];
    // The left step runs from b to a over the file and the right from a to b; row 1 at half the
    // position gives both about 9.553 degrees.
    const float k = (a - b) * float(position) / float(total);
    const std::array<float, 2> steps{b + k, a - k};
    for (size_t i = 0; i < 2; ++i) {
        if (animation.previousAngle[i] != -1.0f)
            animation.angle[i] = WrapAngle(animation.previousAngle[i] - steps[i]);
        animation.previousAngle[i] = animation.angle[i];
    }
}

} // namespace reelhouse
