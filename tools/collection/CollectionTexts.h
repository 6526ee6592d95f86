// The texts of the synthetic collection: artists, titles, notes and cassette and side titles
// as people type them into an index, in kanji, kana, half-width katakana, full-width and ASCII
// Latin, drawn from a seeded generator so that one seed always gives the same collection.
#pragma once

#include <QString>
#include <cstdint>
#include <random>

namespace reelhouse::collection {

class CollectionTexts {
public:
    explicit CollectionTexts(std::uint32_t seed) : random_(seed) {}

    QString artist();
    QString title();
    QString note(); // often empty, as in real indexes
    QString cassetteTitle(int number);
    QString sideTitle(int side);
    std::int32_t channels(); // mostly STEREO, some MONO, a few blank
    std::int32_t state();    // 0..7
    // A whole number in [0, bound).
    int below(int bound);

private:
    const char* pick(const char* const* list, int count);

    std::mt19937 random_;
};

} // namespace reelhouse::collection
