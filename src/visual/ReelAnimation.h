// The deck's animation arithmetic: the tape packs, the frames of the turning reels and the
// rotation of a set's reel picture, worked out from the side's durations and the position.
// Plain functions on plain records; the deck window calls them every 50 ms.
#pragma once

#include "cassette/Records.h"

#include <QList>
#include <array>
#include <cstdint>

namespace reelhouse {

// The durations of one side's audio files in side order (100 ns) and their sum.
struct SideDurations {
    QList<MediaTime> files;
    MediaTime total = 0;

    void clear();
    void append(MediaTime duration);
    // The sum of the durations of the files before file n.
    MediaTime before(int n) const;
};

// What the reels show: each reel's frame (frame animation) and angle in degrees (rotation), the
// angle of the previous tick (-1: not turned since PLAY or a reset), the tape pack radii, and
// the millisecond counter of the last frame step (-1: none).
struct ReelAnimation {
    std::array<int, 2> frame{0, 0};
    std::array<float, 2> angle{0.0f, 0.0f};
    std::array<float, 2> previousAngle{-1.0f, -1.0f};
    std::array<float, 2> packRadius{0.0f, 0.0f};
    std::int64_t lastTick = -1;
    // Milliseconds each reel has turned since its last frame step: a step is taken per whole
    // divisor of elapsed time, and what is left over counts toward the next one.
    std::array<std::int64_t, 2> frameCarry{0, 0};

    // The reset of a side change or a rewind: frames and angles 0, not turned, no last tick.
    void Reset();
    // PLAY: the reels start turning from where they stand.
    void StartTurning();
};

// The rotation speed tables, degrees per tick, one row per `reel rotation` value 0..4.
inline constexpr std::array<float, 5> kReelRotationA{12.27f, 12.27f, 12.27f, 10.0f, 12.27f};
inline constexpr std::array<float, 5> kReelRotationB{12.27f, 6.836f, 6.0f, 5.745f, 5.401f};

// The tape played from the start of the side: the files before the current one, and the
// current file's position past its BEGINNING (tenths).
MediaTime ElapsedOnSide(const SideDurations& side, int currentFile, MediaTime position,
                        std::int32_t beginningTenths);

// The left (supply) and right (take-up) pack radii for `elapsed` of `total`, between the full
// pack `tapeRadius` and the hub `hubRadius`. A side without a length shows a full left pack.
std::array<float, 2> PackRadii(float tapeRadius, float hubRadius, MediaTime elapsed,
                               MediaTime total);

// Frame animation: the left reel steps once per 56 ms at the start of the side and once per
// 23 ms at its end, the right reel the other way round. `now` is the millisecond counter.
void AdvanceFrames(ReelAnimation& animation, std::int64_t now, MediaTime elapsed, MediaTime total);

// Rotation with row `row` of the tables: position is the current file's own position.
void AdvanceRotation(ReelAnimation& animation, int row, MediaTime position, MediaTime total);

} // namespace reelhouse
